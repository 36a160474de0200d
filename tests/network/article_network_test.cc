// mtrx.net and the times cited written into ti.dbf, through whole runs.
#include <gtest/gtest.h>

#include "network/fixtures.h"
#include "platform/text.h"
#include "support/temp_dir.h"

namespace tesmur::test {
namespace {

// Term rows keyed by article nr: n1 has two terms, n2 two, with "Humans" shared.
const std::vector<TermRow> kExampleTerms = {
    {"n1", "Humans"}, {"n1", "Neoplasms, Experimental"}, {"n2", "Humans"}, {"n2", "Mice"}};

// Takes the fourth field of every ti.dbf row, trimmed, in table order.
std::vector<std::string> ti_times_cited() {
  std::vector<std::string> values;
  for (const auto& row : read_table("ti.dbf")) values.push_back(std::string(text::trim(row[3])));
  return values;
}

// Writes ti.dbf, mh.dbf and core.dbf, then runs the whole program with "y" as its only key answer.
RunResult second_run(const std::vector<Article>& articles, const std::vector<TermRow>& terms,
                     const std::vector<WosRecord>& records) {
  write_ti(articles, 6);
  write_mh(terms, 6);
  write_core(records);
  return run_tesmur("y");
}

// The header counts 5 vertices, of which the first 2 are articles. Article n1's PMID 1001 matches
// a record, so its label is that record's reference string and its times cited is 7. n2 matches
// none, so it keeps its own title and gets 0. The terms follow in alphabetical order as vertices 3
// to 5. Each edge joins an article number to a term vertex with weight 1.
TEST(ArticleNetwork, WorkedExample) {
  TempDir dir;
  RunResult run = second_run({{"n1", "1001", "Article one"}, {"n2", "1002", "Article two"}}, kExampleTerms,
                             {{"1001", "Author A, 2005, J EXAMPLE, V12, P345", "7"}});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(read_file("mtrx.net"),
            "*Vertices 5   2\n"
            "1   \"Author A, 2005, J EXAMPLE, V12, P345\"\n"
            "2   \"Article two\"\n"
            "3   \"Humans\"\n"
            "4   \"Mice\"\n"
            "5   \"Neoplasms, Experimental\"\n"
            "*Edges\n"
            "   1              3   1\n"
            "   1              5   1\n"
            "   2              3   1\n"
            "   2              4   1");
  EXPECT_EQ(ti_times_cited(), (std::vector<std::string>{"7", "0"}));
}

// With no articles the terms become vertices 1 and 2, alphabetically. The rows Mice then Humans of
// n1 give "1 2" and then "1 1". With no terms, a single article vertex and an empty edge list
// remain.
TEST(ArticleNetwork, EmptyTables) {
  struct Case {
    const char* name;
    std::vector<Article> articles;
    std::vector<TermRow> terms;
    std::string expected;
  };
  const Case cases[] = {
      {"no articles", {}, {{"n1", "Mice"}, {"n1", "Humans"}},
       "*Vertices 2   0\n1   \"Humans\"\n2   \"Mice\"\n*Edges\n   1              2   1\n   1              1   1"},
      {"no terms", {{"n1", "5", "Own"}}, {}, "*Vertices 1   1\n1   \"Own\"\n*Edges"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ASSERT_EQ(second_run(c.articles, c.terms, {}).exit_code, 0);
    EXPECT_EQ(read_file("mtrx.net"), c.expected);
  }
}

TEST(ArticleNetwork, LabelAndTimesCitedCases) {
  struct Case {
    const char* name;
    std::vector<Article> articles;
    std::vector<WosRecord> records;
    std::vector<std::string> labels;
    std::vector<std::string> times_cited;
  };
  // Several records with one PMID give the first one's label and count. A blank or merely
  // prefix-matching PMID finds nothing, and a double quote inside a label is written as it is.
  const Case cases[] = {
      {"no record: own label", {{"n1", "11", "Own"}}, {}, {"Own"}, {"0"}},
      {"lowest-numbered of several records", {{"n1", "11", "Own"}},
       {{"11", "First", "3"}, {"11", "Second", "9"}}, {"First"}, {"3"}},
      {"blank reference string stays empty", {{"n1", "11", "Own"}}, {{"11", "", "4"}}, {""}, {"4"}},
      {"label with a double quote", {{"n1", "11", "Own"}}, {{"11", "A \"B\" C", "1"}}, {"A \"B\" C"}, {"1"}},
      // A blank PMID has no record, and a PMID never takes the record of a
      // longer one that begins with it.
      {"blank pmid", {{"n1", "", "Own"}}, {{"", "Blank", "5"}, {"12", "Other", "6"}}, {"Own"}, {"0"}},
      {"longer pmid only", {{"n1", "12", "Own"}}, {{"123", "Longer", "8"}}, {"Own"}, {"0"}},
      {"marked records count", {{"n1", "11", "Own", true}}, {{"11", "Marked", "2", true}}, {"Marked"}, {"2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ASSERT_EQ(second_run(c.articles, {}, c.records).exit_code, 0);
    // With no terms, both header numbers equal the number of articles.
    std::string expected = "*Vertices " + std::to_string(c.labels.size()) + "   " + std::to_string(c.labels.size());
    for (size_t i = 0; i < c.labels.size(); ++i)
      expected += "\n" + std::to_string(i + 1) + "   \"" + c.labels[i] + "\"";
    EXPECT_EQ(read_file("mtrx.net"), expected + "\n*Edges");
    EXPECT_EQ(ti_times_cited(), c.times_cited);
  }
}

TEST(ArticleNetwork, EdgeCases) {
  TempDir dir;
  // The key number is written as it stands, a repeated row gives its edge
  // twice, and a marked row counts like any other.
  ASSERT_EQ(second_run({{"n1", "1", "A"}},
                       {{"n7", "Mice"}, {"n1", "Mice"}, {"n1", "Mice", true}, {"n12345", "Rats"}}, {})
                .exit_code,
            0);
  // Rats sorts after Mice and becomes vertex 3. The edges keep the order of the mh rows, including
  // the n7 row that names no article here.
  EXPECT_EQ(read_file("mtrx.net"),
            "*Vertices 3   1\n1   \"A\"\n2   \"Mice\"\n3   \"Rats\"\n*Edges\n"
            "   7              2   1\n"
            "   1              2   1\n"
            "   1              2   1\n"
            "   12345          3   1");
}

// Only the Mice row of n1 gives an edge line.
TEST(ArticleNetwork, TermWithDoubleQuoteGivesNoEdge) {
  TempDir dir;
  ASSERT_EQ(second_run({{"n1", "1", "A"}}, {{"n1", "Word \"x\""}, {"n1", "Mice"}}, {}).exit_code, 0);
  // The quoted term comes back from mh.txt cut to "Word"; its row finds no
  // term record and gives no edge line.
  EXPECT_EQ(read_file("mtrx.net"),
            "*Vertices 3   1\n1   \"A\"\n2   \"Mice\"\n3   \"Word\"\n*Edges\n   1              2   1");
}

}  // namespace
}  // namespace tesmur::test
