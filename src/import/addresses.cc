// Pass 3 of the import: cs.dbf, one row per address of a record's C1 field
// (numbered 1, 2, ... in line order) and one for its reprint address (RP,
// numbered 999); the authors of each bracket list are linked to their
// addresses in csau.dbf. After the walk every row gets its country, a final
// full stop goes, US addresses get "USA", reprint rows that repeat an address
// of their record in city and country go, and so do blank rows.
#include <string>
#include <string_view>

#include "import/author_links.h"
#include "import/country_rules.h"
#include "import/passes.h"
#include "import/record_walk.h"
#include "import/tables.h"
#include "platform/runtime.h"
#include "platform/text.h"

namespace tesmur::import {
namespace {

constexpr std::string_view kReprintTag = "RP ";
constexpr int kReprintNumber = 999;

bool holds(std::string_view text, std::string_view what) { return text.find(what) != std::string_view::npos; }

std::string_view trimmed_value(const RecordWalk& walk) { return text::trim_right(walk.value()); }

// A row that the address rules leave for the walk when they reach it: the
// reprint address, and the next record's first row, which moves core.dbf on.
bool left_for_walk(const RecordWalk& walk) { return walk.at_record_tag() || walk.tag() == kReprintTag; }

void add_address(WorkArea& cs, std::string_view key, int number, std::string_view text) {
  cs.append_blank();
  cs.put("nr", key);
  cs.put_number("csnr", number);
  cs.put("cs", text);
}

// One address from the current row. A cut address takes its further pieces
// from the rows below; the walk ends on the next address's row.
void address(Runtime& rt, AuthorLinks& links, RecordWalk& walk, int number) {
  std::string text(trimmed_value(walk));
  if (holds(text, "[")) {
    if (holds(walk.value(), kChunkBreakMarker)) {
      // The author list or the address runs on over cut rows; a last piece
      // is the rest of the line, which opens no bracket list of its own.
      walk.next_row();
      while (!walk.at_end() && holds(walk.value(), kChunkBreakMarker) && walk.at_continuation()) {
        text += trimmed_value(walk);
        walk.next_row();
      }
      if (!walk.at_end() && walk.at_continuation() && !holds(walk.value(), "[")) text += trimmed_value(walk);
      text = without_chunk_breaks(text);
    }
    const size_t close = text.find(']');
    // Without a "]" the list is empty and the whole text is the address.
    const std::string_view whole = text;
    links.link(close == std::string::npos ? std::string_view() : whole.substr(0, close), walk.key(), number);
    text = std::string(text::trim(close == std::string::npos ? whole : whole.substr(close + 1)));
  } else if (holds(text, kChunkBreakMarker)) {
    // Without a bracket list a cut address takes one further row, whatever
    // its tag.
    walk.next_row();
    if (!walk.at_record_tag()) text += trimmed_value(walk);
    text = without_chunk_breaks(text);
  }
  add_address(rt.db.area(5), walk.key(), number, text::trim_left(text));
  if (!left_for_walk(walk)) walk.next_row();
}

void addresses(Runtime& rt, AuthorLinks& links, RecordWalk& walk) {
  int number = 1;
  address(rt, links, walk, number);
  while (!walk.at_end() && walk.at_continuation()) address(rt, links, walk, ++number);
}

void reprint(Runtime& rt, RecordWalk& walk) {
  std::string text(trimmed_value(walk));
  walk.next_row();
  while (!walk.at_end() && walk.at_continuation()) {
    if (!text.ends_with(kChunkBreakMarker)) text += ' ';
    text += trimmed_value(walk);
    walk.next_row();
  }
  text = reprint_address(std::move(text));
  if (text::is_present(text::trim_right(text))) add_address(rt.db.area(5), walk.key(), kReprintNumber, text);
}

// The country of every row, then the shortening rules, in row order.
void countries(WorkArea& cs) {
  const int cs_field = cs.field_index("cs");
  const int country_field = cs.field_index("country");
  cs.replace_all([&](WorkArea& row) {
    row.put(country_field, std::string(last_element(row.get(cs_field))));
    std::string address(row.get(cs_field));
    std::string country(row.get(country_field));
    shorten_address(address, country);
    row.put(cs_field, address);
    row.put(country_field, country);
  });
}

// Marks the reprint rows that repeat an address of their record (same city
// element, same country), then the blank rows, and packs the table.
void remove_repeats(WorkArea& cs) {
  const int nr = cs.field_index("nr");
  const int csnr = cs.field_index("csnr");
  const int cs_field = cs.field_index("cs");
  const int country_field = cs.field_index("country");
  cs.index_on({{"nr"}, false}, "nr");
  for (cs.go_top(); !cs.eof(); cs.skip()) {
    if (cs.number(csnr) == kReprintNumber) continue;
    const std::string key(cs.get(nr));
    const std::string city(city_element(cs.get(cs_field)));
    const std::string country(text::trim_right(cs.get(country_field)));
    const int64_t address_row = cs.recno();
    for (cs.skip(); !cs.eof() && text::equals_exact(cs.get(nr), key); cs.skip()) {
      if (cs.number(csnr) == kReprintNumber && !city.empty() && holds(cs.get(cs_field), city) &&
          text::equals_exact(text::trim_right(cs.get(country_field)), country))
        cs.delete_record();
    }
    cs.go_to(address_row);
  }
  cs.replace_all([&](WorkArea& row) {
    if (text::compare_prefix(text::trim_right(row.get(cs_field)), " ") < 0) row.delete_record();
  });
  cs.pack();
}

}  // namespace

void address_pass(Runtime& rt) {
  rt.clear_all();
  WorkArea& lines = rt.db.select(1);
  lines.open("data.dbf");
  WorkArea& core = rt.db.select(2);
  core.open("core.dbf");
  WorkArea& cs = rt.db.select(5);
  open_empty(cs, "cs.dbf");
  open_empty(rt.db.select(3), "csau.dbf");
  WorkArea& full_names = rt.db.select(8);
  full_names.open("af.dbf");
  full_names.index_on({{"au"}, false}, "au8");
  WorkArea& short_names = rt.db.select(9);
  short_names.open("au.dbf");
  short_names.index_on({{"au"}, true}, "au9");
  AuthorLinks links(rt);

  RecordWalk walk(lines, &core);
  walk.begin(StartTest::kTagIsPT);
  while (!walk.at_end()) {
    if (walk.tag() == "C1 ") {
      addresses(rt, links, walk);
    } else if (walk.tag() == kReprintTag) {
      reprint(rt, walk);
    } else {
      walk.next_row();  // "PT " rows move core.dbf on as well
    }
  }

  rt.db.select(5);
  countries(cs);
  remove_repeats(cs);
  rt.clear_all();
}

}  // namespace tesmur::import
