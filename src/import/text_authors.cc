// Pass 2 of the import: the text fields of core.dbf whose tag may run over
// several lines, joined, and one row per line of the author (AU), full-name
// (AF) and e-mail (EM) lists in au.dbf, af.dbf and em.dbf.
//
// A joined text starts as the tag row's value at its full 210 characters. For
// each continuation line its trailing blanks go; a chunk-break marker at its
// end is dropped and the line's value closes up to it, else one blank comes
// between.
#include <iterator>
#include <string>
#include <string_view>

#include "import/passes.h"
#include "import/record_walk.h"
#include "import/tables.h"
#include "platform/memo_file.h"  // the blocks a memo takes
#include "platform/runtime.h"
#include "platform/text.h"

namespace tesmur::import {
namespace {

constexpr size_t kTextWidth = 254;    // ti, sc, wc, id, fu, fx
constexpr size_t kSourceWidth = 154;  // so, se
constexpr size_t kListWidth = 80;     // au of au.dbf, af.dbf, em.dbf

enum class Kind { kText, kMemo, kSource };

struct JoinedTag {
  std::string_view tag;
  const char* field;
  Kind kind;
};

constexpr JoinedTag kJoined[] = {
    {"TI ", "ti", Kind::kText},   {"SC ", "sc", Kind::kText},   {"WC ", "wc", Kind::kText},
    {"ID ", "id", Kind::kText},   {"FU ", "fu", Kind::kText},   {"FX ", "fx", Kind::kText},
    {"AB ", "ab", Kind::kMemo},   {"SO ", "so", Kind::kSource}, {"SE ", "se", Kind::kSource},
};

struct ListTag {
  std::string_view tag;
  int area;
};

constexpr ListTag kLists[] = {{"AU ", 3}, {"AF ", 4}, {"EM ", 5}};

void store(WorkArea& core, int field, Kind kind, const std::string& text) {
  std::string_view t = text;
  if (kind == Kind::kText) t = t.substr(0, kTextWidth);
  if (kind == Kind::kSource) t = t.substr(0, kSourceWidth);
  core.put(field, t);
}

bool holds_end_mark(std::string_view s) { return s.find('\x1A') != std::string_view::npos; }

// Joins the tag row and its continuation lines into one field of the
// current core.dbf row; leaves the walk on the first row that is no
// continuation line.
//
// The field is stored again after every line. For the abstract a version is
// left out when the next one takes as many memo blocks: the next one then
// goes to the same blocks and covers it wholly, so core.dbt comes out the
// same, with the versions that an abstract outgrew where they were stored.
// (A version holding the memo end mark 0x1A counts as shorter in the memo
// file, so it is always stored.)
void join(RecordWalk& walk, WorkArea& core, int field, Kind kind) {
  std::string text(walk.value());
  bool end_mark = holds_end_mark(text);
  if (kind != Kind::kMemo) store(core, field, kind, text);
  walk.next_row();
  while (!walk.at_end() && walk.at_continuation()) {
    const std::string_view value = walk.value();
    size_t kept = text::trim_right(text).size();
    const bool closes_up = std::string_view(text).substr(0, kept).ends_with(kChunkBreakMarker);
    kept = closes_up ? kept - kChunkBreakMarker.size() : kept;
    if (kind == Kind::kMemo) {
      const size_t next = kept + (closes_up ? 0 : 1) + value.size();
      if (end_mark || memo_blocks(next) != memo_blocks(text.size())) store(core, field, kind, text);
    }
    text.resize(kept);
    if (!closes_up) text += ' ';
    text += value;
    end_mark = end_mark || holds_end_mark(value);
    if (kind == Kind::kSource) text.resize(text::trim_right(text).size());
    if (kind != Kind::kMemo) store(core, field, kind, text);
    walk.next_row();
  }
  if (kind == Kind::kMemo) store(core, field, kind, text);
}

// One row per line of the list: the tag row at position 1, each
// continuation line at the next position, whatever it holds.
void list_rows(RecordWalk& walk, WorkArea& table) {
  const int nr = table.field_index("nr");
  const int au = table.field_index("au");
  const int aunr = table.field_index("aunr");
  int n = 1;
  do {
    table.append_blank();
    table.put(nr, walk.key());
    table.put(au, text::trim_right(walk.value()).substr(0, kListWidth));
    table.put_number(aunr, n);
    ++n;
    walk.next_row();
  } while (!walk.at_end() && walk.at_continuation());
}

}  // namespace

void text_author_pass(Runtime& rt) {
  rt.clear_all();
  WorkArea& lines = rt.db.select(1);
  lines.open("data.dbf");
  WorkArea& core = rt.db.select(2);
  core.open("core.dbf");
  open_empty(rt.db.select(3), "au.dbf");
  open_empty(rt.db.select(4), "af.dbf");
  open_empty(rt.db.select(5), "em.dbf");

  int joined_field[std::size(kJoined)];
  for (size_t i = 0; i < std::size(kJoined); ++i) joined_field[i] = core.field_index(kJoined[i].field);

  RecordWalk walk(lines, &core);
  walk.begin(StartTest::kTagContainsPT);
  while (!walk.at_end()) {
    const std::string tag(walk.tag());
    bool handled = false;
    for (size_t i = 0; i < std::size(kJoined) && !handled; ++i) {
      if (tag != kJoined[i].tag) continue;
      join(walk, core, joined_field[i], kJoined[i].kind);
      handled = true;
    }
    for (const ListTag& list : kLists) {
      if (handled || tag != list.tag) continue;
      list_rows(walk, rt.db.area(list.area));
      handled = true;
    }
    if (!handled) walk.next_row();  // "PT " rows move core.dbf on as well
  }
  rt.clear_all();
}

}  // namespace tesmur::import
