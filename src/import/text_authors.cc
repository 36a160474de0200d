// Pass 2 of the import: the text fields of core.dbf whose tag may run over
// several lines, joined, and one row per line of the author (AU), full-name
// (AF) and e-mail (EM) lists in au.dbf, af.dbf and em.dbf.
//
// A joined text starts as the tag row's value at its full 210 characters. For
// each continuation line its trailing blanks go; a chunk-break marker at its
// end is dropped and the line's value closes up to it, else one blank comes
// between. The field is stored again after every line: an abstract that
// outgrows its memo blocks moves to fresh blocks at the end of core.dbt, and
// the file keeps the versions it outgrew where they were stored.
#include <iterator>
#include <string>
#include <string_view>

#include "import/passes.h"
#include "import/record_walk.h"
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

// Joins the tag row and its continuation lines into one field of the
// current core.dbf row; leaves the walk on the first row that is no
// continuation line.
void join(RecordWalk& walk, WorkArea& core, int field, Kind kind) {
  std::string text(walk.value());
  store(core, field, kind, text);
  walk.next_row();
  while (!walk.at_end() && walk.at_continuation()) {
    text.resize(text::trim_right(text).size());
    if (text.ends_with(kChunkBreakMarker)) {
      text.resize(text.size() - kChunkBreakMarker.size());
    } else {
      text += ' ';
    }
    text += walk.value();
    if (kind == Kind::kSource) text.resize(text::trim_right(text).size());
    store(core, field, kind, text);
    walk.next_row();
  }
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

void empty_table(WorkArea& area, const char* name) {
  area.open(name);
  area.replace_all([](WorkArea& a) { a.delete_record(); });
  area.pack();
}

}  // namespace

void text_author_pass(Runtime& rt) {
  rt.clear_all();
  WorkArea& lines = rt.db.select(1);
  lines.open("data.dbf");
  WorkArea& core = rt.db.select(2);
  core.open("core.dbf");
  empty_table(rt.db.select(3), "au.dbf");
  empty_table(rt.db.select(4), "af.dbf");
  empty_table(rt.db.select(5), "em.dbf");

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
