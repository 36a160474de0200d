// A header length one byte off on an input table of a run answered Y: the
// records would be read one byte out of place, so the table is reported as
// damaged and left as it is, whichever table it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/program.h"
#include "support/temp_dir.h"

namespace tesmur::test {
namespace {

TEST(DamagedHeader, HeaderLengthOffByOneOnEachInputTable) {
  // The demo folder imported once (answer N), then copied for each case.
  TempDir imported;
  copy_demo_inputs();
  ASSERT_EQ(run_tesmur("n ").exit_code, 0);
  const std::filesystem::path base = imported.path();

  const struct {
    const char* table;
    int change;
  } cases[] = {{"ti.dbf", 1}, {"ti.dbf", -1}, {"mh.dbf", 1},   {"mh.dbf", -1},
               {"core.dbf", 1}, {"core.dbf", -1}, {"cr.dbf", 1}, {"cr.dbf", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.table) + (c.change > 0 ? " +1" : " -1"));
    TempDir dir;
    std::filesystem::copy(base, dir.path());
    std::string bytes = read_file(c.table);
    const int length = header_length(bytes);
    const int damaged = length + c.change;
    bytes[8] = static_cast<char>(damaged & 0xFF);
    bytes[9] = static_cast<char>(damaged >> 8);
    // With the end-of-file byte of other writers, one byte more leaves the
    // record count as the file holds it: nothing but the header shows it.
    if (c.change > 0 && bytes.back() != '\x1A') bytes += '\x1A';
    write_file(c.table, bytes);

    const RunResult run = run_tesmur("ya");  // Y, then Abort at the alert
    EXPECT_EQ(run.exit_code, 2);
    std::string why = "its list of fields takes " + std::to_string(length) +
                      " bytes, its header gives a header length of " + std::to_string(damaged);
    if (c.change > 0) why += ", and the bytes after the list are not zeros";
    EXPECT_NE(run.err.find("table " + std::string(c.table) + " is damaged: " + why), std::string::npos) << run.err;
    EXPECT_EQ(read_file(c.table), bytes);
  }
}

}  // namespace
}  // namespace tesmur::test
