// The line table step: data2.txt goes into data.dbf by the fixed-column
// import, one row per line, and each row is then split into its field tag
// (`fieldn`, the line's first three characters) and its value (`data`, the
// line from its fourth character on).
//
// The import widens `data` to 260 characters for its cut; since no line of
// data2.txt is longer than 202 characters, `data` receives the whole line,
// tag included, and `fieldn` stays blank until the split.

#include <string_view>

#include "import/passes.h"
#include "platform/runtime.h"

namespace tesmur::import {

void load_line_table(Runtime& rt) {
  WorkArea& lines = rt.db.select(1);
  lines.open("data.dbf");
  lines.replace_all([](WorkArea& row) { row.delete_record(); });
  if (!lines.is_open()) return;  // the alert has named the missing table
  lines.pack();
  const int value = lines.field_index("data");
  const int tag = lines.field_index("fieldn");
  if (value < 0 || tag < 0) {
    // A line table without its fields: the field put names the one missing.
    lines.put(value < 0 ? "data" : "fieldn", "");
    return;
  }
  // Each row is split as soon as it is appended, which leaves the same rows
  // as a split of the whole table after the import: the table was empty, and
  // no row depends on another. The tag is taken before the value is shifted.
  lines.append_from_fixed("data2.txt", [value, tag](WorkArea& row) {
    const std::string_view line = row.get(value);
    row.put(tag, line.substr(0, 3));
    row.put(value, line.substr(3));  // the field put pads it to 210 again
  });
  lines.go_top();
}

}  // namespace tesmur::import
