// Pass 5: the author keywords, indexing keywords and subject categories of
// every core.dbf record, each a semicolon list, split into one row per item
// of de.dbf, id.dbf and wc.dbf (record key, item, position in the list).
#include <string>
#include <string_view>

#include "import/passes.h"
#include "platform/fields.h"
#include "platform/files.h"
#include "platform/runtime.h"
#include "platform/text.h"

namespace tesmur::import {
namespace {

constexpr size_t kKeyWidth = 8;

struct Target {
  WorkArea& table;
  int key;
  int item;
  int position;
  size_t width;  // the item field's width: every item is cut to it
};

void write_item(Target& to, std::string_view key, std::string_view item, int position) {
  to.table.append_blank();
  to.table.put(to.key, key);
  to.table.put(to.item, item.substr(0, to.width));
  to.table.put_number(to.position, position);
}

// One record's list as stored (padded with blanks). The separator is ";"
// and the one character behind it, normally the blank of "; ". A list that
// does not begin with a character above the blank gives no row; neither
// does a rest after the last separator that does not.
void split_list(Target& to, std::string_view key, std::string_view list) {
  if (!text::is_present(text::trim_right(list))) return;
  if (list.find(';') == std::string_view::npos) {
    write_item(to, key, text::trim_right(list), 1);
    return;
  }
  int position = 0;
  std::string_view rest = list;
  for (size_t semicolon = rest.find(';'); semicolon != std::string_view::npos; semicolon = rest.find(';')) {
    ++position;
    std::string_view item = rest.substr(0, semicolon);
    rest = semicolon + 2 <= rest.size() ? rest.substr(semicolon + 2) : std::string_view();
    write_item(to, key, item, position);
  }
  if (text::is_present(text::trim_right(rest))) write_item(to, key, rest, position + 1);
}

// Splits the `source` field of every core.dbf record, in record order, into
// the table open in work area 1.
void split_field(Runtime& rt, std::string_view source, std::string_view item_field,
                 std::string_view position_field) {
  WorkArea& table = rt.db.area(1);
  if (!table.is_open()) return;  // its making failed and was reported
  Target to{table, table.field_index("nr"), table.field_index(item_field), table.field_index(position_field), 0};
  if (to.item >= 0) to.width = static_cast<size_t>(table.fields()[static_cast<size_t>(to.item)].width);
  WorkArea& core = rt.db.select(2);
  core.open("core.dbf");
  core.go_top();
  if (core.eof()) return;
  const int key = need_field(core, "nr");
  const int list = need_field(core, source);
  if (key < 0 || list < 0) return;
  rt.db.select(1);
  for (; !core.eof(); core.skip()) {
    std::string_view stored_key = core.get(key);
    std::string record_key(stored_key.substr(0, kKeyWidth));
    split_list(to, record_key, core.get(list));
  }
}

// de.dbf and id.dbf: the fields of au.dbf, empty.
void make_like_authors(Runtime& rt, const char* file) {
  WorkArea& area = rt.db.select(1);
  area.open("au.dbf");
  files::erase(file);
  area.copy_structure(file);
  area.open(file);
}

// wc.dbf: the fields of au.dbf, the item renamed WC and narrowed to 60
// characters and the position renamed WCNR, through the structure table
// temp.dbf, which stays on disk.
void make_category_table(Runtime& rt) {
  WorkArea& area = rt.db.select(1);
  area.open("au.dbf");
  files::erase("sc.dbf");
  files::erase("temp.dbf");
  area.copy_structure_extended("temp.dbf");
  area.open("temp.dbf");
  area.go_to(2);
  area.put("field_name", "WC");
  area.put_number("field_len", 60);
  area.go_to(3);
  area.put("field_name", "WCNR");
  area.create_from("wc.dbf", "temp.dbf");
}

}  // namespace

void keyword_split_pass(Runtime& rt) {
  make_like_authors(rt, "de.dbf");
  split_field(rt, "de", "au", "aunr");
  make_like_authors(rt, "id.dbf");
  split_field(rt, "id", "au", "aunr");
  make_category_table(rt);
  split_field(rt, "wc", "wc", "wcnr");
  rt.db.close_all();
  rt.db.select(1);
}

}  // namespace tesmur::import
