// cr_mh.net with mh_cr.dbf, cr3.dbf and mh3.dbf, through whole runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>

#include "network/fixtures.h"
#include "platform/text.h"
#include "support/temp_dir.h"

namespace tesmur::test {
namespace {

const char kDoe[] = "DOE J, 2001, J BIOL CHEM, V276, P1";
const char kRoe[] = "ROE R, 1999, NATURE, V401, P3";

// The tables of the worked example: article 1 (PMID 1001) is record n2,
// article 2 (PMID 1002) record n1.
void write_example() {
  write_ti({{"x1", "1001", "One"}, {"x2", "1002", "Two"}});
  write_mh({{"x1", "Humans"}, {"x1", "Brain"}, {"x2", "Humans"}});
  write_core({{"1002", "", "1"}, {"1001", "", "2"}},
             {{"n1", kDoe, "J BIOL CHEM"}, {"n2", kRoe, "NATURE"}, {"n2", kDoe, "J BIOL CHEM"}});
}

TEST(ReferenceNetwork, WorkedExample) {
  TempDir dir;
  write_example();
  RunResult run = run_tesmur("y");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(read_file("cr_mh.net"),
            "*Vertices 4   2\n"
            "1   \"DOE J, 2001, J BIOL CHEM, V276, P1\"\n"
            "2   \"ROE R, 1999, NATURE, V401, P3\"\n"
            "3   \"Brain\"\n"
            "4   \"Humans\"\n"
            "*Edges\n"
            "      2         4       1\n"
            "      2         3       1\n"
            "      1         4       2\n"
            "      1         3       1");
  const std::string doe = std::string(kDoe), roe = std::string(kRoe);
  EXPECT_EQ(pair_rows("mh_cr.dbf"), (std::vector<std::string>{roe + "|Humans|1", roe + "|Brain|1",
                                                            doe + "|Humans|2", doe + "|Brain|1"}));
  // Each vertex row is the first pair row that holds its value.
  EXPECT_EQ(pair_rows("cr3.dbf"), (std::vector<std::string>{doe + "|Humans|2", roe + "|Humans|1"}));
  // mh3.dbf as the journal network leaves it: the first rows of its own pairs.
  EXPECT_EQ(read_table("mh_cr.dbf")[0][0].size(), 49u);
  auto fields = read_table("temp.dbf");
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(text::trim_right(fields[0][0]), "jcr");  // the journal network defined the last table
}

TEST(ReferenceNetwork, WhoTakesPart) {
  struct Case {
    const char* name;
    std::vector<Article> articles;
    std::vector<TermRow> terms;
    std::vector<WosRecord> records;
    std::vector<CitedRow> cited;
    std::vector<std::string> pairs;  // mh_cr.dbf
  };
  const Case cases[] = {
      {"no record for the pmid", {{"x1", "5", "A"}}, {{"x1", "T"}}, {{"6", "", "1"}}, {{"n1", "R", "J"}}, {}},
      {"record without references", {{"x1", "5", "A"}}, {{"x1", "T"}}, {{"5", "", "1"}}, {{"n2", "R", "J"}}, {}},
      {"article without terms", {{"x1", "5", "A"}}, {{"x2", "T"}}, {{"5", "", "1"}}, {{"n1", "R", "J"}}, {}},
      {"blank pmid takes no part", {{"x1", "", "A"}}, {{"x1", "T"}}, {{"", "", "1"}}, {{"n1", "R", "J"}}, {}},
      {"pmid never reaches a longer one", {{"x1", "12", "A"}}, {{"x1", "T"}}, {{"123", "", "1"}},
       {{"n1", "R", "J"}}, {}},
      {"duplicate pmid: the lowest-numbered record", {{"x1", "5", "A"}}, {{"x1", "T"}},
       {{"5", "", "1"}, {"5", "", "1"}}, {{"n2", "Second", "J"}, {"n1", "First", "J"}}, {"First|T|1"}},
      {"record key n1 is not n10", {{"x1", "5", "A"}}, {{"x1", "T"}}, {{"5", "", "1"}},
       {{"n10", "Ten", "J"}, {"n1", "One", "J"}}, {"One|T|1"}},
      {"blank article key pairs with blank rows", {{"", "5", "A"}}, {{"", "T"}, {"x1", "U"}}, {{"5", "", "1"}},
       {{"n1", "R", "J"}}, {"R|T|1"}},
      {"two articles with one pmid both count", {{"x1", "5", "A"}, {"x2", "5", "B"}},
       {{"x1", "T"}, {"x2", "T"}}, {{"5", "", "1"}}, {{"n1", "R", "J"}}, {"R|T|2"}},
      {"repeated reference and term count each time", {{"x1", "5", "A"}}, {{"x1", "T"}, {"x1", "T"}},
       {{"5", "", "1"}}, {{"n1", "R", "J"}, {"n1", "R", "J"}}, {"R|T|4"}},
      {"blank term pairs like any other", {{"x1", "5", "A"}}, {{"x1", "*"}}, {{"5", "", "1"}},
       {{"n1", "R", "J"}}, {"R||1"}},
      {"marked rows count", {{"x1", "5", "A", true}}, {{"x1", "T", true}}, {{"5", "", "1", true}},
       {{"n1", "R", "J"}}, {"R|T|1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_ti(c.articles);
    write_mh(c.terms);
    write_core(c.records, c.cited);
    ASSERT_EQ(run_tesmur("y").exit_code, 0);
    EXPECT_EQ(pair_rows("mh_cr.dbf"), c.pairs);
    if (c.pairs.empty()) {
      EXPECT_EQ(read_file("cr_mh.net"), "*Vertices 0   0\n*Edges");
      EXPECT_TRUE(read_table("cr3.dbf").empty());
      EXPECT_TRUE(read_table("mh3.dbf").empty());
    }
  }
}

TEST(ReferenceNetwork, FirstFortyNineCharactersMakeThePair) {
  TempDir dir;
  const std::string stem(49, 'R');
  const std::string term_stem = std::string(48, 'T') + "x";
  write_ti({{"x1", "5", "A"}});
  write_mh({{"x1", term_stem + "one"}, {"x1", term_stem + "two"}, {"x1", "\"Quoted\""}}, 8, 60);
  write_core({{"5", "", "1"}}, {{"n1", stem + "A", "J"}, {"n1", stem + "B  C", "J"}});
  ASSERT_EQ(run_tesmur("y").exit_code, 0);
  // The term with double quotes came back cut from the term table; the
  // pairs read mh.dbf itself, so it pairs whole.
  EXPECT_EQ(pair_rows("mh_cr.dbf"),
            (std::vector<std::string>{stem + "|" + term_stem + "|4", stem + "|\"Quoted\"|2"}));
  EXPECT_EQ(read_file("cr_mh.net"), "*Vertices 3   1\n1   \"" + stem + "\"\n2   \"\"Quoted\"\"\n3   \"" + term_stem +
                                        "\"\n*Edges\n      1         3       4\n      1         2       2");
}

TEST(ReferenceNetwork, EndOfFileByteInALabelIsDropped) {
  TempDir dir;
  write_ti({{"x1", "5", "A"}});
  write_mh({{"x1", "T"}});
  write_core({{"5", "", "1"}}, {{"n1", "A\x1A" "B", "J"}});
  ASSERT_EQ(run_tesmur("y").exit_code, 0);
  EXPECT_EQ(pair_rows("mh_cr.dbf"), (std::vector<std::string>{"A\x1A" "B|T|1"}));
  EXPECT_EQ(read_file("cr_mh.net"), "*Vertices 2   1\n1   \"AB\"\n2   \"T\"\n*Edges\n      1         2       1");
}

TEST(ReferenceNetwork, MissingCitedReferenceTable) {
  TempDir dir;
  write_ti({{"x1", "5", "A"}});
  write_mh({{"x1", "T"}});
  write_core({{"5", "", "1"}});
  std::filesystem::remove("cr.dbf");
  // The alert names the missing table; after Ignore it contributes nothing.
  RunResult run = run_tesmur("yIY");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.err.find("cr.dbf was not found"), std::string::npos) << run.err;
  EXPECT_EQ(read_file("cr_mh.net"), "*Vertices 0   0\n*Edges");
  EXPECT_EQ(read_file("jcr_mh_a.net"), "*Vertices  1   1\n1 \"PMID = 5\"\n*Edges");
  // Abort ends the run with exit code 2, the folder as the step had it at
  // the alert: the empty pair table with its definition and index, and the
  // PMID index of core.dbf, but nothing of the networks.
  TempDir again;
  write_ti({{"x1", "5", "A"}});
  write_mh({{"x1", "T"}});
  write_core({{"5", "", "1"}});
  std::filesystem::remove("cr.dbf");
  EXPECT_EQ(run_tesmur("yA").exit_code, 2);
  EXPECT_EQ(read_table("temp.dbf"), (std::vector<std::vector<std::string>>{
                                        {"cr        ", "c", " 49", "    "},
                                        {"mh        ", "c", " 49", "    "},
                                        {"coocc     ", "n", "  8", "    "}}));
  EXPECT_TRUE(read_table("mh_cr.dbf").empty());
  for (const char* file : {"mh_cr.dbf", "index7.idx", "pmid1.idx"}) EXPECT_TRUE(std::filesystem::exists(file)) << file;
  for (const char* file : {"nr3.idx", "nr5.idx", "cr3.dbf", "mh3.dbf", "cr_mh.net", "mh_jcr.dbf", "mtrx.txt"})
    EXPECT_FALSE(std::filesystem::exists(file)) << file;
}

// A cr.dbf that lacks the reference text or the journal: the step that reads
// the field raises the alert, and after Ignore the field reads as empty; the
// rows take part all the same.
TEST(ReferenceNetwork, CitedReferenceTableLackingAField) {
  struct Case {
    const char* lacking;
    const char* cr_mh;
    const char* jcr_mh;
    std::vector<const char*> left_by_abort;  // besides the earlier steps' files
  };
  const Case cases[] = {
      {"journalcr", "*Vertices 2   1\n1   \"DOE J\"\n2   \"T\"\n*Edges\n      1         2       1",
       "*Vertices 0   0\n*Edges", {"mh_cr.dbf", "cr3.dbf", "mh3.dbf", "cr_mh.net", "mh_jcr.dbf", "index7.idx", "pmid1.idx", "nr3.idx", "nr5.idx"}},
      {"cr", "*Vertices 2   1\n1   \"\"\n2   \"T\"\n*Edges\n      1         2       1",
       "*Vertices 2   1\n1   \"NATURE\"\n2   \"T\"\n*Edges\n      1         2       1",
       {"mh_cr.dbf", "index7.idx", "pmid1.idx", "nr3.idx", "nr5.idx"}},
  };
  const char* const outputs[] = {"mh_cr.dbf", "cr3.dbf", "mh3.dbf", "cr_mh.net", "mh_jcr.dbf", "jcr3.dbf",
                                 "jcr_mh.net", "index7.idx", "pmid1.idx", "nr3.idx", "nr5.idx"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lacking);
    auto write_tables = [&c] {
      write_ti({{"x1", "5", "A"}});
      write_mh({{"x1", "T"}});
      write_core({{"5", "", "1"}});
      std::vector<FieldDef> fields{{"NR", 'C', 8, 0}};
      std::vector<std::string> row{"n1"};
      if (std::string(c.lacking) != "cr") fields.push_back({"CR", 'C', 254, 0}), row.push_back("DOE J");
      if (std::string(c.lacking) != "journalcr") fields.push_back({"JOURNALCR", 'C', 40, 0}), row.push_back("NATURE");
      write_table("cr.dbf", fields, {row});
    };
    TempDir dir;
    write_tables();
    RunResult run = run_tesmur("yIY");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.err.find("field " + text::upper(c.lacking) + " not found in cr.dbf"), std::string::npos)
        << run.err;
    EXPECT_EQ(read_file("cr_mh.net"), c.cr_mh);
    EXPECT_EQ(read_file("jcr_mh.net"), c.jcr_mh);

    // Abort leaves what the walk had written when it first read the field.
    TempDir again;
    write_tables();
    EXPECT_EQ(run_tesmur("yA").exit_code, 2);
    for (const char* file : outputs) {
      const bool left = std::find_if(c.left_by_abort.begin(), c.left_by_abort.end(), [file](const char* f) {
                          return std::string(f) == file;
                        }) != c.left_by_abort.end();
      EXPECT_EQ(std::filesystem::exists(file), left) << file;
    }
  }
}

// A pair of 100,010,000 triples: its count is too wide for the field of 8
// digits. mh_cr.dbf adds one triple at a time, so after the alert at the
// 100,000,000th the field starts again from blank; mh_jcr.dbf stores the
// count once and keeps the field blank.
TEST(ReferenceNetwork, CountsTooWideForTheirField) {
  TempDir dir;
  write_ti({{"x1", "5", "A"}});
  write_mh(std::vector<TermRow>(10000, {"x1", "T"}));
  write_core({{"5", "", "1"}}, std::vector<CitedRow>(10001, {"n1", "R", "J"}));
  RunResult run = run_tesmur("yIYIY");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.err.find("field COOCC"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("field COJJ"), std::string::npos) << run.err;
  EXPECT_EQ(pair_rows("mh_cr.dbf"), (std::vector<std::string>{"R|T|10000"}));
  EXPECT_EQ(read_file("cr_mh.net"), "*Vertices 2   1\n1   \"R\"\n2   \"T\"\n*Edges\n      1         2   10000");
  EXPECT_EQ(pair_rows("mh_jcr.dbf"), (std::vector<std::string>{"J|T|"}));
  EXPECT_EQ(read_file("jcr_mh.net"), "*Vertices 2   1\n1   \"J\"\n2   \"T\"\n*Edges\n      1         2       0");
}

// Random tables against a plain walk that looks each pair up as it goes.
TEST(ReferenceNetwork, RandomTablesAgreeWithAPlainWalk) {
  std::mt19937 random(11);
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    TempDir dir;
    std::vector<Article> articles;
    std::vector<TermRow> terms;
    std::vector<WosRecord> records;
    std::vector<CitedRow> cited;
    for (int k = 1; k <= 30; ++k) {
      articles.push_back({"x" + std::to_string(random() % 25), std::to_string(random() % 28), "A"});
      records.push_back({std::to_string(random() % 28), "", "1"});
    }
    for (int r = 0; r < 200; ++r) terms.push_back({"x" + std::to_string(random() % 25), "T" + std::to_string(random() % 9)});
    for (int r = 0; r < 300; ++r)
      cited.push_back({"n" + std::to_string(1 + random() % 30), "R" + std::to_string(random() % 40),
                       random() % 5 == 0 ? "" : "J" + std::to_string(random() % 6)});
    write_ti(articles);
    write_mh(terms);
    write_core(records, cited);
    ASSERT_EQ(run_tesmur("y").exit_code, 0);

    std::vector<std::string> pairs, journal_pairs;
    std::map<std::string, int> count, journal_count;
    for (const Article& a : articles) {
      size_t record = 0;
      while (record < records.size() && records[record].pmid != a.pmid) ++record;
      if (record == records.size()) continue;
      for (const CitedRow& c : cited) {
        if (c.nr != "n" + std::to_string(record + 1)) continue;
        for (const TermRow& t : terms) {
          if (t.nr != a.nr) continue;
          const std::string pair = c.cr + "|" + t.mh;
          if (count[pair]++ == 0) pairs.push_back(pair);
          if (c.journalcr.empty()) continue;
          const std::string journal_pair = c.journalcr + "|" + t.mh;
          if (journal_count[journal_pair]++ == 0) journal_pairs.push_back(journal_pair);
        }
      }
    }
    for (std::string& pair : pairs) pair += "|" + std::to_string(count[pair]);
    for (std::string& pair : journal_pairs) pair += "|" + std::to_string(journal_count[pair]);
    EXPECT_EQ(pair_rows("mh_cr.dbf"), pairs);
    EXPECT_EQ(pair_rows("mh_jcr.dbf"), journal_pairs);
  }
}

}  // namespace
}  // namespace tesmur::test
