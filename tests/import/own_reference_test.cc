// Every record's own reference string in the cr field of core.dbf.
#include <gtest/gtest.h>

#include <filesystem>

#include "import/passes.h"
#include "platform/text.h"
#include "step_fixture.h"
#include "support/program.h"
#include "support/temp_dir.h"

namespace tesmur::test {
namespace {

// The cr value is read from each row that read_table returns, at this zero-based field position.
constexpr int kCrField = 32;  // cr, the last of core.dbf's 33 fields

// Collects every record's cr value in table order, untrimmed, so the tests also check the padding
// to 80 characters.
std::vector<std::string> reference_strings() {
  std::vector<std::string> out;
  for (const auto& row : read_table("core.dbf")) out.push_back(row[kCrField]);
  return out;
}

// Builds a core.dbf row from year, journal, volume and begin page only; write_import_tables gives
// the rows the keys n1, n2, … in order.
Row record(const std::string& year, const std::string& journal, const std::string& volume, const std::string& page) {
  return {{"py", year}, {"j9", journal}, {"vl", volume}, {"bp", page}};
}

// Record 1 takes "Doe, J" of key n1 as "Doe J". Key n2 has no author, so its label opens with ",
// ". Record 3 has a blank volume and page, leaving the bare "V" and "P". Record 4 is written in
// mixed case, yet its expected label shows "SCIENTOMETRICS".
TEST(OwnReference, WorkedExamples) {
  TempDir dir;
  write_import_tables({record("1999", "SCIENTOMETRICS", "45", "3"), record("1999", "SCIENTOMETRICS", "45", "3"),
                       record("1999", "SCIENTOMETRICS", "", ""), record("1999", "Scientometrics", "45", "3")},
                      {author("n1", "Doe, J", 1), author("n3", "Doe, J", 1), author("n4", "Doe, J", 1)});
  StepRun run;
  import::own_reference_string(run.rt);
  // Every label here fits the 80-character field, so no alert is raised.
  EXPECT_EQ(run.counting.count, 0);
  // The run's areas are cleared before core.dbf is read back through read_table.
  run.rt.clear_all();
  EXPECT_EQ(reference_strings(), (std::vector<std::string>{text::pad_right("Doe J, 1999, SCIENTOMETRICS, V45, P3", 80),
                                                           text::pad_right(", 1999, SCIENTOMETRICS, V45, P3", 80),
                                                           text::pad_right("Doe J, 1999, SCIENTOMETRICS, V, P", 80),
                                                           text::pad_right("Doe J, 1999, SCIENTOMETRICS, V45, P3", 80)}));
  // Besides the labels, the step leaves an index file named nr.idx in the folder.
  EXPECT_TRUE(std::filesystem::exists("nr.idx"));
}

TEST(OwnReference, AuthorCases) {
  TempDir dir;
  // Ten records give a key n10, which starts with the characters of n1.
  std::vector<Row> records(10, record("2001", "J X", "1", "2"));
  records[3] = {{"py", " 2001"}};  // leading blanks of a part stay
  write_import_tables(records,
                      {// n1: the row at position 1 wins, wherever it stands.
                       author("n1", "Second, B", 2), author("n1", "First, A, Jr", 1),
                       // n10 begins like n1 and never lends it an author.
                       author("n10", "Other, X", 1),
                       // n2: no row at position 1.
                       author("n2", "Only, Second", 2)});
  StepRun run;
  import::own_reference_string(run.rt);
  run.rt.clear_all();
  auto labels = reference_strings();
  // Every comma of the author is dropped, so "First, A, Jr" becomes "First A Jr".
  EXPECT_EQ(text::trim_right(labels[0]), "First A Jr, 2001, J X, V1, P2");
  EXPECT_EQ(text::trim_right(labels[1]), ", 2001, J X, V1, P2");
  // Key n4 has no author, journal, volume or page, so only the year is filled in, keeping its
  // leading blank.
  EXPECT_EQ(text::trim_right(labels[3]), ",  2001, , V, P");
  EXPECT_EQ(text::trim_right(labels[9]), "Other X, 2001, J X, V1, P2");
}

TEST(OwnReference, TooWideForItsField) {
  // ", 1999, J, V1, P2" is 17 characters: an author of 63 gives exactly 80.
  const std::string exact(63, 'a');
  const std::string over(64, 'a');
  struct Case {
    const char* name;
    std::string author;
    int alerts;
  };
  // A 63-character author with the 17-character tail fills exactly 80 and raises nothing; one more
  // character gives 81 and one alert.
  for (const Case& c : {Case{"exactly 80 is stored whole", exact, 0}, Case{"81 raises the alert", over, 1}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_import_tables({record("1999", "J", "1", "2"), record("2000", "J", "3", "4")},
                        {author("n1", c.author, 1), author("n2", "Next, B", 1)});
    StepRun run;
    import::own_reference_string(run.rt);
    ASSERT_EQ(run.counting.count, c.alerts);
    if (c.alerts > 0) {
      EXPECT_EQ(run.counting.last.code, ErrorCode::kValueTooWide);
      // The record number in the message is the row in core.dbf whose label overflowed.
      EXPECT_EQ(run.counting.last.text, "value too wide for field CR of core.dbf, record 1");
    }
    run.rt.clear_all();
    auto labels = reference_strings();
    // In both cases the first 80 characters are stored, so the 81-character label loses its last
    // "2".
    EXPECT_EQ(labels[0], (c.author + ", 1999, J, V1, P2").substr(0, 80));
    // The record after the overflowing one is still labelled in full.
    EXPECT_EQ(text::trim_right(labels[1]), "Next B, 2000, J, V3, P4");
  }
}

TEST(OwnReference, IgnoreGoesOnAbortEnds) {
  const std::string over(70, 'a');
  {
    TempDir dir;
    write_import_tables({record("1999", "J", "1", "2"), record("2000", "J", "3", "4")},
                        {author("n1", over, 1), author("n2", "Next, B", 1)});
    // The key answers are taken in order: "i" for the alert, then "y".
    StepRun run("iy", true);  // Ignore, then yes
    import::own_reference_string(run.rt);
    run.rt.clear_all();
    auto labels = reference_strings();
    // Ignoring the alert stores the label cut to 80 characters and lets the step go on to the next
    // record.
    EXPECT_EQ(labels[0], (over + ", 1999, J, V1, P2").substr(0, 80));
    EXPECT_EQ(text::trim_right(labels[1]), "Next B, 2000, J, V3, P4");
  }
  {
    TempDir dir;
    write_import_tables({record("1999", "J", "1", "2")}, {author("n1", over, 1)});
    // Answering "a" to the width alert ends the step with AbortRun.
    StepRun run("a", true);
    EXPECT_THROW(import::own_reference_string(run.rt), AbortRun);
  }
}

}  // namespace
}  // namespace tesmur::test
