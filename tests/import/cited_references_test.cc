// The cited-reference pass alone, on line tables written by the fixture: one
// cr.dbf row per reference line, its journal, DOI part, cited author and year.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/line_table_fixture.h"
#include "import/passes.h"
#include "platform/runtime.h"
#include "platform/text.h"
#include "support/program.h"
#include "support/temp_dir.h"

namespace tesmur::test {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// A cr.dbf row as stored: nr, cr, rau, rpy, journalcr, doi, each padded to
// its field (rpy right-aligned in 5, blank when not given).
std::vector<std::string> row(const std::string& nr, const std::string& cr, const std::string& rau,
                             const std::string& rpy, const std::string& journal, const std::string& doi) {
  return {text::pad_right(nr, 8),   text::pad_right(cr, 254),
          text::pad_right(rau, 254), std::string(5 - rpy.size(), ' ') + rpy,
          text::pad_right(journal, 40), text::pad_right(doi, 90)};
}

// Runs the pass over a line table of `lines` with `records` core keys and
// returns cr.dbf; `seen` receives the alerts raised (none expected without).
Rows run_pass(const std::vector<std::string>& lines, int records, CountingAlert* seen = nullptr) {
  CountingAlert alert;
  run_on_lines(lines, records, import::cited_reference_pass, alert);
  if (seen != nullptr) *seen = alert;
  else EXPECT_EQ(alert.count, 0);
  return read_table("cr.dbf");
}

TEST(CitedReferences, WorkedExample) {
  TempDir dir;
  const Rows rows = run_pass(
      {
          "PT J",
          "CR Doe J, 1999, SCIENTOMETRICS, V45, P3, DOI 10.1000/abc.1",
          "   Roe R, 2005, J INFORMETR, V1, P1",
          "   2001, US CENS BUR, P12",
          "   Poe K, 1998, 4567890, US",
          "   Moe T, 2010, P ISSI 2010, P123",
          "   UNPUBLISHED REPORT",
          "NR 6",
      },
      1);
  const Rows expected = {
      row("n1", "Doe J, 1999, SCIENTOMETRICS, V45, P3", "Doe J", "1999", "SCIENTOMETRICS", "DOI 10.1000/abc.1"),
      row("n1", "Roe R, 2005, J INFORMETR, V1, P1", "Roe R", "2005", "J INFORMETR", ""),
      row("n1", "2001, US CENS BUR, P12", "2001", "", "US CENS BUR", ""),
      row("n1", "Poe K, 1998, 4567890, US", "Poe K", "1998", "PATENT", ""),
      row("n1", "Moe T, 2010, P ISSI 2010, P123", "Moe T", "2010", "P ISSI", ""),
      row("n1", "UNPUBLISHED REPORT", "", "", "", ""),
  };
  EXPECT_EQ(rows, expected);
}

// One reference on the CR line: its journal, cited author and year.
TEST(CitedReferences, JournalAuthorAndYearRules) {
  struct Case {
    const char* text;
    const char* journal;
    const char* rau;
    const char* rpy;
  };
  const std::string long_author(95, 'A');
  const std::string long_journal = "JOURNAL OF THE AMERICAN SOCIETY FOR INFORMATION SCIENCE";
  const std::string long_text = long_author + ", 1999, NATURE, V1";
  const std::string long_journal_text = "Doe J, 1999, " + long_journal + ", V1";
  const Case cases[] = {
      {"Smith A, 2000, NATURE, V1, P2", "NATURE", "Smith A", "2000"},
      {"Smith A, 2000, J X", "J X", "Smith A", "2000"},
      // Two elements: no journal element after the year.
      {"Smith A, 2000", "", "Smith A", "2000"},
      // Year-first: the second element is the journal, and the year is the
      // cited author; the four characters after the comma are the journal's.
      {"1998, WHO REPORT", "WHO REPORT", "1998", ""},
      {"2001, US CENS BUR, P12", "US CENS BUR", "2001", ""},
      // A year-first journal element that begins with a blank is not taken.
      {"1999,  LANCET, V1, P2", "V1", "1999", ""},
      // A journal that is only a number, or begins with one, is a patent.
      {"Lee K, 2003, 123", "PATENT", "Lee K", "2003"},
      {"Lee K, 2003, US 5123456", "US 512", "Lee K", "2003"},
      {"Lee K, 2003, 5123456 A1", "PATENT", "Lee K", "2003"},
      // A conference name ending in a year loses the year, a journal ending
      // in other text stays whole.
      {"Moe T, 2010, P ISSI 2010, P123", "P ISSI", "Moe T", "2010"},
      {"Moe T, 2010, ADV NEUR IN 23, P1", "ADV NEUR IN 23", "Moe T", "2010"},
      {"Moe T, 2010, ACTA 1.5, P1", "ACTA", "Moe T", "2010"},
      // A journal with three blanks in a row keeps the part before them.
      {"Doe J, 1999, J   OF STUFF, V1", "J", "Doe J", "1999"},
      // Commas without a blank behind them: one character more is skipped.
      {"Doe J,1999,NATURE,V1", "ATURE", "Doe J", "999"},
      // A year that does not read as a number stays blank.
      {"Anon, n.d., REPORT X, P1", "REPORT X", "Anon", ""},
      {"Anon, -200, REPORT X, P1", "REPORT X", "Anon", ""},
      // The cited author and year come from the stored 90 characters, the
      // journal from the whole text; the journal is cut at 40.
      {long_text.c_str(), "NATURE", "", ""},
      {long_journal_text.c_str(), "JOURNAL OF THE AMERICAN SOCIETY FOR INFO", "Doe J", "1999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TempDir dir;
    const Rows rows = run_pass({"PT J", std::string("CR ") + c.text}, 1);
    ASSERT_EQ(rows.size(), 1u);
    const std::string text(c.text);
    EXPECT_EQ(rows[0], row("n1", text.substr(0, 90), c.rau, c.rpy, c.journal, ""));
  }
}

// References whose text spans lines: the chunk-break marker and a DOI on
// the next line join them; every other continuation line is a reference of
// its own.
TEST(CitedReferences, JoinedLines) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    Rows expected;
  };
  const Case cases[] = {
      {"DoiCutByChunkBreak",
       {"CR Roe R, 2005, J INFORMETR, V1, P1, DOI 10.1000/abc.2|||", "   7"},
       {row("n1", "Roe R, 2005, J INFORMETR, V1, P1", "Roe R", "2005", "J INFORMETR", "DOI 10.1000/abc.27")}},
      {"DoiOnNextLine",
       {"CR Doe J, 1999, SCIENTOMETRICS, V45, P3, DOI", "   10.1000/abc.3"},
       {row("n1", "Doe J, 1999, SCIENTOMETRICS, V45, P3", "Doe J", "1999", "SCIENTOMETRICS",
            "DOI 10.1000/abc.3")}},
      {"DoiMarkCutThenDoiOnNextLine",
       {"CR Doe J, 1999, X, V1, P2, DO|||", "   I", "   10.1/x", "   Roe R, 2005, Y, V1"},
       {row("n1", "Doe J, 1999, X, V1, P2", "Doe J", "1999", "X", "DOI 10.1/x"),
        row("n1", "Roe R, 2005, Y, V1", "Roe R", "2005", "Y", "")}},
      {"BlankAfterMarkerLost",
       {"CR Doe J, 1999, NEW|||", "    ENGLAND J MED, V1"},
       {row("n1", "Doe J, 1999, NEWENGLAND J MED, V1", "Doe J", "1999", "NEWENGLAND J MED", "")}},
      {"CutTwice",
       {"CR Doe J, 2000, AB|||", "   CD|||", "   EF, V1"},
       {row("n1", "Doe J, 2000, ABCD", "Doe J", "2000", "ABCD", ""), row("n1", "EF, V1", "EF", "", "", "")}},
      {"SeveralDois",
       {"CR X Y, 2000, J Z, V1, DOI 10.1/a, DOI 10.1/b"},
       {row("n1", "X Y, 2000, J Z, V1", "X Y", "2000", "J Z", "DOI 10.1/a, DOI 10.1/b")}},
      {"DoiListInBrackets",
       {"CR X Y, 2000, J Z, V1, DOI [10.1/a, 10.1/b]"},
       {row("n1", "X Y, 2000, J Z, V1", "X Y", "2000", "J Z", "DOI [10.1/a, 10.1/b]")}},
      {"LowerCaseDoiIsText",
       {"CR X Y, 2000, J Z, V1, doi 10.1/a"},
       {row("n1", "X Y, 2000, J Z, V1, doi 10.1/a", "X Y", "2000", "J Z", "")}},
      {"DoiCutAt90",
       {"CR X Y, 2000, J Z, DOI 10.1/" + std::string(100, 'q')},
       {row("n1", "X Y, 2000, J Z", "X Y", "2000", "J Z", "DOI 10.1/" + std::string(81, 'q'))}},
      // A text that begins with ", DOI" keeps nothing: its row is removed.
      {"OnlyDoi",
       {"CR , DOI 10.1/a", "   Roe R, 2005, Y, V1"},
       {row("n1", "Roe R, 2005, Y, V1", "Roe R", "2005", "Y", "")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::vector<std::string> lines = {"PT J"};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    lines.push_back("NR 1");
    EXPECT_EQ(run_pass(lines, 1), c.expected);
  }
}

// Which rows belong to which record, and which rows are read at all.
TEST(CitedReferences, RecordKeysAndRowsRead) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    int records;
    Rows expected;
  };
  const Case cases[] = {
      {"NoRecord", {"CR Doe J, 1999, X", "   Roe R, 2005, Y"}, 0, {}},
      {"ReferencesBeforeFirstRecordNotRead",
       {"FN Export", "CR Doe J, 1999, X", "PT J", "CR Roe R, 2005, Y"},
       1,
       {row("n1", "Roe R, 2005, Y", "Roe R", "2005", "Y", "")}},
      {"KeysFollowRecords",
       {"PT J", "CR A, 2001, J1, V1", "NR 1", "PT J", "TI No references", "PT J", "CR C, 2003, J3, V1",
        "   D, 2004, J4, V1"},
       3,
       {row("n1", "A, 2001, J1, V1", "A", "2001", "J1", ""), row("n3", "C, 2003, J3, V1", "C", "2003", "J3", ""),
        row("n3", "D, 2004, J4, V1", "D", "2004", "J4", "")}},
      {"ContinuationOfOtherFieldsNotRead",
       {"PT J", "AB Smith, 2000, SCIENCE, V1", "   Jones, 2001, NATURE, V2", "CR A, 2001, J1, V1",
        "C1 Univ X, Dept Y, 2000 City, Country", "   Univ Z, 2001, Town"},
       1,
       {row("n1", "A, 2001, J1, V1", "A", "2001", "J1", "")}},
      // A reference without a comma does not take over the journal above it.
      {"NoCommaNoJournal",
       {"PT J", "CR A, 2001, J1, V1", "   ANONYMOUS REPORT"},
       1,
       {row("n1", "A, 2001, J1, V1", "A", "2001", "J1", ""), row("n1", "ANONYMOUS REPORT", "", "", "", "")}},
      // Blank lines and lines that begin with a control character give no
      // row; the rows around them keep their order.
      {"RowsWithoutTextRemoved",
       {"PT J", "CR ", "   A, 2001, J1, V1", "   ", "   \tB, 2002, J2, V1", "    C, 2003, J3, V1"},
       1,
       {row("n1", "A, 2001, J1, V1", "A", "2001", "J1", ""),
        row("n1", " C, 2003, J3, V1", " C", "2003", "J3", "")}},
      // The line after the last reference of a record is the next record's
      // "PT " line: it is never taken as the rest of a reference.
      {"RecordLineNeverJoined",
       {"PT J", "CR A, 2001, J1, DOI", "PT J", "CR B, 2002, J2, V1|||", "PT J", "CR C, 2003, J3, V1"},
       3,
       {row("n1", "A, 2001, J1", "A", "2001", "J1", "DOI"), row("n2", "B, 2002, J2, V1", "B", "2002", "J2", ""),
        row("n3", "C, 2003, J3, V1", "C", "2003", "J3", "")}},
      // The last line of the table.
      {"DoiMarkOnLastLine",
       {"PT J", "CR A, 2001, J1, DOI"},
       1,
       {row("n1", "A, 2001, J1", "A", "2001", "J1", "DOI")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    EXPECT_EQ(run_pass(c.lines, c.records), c.expected);
  }
}

TEST(CitedReferences, EarlierRowsReplaced) {
  TempDir dir;
  write_line_table({"PT J", "CR A, 2001, J1, V1"});
  write_core_keys(1);
  write_table("cr.dbf", {{"NR", 'C', 8, 0}, {"CR", 'C', 254, 0}, {"RAU", 'C', 254, 0}, {"RPY", 'N', 5, 0},
                         {"JOURNALCR", 'C', 40, 0}, {"DOI", 'C', 90, 0}},
              {{"n9", "OLD, 1900, OLD", "", "", "", ""}});
  StringKeys keys("");
  Console console(keys, nullptr);
  CountingAlert alert;
  Runtime rt(console, alert);
  import::cited_reference_pass(rt);
  EXPECT_EQ(read_table("cr.dbf"), Rows{row("n1", "A, 2001, J1, V1", "A", "2001", "J1", "")});
}

// A cited year too wide for its field raises the alert once the rows are
// written, naming the row as numbered before the rows without text go. After
// Ignore the year stays blank; after Abort the table is left as the alert
// found it: every row written, the rows above fixed up, those below not, and
// none removed.
TEST(CitedReferences, YearTooWideForItsField) {
  struct Case {
    const char* name;
    bool abort;
    Rows expected;
  };
  const Case cases[] = {
      {"Ignore",
       false,
       {row("n1", "Roe R, 1E10, J X, V1", "Roe R", "", "J X", ""),
        row("n1", "Doe J, 1999, J   Y, V2", "Doe J", "1999", "J", "")}},
      {"Abort",
       true,
       {row("n1", "", "", "", "", ""), row("n1", "Roe R, 1E10, J X, V1", "Roe R", "", "J X", ""),
        row("n1", "Doe J, 1999, J   Y, V2", "", "", "J   Y", "")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_line_table({"PT J", "CR ", "   Roe R, 1E10, J X, V1", "   Doe J, 1999, J   Y, V2"});
    write_core_keys(1);
    StringKeys keys("");
    Console console(keys, nullptr);
    CountingAlert alert;
    alert.abort = c.abort;
    Runtime rt(console, alert);
    try {
      import::cited_reference_pass(rt);
      EXPECT_FALSE(c.abort);
    } catch (const AbortRun&) {
      EXPECT_TRUE(c.abort);
      rt.db.close_all();  // as the program does on its way out
    }
    EXPECT_EQ(alert.count, 1);
    EXPECT_EQ(alert.last.code, ErrorCode::kValueTooWide);
    EXPECT_NE(alert.last.text.find("record 2"), std::string::npos) << alert.last.text;
    EXPECT_EQ(read_table("cr.dbf"), c.expected);
  }
}

}  // namespace
}  // namespace tesmur::test
