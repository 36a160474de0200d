// The PubMed tables as another writer leaves them, through a whole run: the
// demo folder's tables (python3-dbf, code page 0x03), given reserved header
// bytes of their own and texts beyond ASCII. The run changes their records
// and, of their headers, only the date of the last update.
#include <gtest/gtest.h>

#include <string>

#include "support/program.h"
#include "support/python.h"
#include "support/temp_dir.h"

namespace tesmur::test {
namespace {

const std::string kInterop = TESMUR_SOURCE_DIR "/tests/platform/dbf_interop.py";

// Marks every reserved byte of the header and of the field descriptors, but
// the code page, and puts `from` -> `to` (as long) into the records.
void mark(const std::string& name, const std::string& from, const std::string& to) {
  std::string b = read_file(name);
  const size_t header = static_cast<size_t>(header_length(b));
  for (size_t i = 12; i < 32; ++i)
    if (i != 29) b[i] = static_cast<char>(0x40 + i);
  for (size_t at = 32; at + 32 < header; at += 32) {
    for (size_t i = 12; i < 32; ++i)
      if (i != 16 && i != 17) b[at + i] = static_cast<char>(0x60 + i);
  }
  const size_t found = b.find(from, header);
  ASSERT_NE(found, std::string::npos) << name;
  b.replace(found, from.size(), to);
  write_file(name, b);
}

bool decodes(const std::string& table, std::string* report) {
  return run_python_script(kInterop, "decode " + table, report);
}

TEST(PubmedTables, RunKeepsTheirHeaders) {
  TempDir dir;
  copy_demo_inputs();
  mark("ti.dbf", "Dietary fibre intake", "Dietary fibr\xE9 intake");
  mark("mh.dbf", "Dietary Fiber", "Dietary Fib\xE9r");
  const bool python = python_has("dbf") && python_has("dbfread");
  std::string report;
  if (python) {
    for (const char* table : {"ti.dbf", "mh.dbf"}) EXPECT_TRUE(decodes(table, &report)) << table << ": " << report;
  }
  const std::string ti = read_file("ti.dbf"), mh = read_file("mh.dbf");

  const RunResult run = run_tesmur("n ");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Both were rewritten (times cited; terms cleaned), their headers kept.
  for (const auto& [name, before] : {std::pair{"ti.dbf", ti}, std::pair{"mh.dbf", mh}}) {
    SCOPED_TRACE(name);
    const std::string after = read_file(name);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_NE(after.substr(header_length(before)), before.substr(header_length(before)));
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after.substr(4, header_length(before) - 4), before.substr(4, header_length(before) - 4));
  }
  // The copy made before the cleaning names the same code page.
  EXPECT_EQ(read_file("mh_orig.dbf")[29], 0x03);
  if (!python) GTEST_SKIP() << "python3-dbf or python3-dbfread is missing";
  for (const char* table : {"ti.dbf", "mh.dbf", "mh_orig.dbf"})
    EXPECT_TRUE(decodes(table, &report)) << table << ": " << report;
}

}  // namespace
}  // namespace tesmur::test
