// tc and c_p of mh1.dbf, through whole runs.
#include <gtest/gtest.h>

#include <map>

#include "network/fixtures.h"
#include "platform/text.h"
#include "support/temp_dir.h"

namespace tesmur::test {
namespace {

struct TermSums {
  std::string tc, c_p;  // as stored, padded
};

// Term -> (tc, c_p) as stored in mh1.dbf (fields nr, mh, vrecno, freq, tc, c_p).
std::map<std::string, TermSums> sums() {
  std::map<std::string, TermSums> result;
  for (const auto& row : read_table("mh1.dbf")) result[std::string(text::trim_right(row[1]))] = {row[4], row[5]};
  return result;
}

TEST(TimesCited, CitationsPerOccurrenceRoundHalvesUp) {
  // One term per case: its first row belongs to the one article with a
  // record, which gives the times cited; the other rows to articles without.
  struct Case {
    int tc, freq;
    const char* c_p;
  };
  const Case cases[] = {{7, 2, "    3.500"},     {2, 3, "    0.667"},     {1, 16, "    0.063"},
                        {1000, 3, "  333.333"},  {1, 2000, "    0.001"},  {1, 2001, "    0.000"},
                        {5, 8, "    0.625"},     {99999, 1, "99999.000"}, {0, 5, "    0.000"}};
  std::vector<Article> articles;
  std::vector<TermRow> terms;
  std::vector<WosRecord> records;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string key = "a" + std::to_string(i), term = "Term " + std::to_string(i);
    articles.push_back({key, std::to_string(100 + i), "A"});
    records.push_back({std::to_string(100 + i), "", std::to_string(cases[i].tc)});
    terms.push_back({key, term});
    for (int r = 1; r < cases[i].freq; ++r) terms.push_back({"zz", term});
  }
  TempDir dir;
  write_ti(articles);
  write_mh(terms);
  write_core(records);
  RunResult run = run_tesmur("y");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  auto stored = sums();
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(std::to_string(cases[i].tc) + "/" + std::to_string(cases[i].freq));
    const TermSums& s = stored["Term " + std::to_string(i)];
    EXPECT_EQ(s.tc, text::right(cases[i].tc, 6));
    EXPECT_EQ(s.c_p, cases[i].c_p);
  }
  // mh1a.dbf carries the same columns.
  EXPECT_EQ(read_table("mh1a.dbf")[0][5], stored["Term 0"].c_p);
}

TEST(TimesCited, WhichRecordsAddToWhichTerms) {
  struct Case {
    const char* name;
    std::vector<Article> articles;
    std::vector<TermRow> terms;
    std::vector<WosRecord> records;
    std::map<std::string, std::string> tc;  // term -> tc, trimmed
  };
  const Case cases[] = {
      {"key n1 does not reach n10", {{"n1", "5", "A"}, {"n10", "6", "B"}}, {{"n10", "Ten"}, {"n1", "One"}},
       {{"5", "", "3"}}, {{"One", "3"}, {"Ten", "0"}}},
      {"two records of one pmid both add", {{"a1", "5", "A"}}, {{"a1", "T"}}, {{"5", "", "3"}, {"5", "", "4"}},
       {{"T", "7"}}},
      {"of two articles with one pmid only the first", {{"a2", "5", "B"}, {"a1", "5", "A"}},
       {{"a1", "First"}, {"a2", "Second"}}, {{"5", "", "3"}}, {{"First", "0"}, {"Second", "3"}}},
      {"a term twice in an article adds twice", {{"a1", "5", "A"}}, {{"a1", "T"}, {"a1", "T"}}, {{"5", "", "3"}},
       {{"T", "6"}}},
      {"blank pmids take no part", {{"a1", "", "A"}}, {{"a1", "T"}}, {{"", "", "3"}}, {{"T", "0"}}},
      {"a pmid never reaches a longer one", {{"a1", "123", "A"}}, {{"a1", "T"}}, {{"12", "", "3"}}, {{"T", "0"}}},
      {"an article without rows adds nothing", {{"a1", "5", "A"}}, {{"a2", "T"}}, {{"5", "", "3"}}, {{"T", "0"}}},
      {"a blank times cited counts as 0", {{"a1", "5", "A"}}, {{"a1", "T"}}, {{"5", "", ""}}, {{"T", "0"}}},
      {"marked records count", {{"a1", "5", "A", true}}, {{"a1", "T", true}}, {{"5", "", "2", true}},
       {{"T", "2"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_ti(c.articles);
    write_mh(c.terms);
    write_core(c.records);
    ASSERT_EQ(run_tesmur("y").exit_code, 0);
    std::map<std::string, std::string> tc;
    for (const auto& [term, s] : sums()) tc[term] = std::string(text::trim(s.tc));
    EXPECT_EQ(tc, c.tc);
  }
}

TEST(TimesCited, NumbersTooWideForTheirFields) {
  TempDir dir;
  // The first two additions make 1,000,000, one more than tc holds: the
  // alert, and after Ignore the field is blank, which the third addition
  // reads as 0. The other term's sum of 100,000 fits tc, but its c_p does not.
  write_ti({{"a1", "1", "A"}, {"a2", "2", "B"}, {"a3", "3", "C"}, {"a4", "4", "D"}});
  write_mh({{"a1", "Big"}, {"a2", "Big"}, {"a3", "Big"}, {"a4", "Wide"}});
  write_core({{"1", "", "999999"}, {"2", "", "1"}, {"3", "", "5"}, {"4", "", "100000"}});
  RunResult run = run_tesmur("yIYIY");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.err.find("value too wide for field TC of mh1.dbf, record 1"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("value too wide for field C_P of mh1.dbf, record 2"), std::string::npos) << run.err;
  auto stored = sums();
  EXPECT_EQ(stored["Big"].tc, "     5");
  EXPECT_EQ(stored["Big"].c_p, "    1.667");
  EXPECT_EQ(stored["Wide"].tc, "100000");
  EXPECT_EQ(stored["Wide"].c_p, std::string(9, ' '));

  // Abort ends the run at the first alert with exit code 2; every addition
  // before it stands in mh1.dbf, and the failed one left its field blank.
  TempDir again;
  write_ti({{"a1", "1", "A"}, {"a2", "2", "B"}});
  write_mh({{"a1", "Big"}, {"a2", "Small"}});
  write_core({{"2", "", "7"}, {"1", "", "999999"}, {"1", "", "1"}, {"2", "", "5"}});
  EXPECT_EQ(run_tesmur("yA").exit_code, 2);
  stored = sums();
  EXPECT_EQ(stored["Big"].tc, "      ");
  EXPECT_EQ(stored["Small"].tc, "     7");
}

}  // namespace
}  // namespace tesmur::test
