// abstract.txt through its capture temp.txt.
#include <gtest/gtest.h>

#include "import/passes.h"
#include "step_fixture.h"
#include "support/program.h"
#include "support/temp_dir.h"

namespace tesmur::test {
namespace {

void export_abstracts(const std::vector<Row>& records) {
  write_import_tables(records);
  StepRun run;
  import::export_abstracts(run.rt);
  EXPECT_EQ(run.counting.count, 0) << run.counting.last.where << ": " << run.counting.last.text;
}

TEST(Abstracts, WorkedExample) {
  TempDir dir;
  export_abstracts({{{"ab", "Test."}}});
  EXPECT_EQ(read_file("temp.txt"), "\r\nn1      | Test.");
  EXPECT_EQ(read_file("abstract.txt"), "n1      | Test.");
}

TEST(Abstracts, WhichRecordsGiveALine) {
  struct Case {
    const char* name;
    std::vector<Row> records;
    std::string expected;
  };
  const Case cases[] = {
      {"no abstract at all", {{}, {{"ab", "   "}}}, ""},
      {"records without abstract leave no line",
       {{}, {{"ab", "Two.  "}}, {}, {{"ab", "Four"}}, {}},
       "n2      | Two.\r\nn4      | Four"},
      {"abstract that begins with a blank", {{{"ab", " lead"}}, {{"ab", "ok"}}}, "n2      | ok"},
      {"abstract that begins below the blank", {{{"ab", "\tTab"}}, {{"ab", "ok"}}}, "n2      | ok"},
      {"seven-digit key fills the column", {{{"nr", "n1234567"}, {"ab", "Long key."}}}, "n1234567| Long key."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    export_abstracts(c.records);
    EXPECT_EQ(read_file("abstract.txt"), c.expected);
    EXPECT_EQ(read_file("temp.txt"), c.expected.empty() ? "" : "\r\n" + c.expected);
  }
}

// The copy goes in blocks of 512 bytes; whatever the sizes, abstract.txt is
// temp.txt from its third byte on, blanks at a block's end included.
TEST(Abstracts, BlockEdges) {
  // temp.txt is CR LF, 10 columns of key and bar, the abstract.
  // Also across the edge of the many blocks read at once (2048).
  for (size_t temp_size : {510u, 511u, 512u, 513u, 1023u, 1024u, 1025u, 3000u, 1048575u, 1048576u, 1048577u, 1049089u}) {
    SCOPED_TRACE(temp_size);
    TempDir dir;
    std::string abstract(temp_size - 12, 'w');
    for (size_t i = 5; i < abstract.size(); i += 7) abstract[i] = ' ';
    if (temp_size > 512) abstract[512 - 12 - 1] = ' ';  // the 512th byte of temp.txt
    if (temp_size > 1048576) abstract[1048576 - 12 - 1] = ' ';  // the last byte of the first read
    abstract.back() = '.';
    export_abstracts({{{"ab", abstract}}});
    std::string temp = read_file("temp.txt");
    ASSERT_EQ(temp.size(), temp_size);
    EXPECT_EQ(read_file("abstract.txt"), temp.substr(2));
    EXPECT_EQ(read_file("abstract.txt"), "n1      | " + abstract);
  }
}

TEST(Abstracts, ReplacesEarlierFiles) {
  TempDir dir;
  write_file("abstract.txt", "an earlier, longer abstract file than this run writes");
  write_file("temp.txt", "earlier capture");
  export_abstracts({{{"ab", "New."}}});
  EXPECT_EQ(read_file("abstract.txt"), "n1      | New.");
}

}  // namespace
}  // namespace tesmur::test
