// The two PMID query strings, through whole runs of the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "network/fixtures.h"
#include "support/temp_dir.h"

namespace tesmur::test {
namespace {

// Names every entry of the current folder, to show which files a run left.
std::set<std::string> folder_files() {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    names.insert(entry.path().filename().string());
  return names;
}

// Builds articles a1, a2, ... with the given pmids and the label "Article". deleted_at is the
// index of the one marked record, or -1 for none.
std::vector<Article> articles_with(const std::vector<std::string>& pmids, int deleted_at = -1) {
  std::vector<Article> articles;
  for (size_t i = 0; i < pmids.size(); ++i)
    articles.push_back({"a" + std::to_string(i + 1), pmids[i], "Article", static_cast<int>(i) == deleted_at});
  return articles;
}

TEST(WosQuery, FirstRunWritesOnlyTheQueryAndStops) {
  TempDir dir;
  write_ti(articles_with({"101", "", "102", "103"}));
  RunResult run = run_tesmur("");  // end of input: the preset Y, then any key
  EXPECT_EQ(run.exit_code, 0);
  // The blank pmid is left out and each pmid but the last ends in " OR ". The list sits between a
  // line break plus "PMID = (" and a closing " )" line.
  EXPECT_EQ(read_file("string.wos"), "\nPMID = (\n101 OR \n102 OR \n103\n )");
  // Without mh.dbf and core.dbf, nothing beyond the query is written.
  EXPECT_EQ(folder_files(), (std::set<std::string>{"ti.dbf", "string.wos"}));
  // With the console echo on, the query's lines scroll by on the screen too.
  EXPECT_NE(run.out.find("\nPMID = (\n101 OR \n102 OR \n103\n )"), std::string::npos) << run.out;
}

TEST(WosQuery, MissingTiGivesFirstAndLastLineOnly) {
  TempDir dir;
  RunResult run = run_tesmur("y");
  EXPECT_EQ(run.exit_code, 0);
  // With no ti.dbf, the query has its frame and nothing between.
  EXPECT_EQ(read_file("string.wos"), "\nPMID = (\n )");
  EXPECT_EQ(folder_files(), (std::set<std::string>{"string.wos"}));
}

TEST(WosQuery, PresentPmidCases) {
  struct Case {
    const char* name;
    std::vector<std::string> pmids;
    int deleted_at;
    std::string expected;
  };
  // A pmid counts as present unless it is empty or starts with a blank, as " 5" and " 9" show. Any
  // other text, repeated pmids and marked records are all listed.
  const Case cases[] = {
      {"no records", {}, -1, "\nPMID = (\n )"},
      {"no present pmid", {"", " 5"}, -1, "\nPMID = (\n )"},
      {"single", {"7"}, -1, "\nPMID = (\n7\n )"},
      {"absent ones at the end", {"7", "8", "", ""}, -1, "\nPMID = (\n7 OR \n8\n )"},
      {"leading blank skipped, other text kept", {" 9", "x-1", "12"}, -1, "\nPMID = (\nx-1 OR \n12\n )"},
      {"repeated pmid listed each time", {"5", "5"}, -1, "\nPMID = (\n5 OR \n5\n )"},
      {"marked record counts", {"5", "6"}, 1, "\nPMID = (\n5 OR \n6\n )"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_ti(articles_with(c.pmids, c.deleted_at));
    ASSERT_EQ(run_tesmur("y").exit_code, 0);
    EXPECT_EQ(read_file("string.wos"), c.expected);
  }
}

TEST(PubmedQuery, WorkedExample) {
  TempDir dir;
  write_ti({});
  write_mh({});
  // The PubMed query reads its pmids from core.dbf: the two blank ones drop out, and each present
  // one gets [PMID].
  write_core({{"101", "", "1"}, {"", "", ""}, {"103", "", ""}, {"", "", "", true}});
  RunResult run = run_tesmur("y");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(read_file("string.pubmed"), "\n(\n101[PMID] OR \n103[PMID]\n )");
}

TEST(PubmedQuery, NoPresentPmid) {
  TempDir dir;
  write_ti({});
  write_mh({});
  write_core({{"", "", ""}});
  ASSERT_EQ(run_tesmur("y").exit_code, 0);
  // Only the parentheses remain.
  EXPECT_EQ(read_file("string.pubmed"), "\n(\n )");
}

}  // namespace
}  // namespace tesmur::test

namespace tesmur::test {
namespace {

// Inputs the run does not test for itself surface as the alert, which a
// scripted run answers with Abort: exit code 2 and the reason on stderr.
TEST(MissingInput, RaisesTheAlertAtTheFirstOperation) {
  struct Case {
    const char* name;
    bool with_mh;
    bool ti_without_pmid;
    const char* reason;
  };
  const Case cases[] = {
      {"mh.dbf missing", false, false, "No database opened"},
      {"ti.dbf without pmid", true, true, "PMID"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // In the first case ti.dbf is absent as well, which on its own still lets a run succeed, as
    // MissingTiGivesFirstAndLastLineOnly shows.
    if (c.ti_without_pmid)
      write_table("ti.dbf", {{"NR", 'C', 8, 0}, {"CR", 'C', 20, 0}}, {{"a1", "Label"}});
    if (c.with_mh) write_mh({{"a1", "Mice"}});
    // core.dbf is written so that the run goes past the Web of Science query to the steps that
    // read mh.dbf.
    write_core({});
    RunResult run = run_tesmur("y");
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace tesmur::test
