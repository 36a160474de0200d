/*
 * Builds the working folder the import passes expect, then runs one pass on it. write_line_table
 * creates the tables through import::generate and fills data.dbf. write_core_keys only opens
 * core.dbf, so generate must have run first, and run_on_lines keeps that order.
 */
#include "line_table_fixture.h"

#include <algorithm>

#include "import/generate.h"
#include "platform/runtime.h"
#include "platform/text.h"
#include "support/program.h"

namespace tesmur::test {

void write_line_table(const std::vector<std::string>& lines) {
  StringKeys keys("");
  Console console(keys, nullptr);
  CountingAlert alert;
  Runtime rt(console, alert);
  import::generate(rt);
  WorkArea& area = rt.db.select(1);
  area.open("data.dbf");
  for (const std::string& line : lines) {
    area.append_blank();
    // A line shorter than three characters gets a padded tag and an empty value, so "X" gives the
    // tag "X  ".
    area.put("fieldn", text::pad_right(line.substr(0, std::min<size_t>(3, line.size())), 3));
    area.put("data", line.size() > 3 ? line.substr(3) : std::string());
  }
  // Closes the tables so that the next runtime can reopen them.
  rt.clear_all();
}

void write_core_keys(int records) {
  StringKeys keys("");
  Console console(keys, nullptr);
  CountingAlert alert;
  Runtime rt(console, alert);
  WorkArea& area = rt.db.select(1);
  area.open("core.dbf");
  for (int k = 1; k <= records; ++k) {
    area.append_blank();
    area.put("nr", "n" + std::to_string(k));
  }
  rt.clear_all();
}

void run_on_lines(const std::vector<std::string>& lines, int records, void (*pass)(Runtime&), Alert& alert) {
  write_line_table(lines);
  write_core_keys(records);
  StringKeys keys("");
  Console console(keys, nullptr);
  Runtime rt(console, alert);
  pass(rt);
}

}  // namespace tesmur::test
