// mtrx.txt, mtrx.sps and mh1a.dbf, through whole runs.
#include <gtest/gtest.h>

#include <filesystem>

#include "network/fixtures.h"
#include "platform/text.h"
#include "support/temp_dir.h"

namespace tesmur::test {
namespace {

// The expected mtrx.sps for a given column count: the paths of mtrx.txt and mtrx.sav in the
// current folder, and, for columns "4", the variables v1 to v4 in columns 1-4.
std::string syntax(const std::string& columns, const std::string& labels) {
  const std::string dir = std::filesystem::current_path().string() + "/mtrx.";
  return "Data list file= '" + dir + "txt'  / v1 to v" + columns + " 1-" + columns + " .\n" +
         "Save outfile =  '" + dir + "sav'.\nVariable labels\n" + labels + ".";
}

// vrecno of each term of mh1a.dbf, trimmed.
std::vector<std::string> columns_of_terms() {
  std::vector<std::string> columns;
  // Columns 1 and 2 of mh1a.dbf hold the term and its column number, which is 0 for a term left
  // out.
  for (const auto& row : read_table("mh1a.dbf"))
    columns.push_back(std::string(text::trim_right(row[1])) + " " + std::string(text::trim(row[2])));
  return columns;
}

// Female has only one row in mh.dbf, so it gets no column. The other four terms become v1 to v4 in
// alphabetical order, and each article is a line of 0s and 1s: n1 has Adult, Aged and Humans,
// hence 1110.
TEST(OccurrenceMatrix, WorkedExample) {
  TempDir dir;
  write_ti({{"n1", "1", "A"}, {"n2", "2", "B"}, {"n3", "3", "C"}, {"n4", "4", "D"}});
  write_mh({{"n1", "Adult"}, {"n1", "Aged"}, {"n1", "Humans"}, {"n2", "Female"}, {"n2", "Humans"}, {"n2", "Male"},
            {"n3", "Adult"}, {"n3", "Humans"}, {"n3", "Male"}, {"n4", "Aged"}, {"n4", "Humans"}});
  write_core({});
  RunResult run = run_tesmur("y");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(read_file("mtrx.txt"), "1110\n0011\n1011\n0110");
  EXPECT_EQ(read_file("mtrx.sps"),
            syntax("4", "   v1 'Adult' /\n   v2 'Aged' /\n   v3 'Humans' /\n   v4 'Male' /\n"));
  // temp.txt is left holding the syntax behind one leading line break.
  EXPECT_EQ(read_file("temp.txt"), "\n" + read_file("mtrx.sps"));
  EXPECT_EQ(columns_of_terms(), (std::vector<std::string>{"Adult 1", "Aged 2", "Female 0", "Humans 3", "Male 4"}));
  // The closing steps leave mh1.dbf numbered by record.
  EXPECT_EQ(text::trim(read_table("mh1.dbf")[2][2]), "3");
}

TEST(OccurrenceMatrix, Cases) {
  struct Case {
    const char* name;
    std::vector<Article> articles;
    std::vector<TermRow> terms;
    int key_width;  // of mh.dbf; ti.dbf's is 8
    std::string matrix, columns, labels;
    std::string keys = "y";
  };
  // A term becomes a column once it has two rows in mh.dbf, even when both come from one article
  // or from keys that ti.dbf lacks. With no column, each article still gives an empty line, as
  // "\n\n" shows for three articles.
  const Case cases[] = {
      {"no term occurs twice", {{"n1", "1", "A"}, {"n2", "2", "B"}, {"n3", "3", "C"}},
       {{"n1", "A"}, {"n2", "B"}}, 8, "\n\n", "0", ""},
      {"no articles", {}, {{"n1", "A"}, {"n2", "A"}}, 8, "", "1", "   v1 'A' /\n"},
      {"article without rows, duplicate articles, a term twice in one article",
       {{"n1", "1", "A"}, {"n9", "2", "B"}, {"n1", "3", "C"}},
       {{"n1", "B"}, {"n1", "B"}, {"n2", "A"}, {"n1", "C"}, {"n3", "A"}, {"n3", "C"}}, 8, "011\n000\n011", "3",
       "   v1 'A' /\n   v2 'B' /\n   v3 'C' /\n"},
      // Skip all at the alert on the widths; the matrix compares the keys as
      // stored all the same.
      {"key fields of different widths never match", {{"n1", "1", "A"}}, {{"n1", "A"}, {"n1", "A"}}, 6, "0", "1",
       "   v1 'A' /\n", "ys"},
      {"blank term and inner blanks", {{"n1", "1", "A"}, {"n2", "2", "B"}},
       {{"n1", "*"}, {"n2", "'"}, {"n1", " Lead  in"}, {"n2", " Lead  in"}}, 8, "11\n11", "2",
       "   v1 '' /\n   v2 ' Lead  in' /\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_ti(c.articles);
    // Only mh.dbf's key width varies; at 6 against ti.dbf's 8, article n1 matches no row and the
    // matrix is a single 0.
    write_mh(c.terms, c.key_width);
    write_core({});
    ASSERT_EQ(run_tesmur(c.keys).exit_code, 0);
    EXPECT_EQ(read_file("mtrx.txt"), c.matrix);
    EXPECT_EQ(read_file("mtrx.sps"), syntax(c.columns, c.labels));
  }
}

// Two rows of Humans make one column, so the run does write a matrix and a syntax.
TEST(OccurrenceMatrix, ScreenIsBlankFromTheMatrixOn) {
  TempDir dir;
  write_ti({{"n1", "1", "A"}});
  write_mh({{"n1", "Humans"}, {"n1", "Humans"}});
  write_core({});
  RunResult run = run_tesmur("y");
  ASSERT_EQ(run.exit_code, 0);
  // Nothing of the matrix or the syntax reaches the screen.
  EXPECT_EQ(run.out.find("Variable labels"), std::string::npos);
  EXPECT_EQ(run.out.find("Data list"), std::string::npos);
}

}  // namespace
}  // namespace tesmur::test
