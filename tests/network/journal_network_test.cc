// jcr_mh.net with mh_jcr.dbf, jcr3.dbf and mh3.dbf, through whole runs.
#include <gtest/gtest.h>

#include "network/fixtures.h"
#include "platform/text.h"
#include "support/temp_dir.h"

namespace tesmur::test {
namespace {

// Record n1 (pmid 1001, article a1, with Humans and Mice) cites ALPHA J, BETA J and one reference
// with no journal. Record n2 (pmid 1002, article a2, with Humans) cites ALPHA J once.
TEST(JournalNetwork, WorkedExample) {
  TempDir dir;
  write_ti({{"a1", "1001", "One"}, {"a2", "1002", "Two"}});
  write_mh({{"a1", "Humans"}, {"a1", "Mice"}, {"a2", "Humans"}});
  write_core({{"1001", "", "1"}, {"1002", "", "1"}},
             {{"n1", "R1", "ALPHA J"}, {"n1", "R2", "BETA J"}, {"n1", "R3", ""}, {"n2", "R4", "ALPHA J"}});
  RunResult run = run_tesmur("y");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Journals take vertices 1 and 2 and terms take 3 and 4; the header's second number counts the
  // journals. Edge 1–3 weighs 2 because ALPHA J meets Humans in both articles, while R3 adds
  // nothing.
  EXPECT_EQ(read_file("jcr_mh.net"),
            "*Vertices 4   2\n"
            "1   \"ALPHA J\"\n"
            "2   \"BETA J\"\n"
            "3   \"Humans\"\n"
            "4   \"Mice\"\n"
            "*Edges\n"
            "      1         3       2\n"
            "      1         4       1\n"
            "      2         3       1\n"
            "      2         4       1");
  EXPECT_EQ(pair_rows("mh_jcr.dbf"),
            (std::vector<std::string>{"ALPHA J|Humans|2", "ALPHA J|Mice|1", "BETA J|Humans|1", "BETA J|Mice|1"}));
  // jcr3.dbf keeps the first pair row of each journal and mh3.dbf the first row of each term,
  // counts included.
  EXPECT_EQ(pair_rows("jcr3.dbf"), (std::vector<std::string>{"ALPHA J|Humans|2", "BETA J|Humans|1"}));
  EXPECT_EQ(pair_rows("mh3.dbf"), (std::vector<std::string>{"ALPHA J|Humans|2", "ALPHA J|Mice|1"}));
  // The structure table holds the pair table's definition.
  auto fields = read_table("temp.dbf");
  ASSERT_EQ(fields.size(), 3u);
  // Each row of temp.dbf is a field's name, type, width and decimals; the first field is a
  // character field.
  EXPECT_EQ(text::trim_right(fields[0][1]), "c");
  // The count is 8 wide, so with the two 49-character fields a record is 107 bytes, deletion flag
  // included. The packed size below is 32 header bytes, three 32-byte descriptors, one terminator
  // byte and four such records.
  EXPECT_EQ(text::trim(fields[2][2]), "8");
  // The merged table is packed: its file holds the four rows and no more.
  EXPECT_EQ(read_file("mh_jcr.dbf").size(), 32u * 4 + 1 + 4 * 107);
}

TEST(JournalNetwork, JournalsAndTerms) {
  struct Case {
    const char* name;
    std::vector<TermRow> terms;
    std::vector<CitedRow> cited;
    std::vector<std::string> pairs;
  };
  // Forty-nine characters, the width the pair table gives a term.
  const std::string long_term = std::string(49, 'T');
  const Case cases[] = {
      {"blank and control-character journals are skipped", {{"a1", "T"}},
       {{"n1", "R", ""}, {"n1", "R", "\x01J"}, {"n1", "R", "J"}}, {"J|T|1"}},
      {"leading blanks make a journal of its own", {{"a1", "T"}}, {{"n1", "R", "  J"}, {"n1", "R", "J"}},
       {"  J|T|1", "J|T|1"}},
      {"letter case makes two journals", {{"a1", "T"}}, {{"n1", "R", "Nature"}, {"n1", "R", "NATURE"}},
       {"Nature|T|1", "NATURE|T|1"}},
      {"the same journal twice counts twice per term", {{"a1", "T"}, {"a1", "U"}},
       {{"n1", "R1", "J"}, {"n1", "R2", "J"}}, {"J|T|2", "J|U|2"}},
      {"terms agreeing in 49 characters are one", {{"a1", long_term + "a"}, {"a1", long_term + "b"}},
       {{"n1", "R", "J"}}, {"J|" + long_term + "|2"}},
      {"blank term", {{"a1", "'*"}}, {{"n1", "R", "J"}}, {"J||1"}},
      {"no triple", {{"a1", "T"}}, {{"n1", "R", " "}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_ti({{"a1", "7", "A"}});
    write_mh(c.terms);
    write_core({{"7", "", "1"}}, c.cited);
    ASSERT_EQ(run_tesmur("y").exit_code, 0);
    EXPECT_EQ(pair_rows("mh_jcr.dbf"), c.pairs);
    // With no pair at all, the network and both vertex tables are empty too.
    if (c.pairs.empty()) {
      EXPECT_EQ(read_file("jcr_mh.net"), "*Vertices 0   0\n*Edges");
      EXPECT_TRUE(read_table("jcr3.dbf").empty());
      EXPECT_TRUE(read_table("mh3.dbf").empty());
    }
  }
}

// Each pair keeps the place where it first appears. a1 gives J2|Mice. a2 walks its references J1
// then J2, each with Rats then Mice, and adds J1|Rats, J1|Mice and J2|Rats. a3 raises J2|Mice to
// 3. The edges follow that order, while the vertices are sorted.
TEST(JournalNetwork, PairKeepsItsFirstPlaceAcrossArticles) {
  TempDir dir;
  write_ti({{"a1", "1", "A"}, {"a2", "2", "B"}, {"a3", "3", "C"}});
  write_mh({{"a1", "Mice"}, {"a2", "Rats"}, {"a3", "Mice"}, {"a2", "Mice"}});
  write_core({{"1", "", "0"}, {"2", "", "0"}, {"3", "", "0"}},
             {{"n1", "R", "J2"}, {"n2", "R", "J1"}, {"n3", "R", "J2"}, {"n2", "R", "J2"}});
  ASSERT_EQ(run_tesmur("y").exit_code, 0);
  EXPECT_EQ(pair_rows("mh_jcr.dbf"),
            (std::vector<std::string>{"J2|Mice|3", "J1|Rats|1", "J1|Mice|1", "J2|Rats|1"}));
  EXPECT_EQ(read_file("jcr_mh.net"),
            "*Vertices 4   2\n1   \"J1\"\n2   \"J2\"\n3   \"Mice\"\n4   \"Rats\"\n*Edges\n"
            "      2         3       3\n      1         4       1\n      1         3       1\n      2         4       1");
}

}  // namespace
}  // namespace tesmur::test
