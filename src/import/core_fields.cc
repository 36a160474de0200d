// Pass 1, the core field pass: one core.dbf row per record of the line
// table, in record order, with its record key "n1", "n2", ... and the values
// of the fields that the export gives on a single line.
//
// Only a tag's own row is read, never its continuation rows; when a tag
// occurs twice in a record its last row wins. "RP " and "DE " keep their
// whole value without chunk-break markers; the other text fields keep their
// first characters, as many as the field holds, and the numeric ones the
// number at the start of the value, rounded to a whole number.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "import/passes.h"
#include "import/record_walk.h"
#include "platform/runtime.h"
#include "platform/text.h"

namespace tesmur::import {
namespace {

enum class Kind {
  kFirst,   // the value's first characters, as many as the field's width
  kWhole,   // the whole value without chunk-break markers
  kNumber,  // the number at the start of the value
};

struct SingleLineField {
  std::string_view tag;
  const char* field;
  Kind kind;
};

// In field order of core.dbf.
constexpr std::array<SingleLineField, 22> kFields = {{
    {"LA ", "la", Kind::kFirst},    {"DT ", "dt", Kind::kFirst},   {"SN ", "sn", Kind::kFirst},
    {"PU ", "pu", Kind::kFirst},    {"TC ", "tc", Kind::kNumber},  {"BP ", "bp", Kind::kFirst},
    {"EP ", "ep", Kind::kFirst},    {"PG ", "pg", Kind::kFirst},   {"J9 ", "j9", Kind::kFirst},
    {"PY ", "py", Kind::kFirst},    {"PD ", "pd", Kind::kFirst},   {"VL ", "vl", Kind::kFirst},
    {"IS ", "is", Kind::kFirst},    {"UT ", "ut", Kind::kFirst},   {"PM ", "pmid", Kind::kFirst},
    {"RP ", "rp", Kind::kWhole},    {"DE ", "de", Kind::kWhole},   {"NR ", "nref", Kind::kNumber},
    {"Z9 ", "z9", Kind::kNumber},   {"U1 ", "u1", Kind::kNumber},  {"U2 ", "u2", Kind::kNumber},
    {"GA ", "ga", Kind::kFirst},
}};

// The position in kFields of a row's tag, or -1. Tags compare byte for byte.
int field_of_tag(std::string_view tag) {
  if (tag.size() != 3 || tag[2] != ' ') return -1;
  for (size_t i = 0; i < kFields.size(); ++i) {
    if (kFields[i].tag[0] == tag[0] && kFields[i].tag[1] == tag[1]) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

void core_field_pass(Runtime& rt) {
  rt.clear_all();
  WorkArea& core = rt.db.select(2);
  core.open("core.dbf");
  core.replace_all([](WorkArea& row) { row.delete_record(); });
  if (!core.is_open()) return;  // the alert has named the missing table
  core.pack();
  WorkArea& lines = rt.db.select(1);
  lines.open("data.dbf");
  lines.go_top();
  if (!lines.is_open()) return;

  const int key_field = core.field_index("nr");
  std::array<int, kFields.size()> target{};
  std::array<int, kFields.size()> width{};
  for (size_t i = 0; i < kFields.size(); ++i) {
    target[i] = core.field_index(kFields[i].field);
    width[i] = target[i] < 0 ? 0 : core.fields()[static_cast<size_t>(target[i])].width;
  }

  // The value holders: the latest row's value of each tag in the record, a
  // single blank when the record has none.
  std::array<std::string, kFields.size()> held;
  int64_t sequence = 1;
  RecordWalk walk(lines);
  walk.begin(StartTest::kTagContainsPT);
  while (!walk.at_end()) {
    held.fill(" ");
    for (; !walk.at_end(); walk.next_row()) {
      const std::string_view tag = walk.tag();
      if (tag == kRecordTag) break;
      const int f = field_of_tag(tag);
      if (f < 0) continue;
      if (kFields[static_cast<size_t>(f)].kind == Kind::kWhole) {
        held[static_cast<size_t>(f)] = without_chunk_breaks(walk.value());
      } else {
        held[static_cast<size_t>(f)].assign(walk.value());
      }
    }
    core.append_blank();
    core.put(key_field, "n" + text::plain(sequence));
    for (size_t i = 0; i < kFields.size(); ++i) {
      const std::string_view value = held[i];
      switch (kFields[i].kind) {
        case Kind::kFirst:
          core.put(target[i], value.substr(0, static_cast<size_t>(width[i])));
          break;
        case Kind::kWhole:
          core.put(target[i], value);
          break;
        case Kind::kNumber:
          core.put_number(target[i], text::number_from_text(value));
          break;
      }
    }
    if (walk.at_end()) break;
    ++sequence;
    walk.next_row();  // past the "PT " row that opens the next record
  }
}

}  // namespace tesmur::import
