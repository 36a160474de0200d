// The category step: the rows of wc.dbf counted against the fixed list of
// subject categories into wc10.dbf, written as the Pajek vector wc10.vec;
// then the record summary.
#include <string>

#include "import/category_list.h"
#include "import/passes.h"
#include "import/record_summary.h"
#include "platform/fields.h"
#include "platform/files.h"
#include "platform/runtime.h"
#include "platform/text.h"

namespace tesmur::import {
namespace {

// wc10.dbf through the structure table temp.dbf (sc C60, number N6, the
// decimals left blank), one record per listed category in list order, the
// counts blank.
void make_count_table(Runtime& rt) {
  WorkArea& area = rt.db.select(1);
  files::erase("temp.dbf");
  area.create_structure_table("temp.dbf");
  area.append_blank();
  area.put("field_name", "sc");
  area.put("field_type", "c");
  area.put("field_len", "60");
  area.append_blank();
  area.put("field_name", "number");
  area.put("field_type", "n");
  area.put("field_len", "6");
  files::erase("wc10.dbf");
  area.create_from("wc10.dbf", "temp.dbf");
  for (size_t n = 1; n <= kCategoryCount; ++n) area.append_blank();
  area.go_top();
  const int name = need_field(area, "sc");
  for (std::string_view category : kCategories) {
    if (area.eof()) break;
    area.put(name, category);
    area.skip();
  }
}

// Each row counts under the first listed name, in list order, that begins
// with its category upper-cased: a listed name under itself (it comes before
// the longer names it begins), an unlisted beginning of listed names under
// the first of them, a blank category under the first name of the list.
void count_rows(Runtime& rt) {
  WorkArea& counts = rt.db.area(1);
  counts.index_on({{"sc"}}, "sc.idx");
  const int count = need_field(counts, "number");
  WorkArea& rows = rt.db.select(2);
  rows.open("wc.dbf");
  rows.go_top();
  if (rows.eof()) return;
  const int category = need_field(rows, "wc");
  for (; !rows.eof(); rows.skip()) {
    const std::string wanted = text::upper(text::trim_right(rows.get(category)));
    if (counts.seek(wanted)) counts.put_number(count, counts.number(count) + 1);
  }
}

// wc10.vec: "*Vertices 224" (the list's length), then every count in list
// order (a blank count gives 0), then an empty line, each line after its line
// feed.
void write_vector(Runtime& rt) {
  WorkArea& counts = rt.db.select(1);
  counts.clear_orders();
  counts.go_top();
  const int count = need_field(counts, "number");
  rt.out.attach_text("wc10.vec");
  rt.out.set_text_on(true);
  rt.out.print("*Vertices " + text::plain(static_cast<int64_t>(kCategoryCount)));
  for (; !counts.eof(); counts.skip()) rt.out.print(text::plain(static_cast<int64_t>(counts.number(count))));
  rt.out.print("");
  rt.out.set_text_on(false);
  rt.out.detach_text();
}

}  // namespace

void category_step(Runtime& rt) {
  make_count_table(rt);
  count_rows(rt);
  write_vector(rt);
  rt.clear_all();
  write_record_summary(rt);  // it ends on the clear-everything step
}

}  // namespace tesmur::import
