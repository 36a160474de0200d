// batch.txt, one line per record.
#include "import/record_summary.h"

#include <gtest/gtest.h>

#include "step_fixture.h"
#include "support/program.h"
#include "support/temp_dir.h"

namespace tesmur::test {
namespace {

// Builds a core.dbf row from source title, journal abbreviation, year, volume and begin page.
Row record(const std::string& source, const std::string& journal, const std::string& year, const std::string& volume,
           const std::string& page) {
  return {{"so", source}, {"j9", journal}, {"py", year}, {"vl", volume}, {"bp", page}};
}

// Runs the step over freshly written tables and fails, naming where and what, on any alert; then
// returns batch.txt as written.
std::string summary(const std::vector<Row>& records, const std::vector<Row>& authors) {
  write_import_tables(records, authors);
  StepRun run;
  import::write_record_summary(run.rt);
  EXPECT_EQ(run.counting.count, 0) << run.counting.last.where << ": " << run.counting.last.text;
  return read_file("batch.txt");
}

// Each line starts with a newline and holds journal|year|volume|page|author|key|. The first source
// has no "&", so it is lower-cased as given. The second has "&", so its abbreviation stands in for
// it. Key n2 has no author and leaves that part empty.
TEST(RecordSummary, WorkedExample) {
  TempDir dir;
  EXPECT_EQ(summary({record("SCIENTOMETRICS", "", "1999", "45", "3"),
                     record("LIBRARY & INFORMATION SCIENCE RESEARCH", "LIBR INFORM SCI RES", "2005", "27", "1")},
                    {author("n1", "Doe, J", 1)}),
            "\nscientometrics|1999|45|3|doe j|n1|\nlibr inform sci res|2005|27|1||n2|");
}

// The earlier content is replaced, not appended to.
TEST(RecordSummary, NoRecordsGiveAnEmptyFile) {
  TempDir dir;
  write_file("batch.txt", "an earlier summary");
  EXPECT_EQ(summary({}, {author("n1", "Doe, J", 1)}), "");
}

TEST(RecordSummary, PartCases) {
  TempDir dir;
  std::vector<Row> records(10, record("J", "", "2000", "1", "2"));
  records[0] = record("Mixed Case Title", "MCT", "2000", "SUPPL", "E12");  // only source and author lower-cased
  records[1] = record("A&B", "", "2001", "2", "3");                          // "&" with a blank abbreviation
  records[2] = record("", "", "", "", "");                                   // all blank: still six bars
  records[3] = record("ANNALS OF SAMPLE & TEST", "Ann Sample Test", "1998", "4", "5");
  write_import_tables(records, {// The first row of the key wins, whatever its position says.
                                author("n1", "Second, B", 2), author("n1", "First, A, Jr", 1),
                                author("n3", "Blank, C", 1),
                                // n10 begins like n1; n4 has no row.
                                author("n10", "Ten, X", 1)});
  StepRun run;
  import::write_record_summary(run.rt);
  // Sources with "&" give their abbreviation, so "A&B" with a blank one gives an empty part.
  // "SUPPL" and "E12" keep their capitals. Key n1 takes "second b" from the row listed first.
  EXPECT_EQ(read_file("batch.txt"),
            "\nmixed case title|2000|SUPPL|E12|second b|n1|"
            "\n|2001|2|3||n2|"
            "\n||||blank c|n3|"
            "\nann sample test|1998|4|5||n4|"
            "\nj|2000|1|2||n5|"
            "\nj|2000|1|2||n6|"
            "\nj|2000|1|2||n7|"
            "\nj|2000|1|2||n8|"
            "\nj|2000|1|2||n9|"
            "\nj|2000|1|2|ten x|n10|");
}

}  // namespace
}  // namespace tesmur::test
