// The cited-reference pass: one cr.dbf row per line of the CR field (its tag
// line and each continuation line), in line order, keyed by the citing
// record. A line cut by the chunk-break marker is joined with the line after
// it, and a reference that ends in ", DOI" takes its DOI from the next line.
//
// The cited author and year, the cut of the journal at three blanks and the
// removal of rows without text depend on nothing but the row itself, so they
// are worked out as each row is appended: the table is written once, in one
// go, and never revisited. The one exception is a cited year too wide for
// its field, which raises the alert; the table is then rebuilt in the plain
// order (rows first, then their fix-up, then the removal), so that the alert
// comes at the same point and names the same record.

#include <string>
#include <string_view>

#include "import/passes.h"
#include "import/record_walk.h"
#include "import/reference_rules.h"
#include "import/tables.h"
#include "platform/field_value.h"
#include "platform/runtime.h"
#include "platform/text.h"

namespace tesmur::import {
namespace {

constexpr std::string_view kReferenceTag = "CR ";
constexpr size_t kTextWidth = 90;  // of the 254 characters of `cr`

struct Columns {
  explicit Columns(WorkArea& cr)
      : nr(cr.field_index("nr")),
        text(cr.field_index("cr")),
        author(cr.field_index("rau")),
        year(cr.field_index("rpy")),
        journal(cr.field_index("journalcr")),
        doi(cr.field_index("doi")),
        journal_width(journal < 0 ? 0 : static_cast<size_t>(cr.fields()[static_cast<size_t>(journal)].width)),
        year_def(year < 0 ? FieldDef{} : cr.fields()[static_cast<size_t>(year)]) {}
  int nr, text, author, year, journal, doi;
  size_t journal_width;
  FieldDef year_def;
};

// One reference as read from the line table: its text and its DOI part
// (empty when it has none). Kept across references so that the buffers are
// reused.
struct Reference {
  std::string text;
  std::string doi;
};

// Appends the text of the row the walk stands on, without leading and
// trailing blanks, and moves past it. A "PT " row is never taken: it opens
// the next record, and taking it would put every later reference under the
// wrong record key.
void take_rest(RecordWalk& walk, std::string& text) {
  if (walk.at_end() || walk.at_record_tag()) return;
  text += text::trim(walk.value());
  walk.next_row();
}

// Reads the reference on the walk's current row and the rows that complete
// it, and leaves the walk on the row after the last one used.
void read_reference(RecordWalk& walk, Reference& ref) {
  ref.text.assign(text::trim_right(walk.value()));
  ref.doi.clear();
  walk.next_row();
  if (ref.text.find(kChunkBreakMarker) != std::string::npos) {
    take_rest(walk, ref.text);  // the part the pre-pass cut off
    ref.text = without_chunk_breaks(ref.text);
  }
  const size_t first = ref.text.find(kDoiMark);
  if (first == std::string::npos) return;
  if (ref.text.ends_with(kDoiMark)) {  // the DOI itself stands on the next line
    ref.text += ' ';
    take_rest(walk, ref.text);
  }
  ref.doi.assign(ref.text, first + 2);
  ref.text.resize(first);
}

// Whether the cited year would not fit its field, which raises the alert.
bool year_too_wide(const Columns& c, double year) {
  if (year < 9999 || c.year < 0) return false;  // a year of at most four digits always fits
  std::string digits(static_cast<size_t>(c.year_def.width), ' ');
  return store_number(c.year_def, year, digits.data()) == StoreResult::kTooWide;
}

// Stores the reference's row as the walk makes it.
void put_reference(WorkArea& cr, const Columns& c, const std::string& key, std::string_view text,
                   std::string_view journal, const Reference& ref) {
  cr.put(c.text, text);
  cr.put(c.journal, journal.substr(0, c.journal_width));
  cr.put(c.nr, key);
  cr.put(c.doi, std::string_view(ref.doi).substr(0, kTextWidth));
}

// The cited author and year of a stored row.
void put_cited(WorkArea& cr, const Columns& c, const CitedAuthorYear& cited) {
  if (!cited.has_comma) return;
  cr.put(c.author, cited.author);
  if (cited.year > 0) cr.put_number(c.year, cited.year);
}

// The journal as the fix-up leaves it: cut at its first run of three blanks.
std::string fixed_journal(const Columns& c, std::string_view journal) {
  return stored_journal(journal.substr(0, c.journal_width), c.journal_width);
}

// Walks the line table and hands every reference to `emit` with its record
// key. False when `emit` asks to stop.
template <typename Emit>
bool walk_references(WorkArea& lines, WorkArea& core, Emit emit) {
  RecordWalk walk(lines, &core);
  if (!walk.begin(StartTest::kTagIsPT)) return true;
  Reference ref;
  while (!walk.at_end()) {
    if (walk.tag() != kReferenceTag) {
      walk.next_row();
      continue;
    }
    do {
      read_reference(walk, ref);
      if (!emit(walk.key(), ref)) return false;
    } while (!walk.at_end() && walk.at_continuation());
  }
  return true;
}

// The table written once: each row complete as it is appended, rows without
// text left out. False when a cited year is too wide for its field; the rows
// written so far then stay for the caller to discard.
bool write_rows_at_once(WorkArea& lines, WorkArea& core, WorkArea& cr, const Columns& c) {
  return walk_references(lines, core, [&](const std::string& key, const Reference& ref) {
    const std::string_view text = std::string_view(ref.text).substr(0, kTextWidth);
    const std::string journal = reference_journal(ref.text);
    const CitedAuthorYear cited = cited_author_year(text);
    if (year_too_wide(c, cited.year)) return false;
    if (!reference_kept(text)) return true;
    cr.append_blank();
    put_reference(cr, c, key, text, fixed_journal(c, journal), ref);
    put_cited(cr, c, cited);
    return true;
  });
}

// The table written in the plain order: every reference appended, then each
// row fixed up in record order, then the rows without text removed.
void write_rows_in_order(WorkArea& lines, WorkArea& core, WorkArea& cr, const Columns& c) {
  walk_references(lines, core, [&](const std::string& key, const Reference& ref) {
    cr.append_blank();
    put_reference(cr, c, key, std::string_view(ref.text).substr(0, kTextWidth), reference_journal(ref.text), ref);
    return true;
  });
  for (cr.go_top(); !cr.eof(); cr.skip()) {
    cr.put(c.journal, fixed_journal(c, cr.get(c.journal)));
    const std::string text(cr.get(c.text));
    put_cited(cr, c, cited_author_year(text));
  }
  for (cr.go_top(); !cr.eof(); cr.skip())
    if (!reference_kept(cr.get(c.text))) cr.delete_record();
  cr.pack();
}

}  // namespace

void cited_reference_pass(Runtime& rt) {
  rt.clear_all();
  rt.console.clear();
  WorkArea& lines = rt.db.select(1);
  lines.open("data.dbf");
  WorkArea& core = rt.db.select(2);
  core.open("core.dbf");
  WorkArea& cr = rt.db.select(6);
  cr.open("cr.dbf");
  empty_table(cr);

  const Columns columns(cr);
  if (!write_rows_at_once(lines, core, cr, columns)) {
    empty_table(cr);
    write_rows_in_order(lines, core, cr, columns);
  }
  rt.clear_all();
}

}  // namespace tesmur::import
