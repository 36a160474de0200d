// jcr_mh_a.net, through whole runs.
#include <gtest/gtest.h>

#include "network/fixtures.h"
#include "support/temp_dir.h"

namespace tesmur::test {
namespace {

// Vertices come in this order: the articles in ti order, then journals, then terms, each of the
// last two sorted by name; the 2 in the header is the number of article vertices. Per article, the
// term edges in mh row order come before its journal edges. The cited keys n1 and n2 follow the
// order of the records, so n1 belongs to PMID 1002 and n2 to PMID 1001, as the edges show.
TEST(ThreeModeNetwork, WorkedExample) {
  TempDir dir;
  const char doe[] = "DOE J, 2001, J BIOL CHEM, V276, P1";
  write_ti({{"x1", "1001", "One"}, {"x2", "1002", "Two"}});
  write_mh({{"x1", "Humans"}, {"x1", "Brain"}, {"x2", "Humans"}});
  write_core({{"1002", "", "1"}, {"1001", "", "2"}},
             {{"n1", doe, "J BIOL CHEM"}, {"n2", "ROE R, 1999, NATURE, V401, P3", "NATURE"},
              {"n2", doe, "J BIOL CHEM"}});
  // The core table exists, so y runs through to the network. There is no newline after the last
  // edge.
  RunResult run = run_tesmur("y");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(read_file("jcr_mh_a.net"),
            "*Vertices  6   2\n"
            "1 \"PMID = 1001\"\n"
            "2 \"PMID = 1002\"\n"
            "3 \"J BIOL CHEM\"\n"
            "4 \"NATURE\"\n"
            "5 \"Brain\"\n"
            "6 \"Humans\"\n"
            "*Edges\n"
            "1   6\n"
            "1   5\n"
            "2   6\n"
            "1   4\n"
            "1   3\n"
            "2   3");
}

TEST(ThreeModeNetwork, Cases) {
  struct Case {
    const char* name;
    std::vector<Article> articles;
    std::vector<TermRow> terms;
    std::vector<WosRecord> records;
    std::vector<CitedRow> cited;
    std::string expected;
  };
  // 49 characters, the length at which a longer term is cut to reach its vertex.
  const std::string t49 = std::string(49, 'T');
  const Case cases[] = {
      {"empty ti.dbf", {}, {{"x1", "T"}}, {{"1", "", "0"}}, {{"n1", "R", "J"}}, "*Vertices  0   0\n*Edges"},
      {"article without terms or record keeps its vertex",
       {{"x1", "1", "A"}, {"x2", "2", "B"}},
       {{"x1", "T"}},
       {{"1", "", "0"}},
       {{"n1", "R", "J"}},
       "*Vertices  4   2\n1 \"PMID = 1\"\n2 \"PMID = 2\"\n3 \"J\"\n4 \"T\"\n*Edges\n1   4\n1   3"},
      // Article 2's term Rat is no vertex (it meets no journal) though Rats
      // is: it gets no edge. Its PMID 12 is only the beginning of 123.
      {"a term or pmid reaches only itself",
       {{"x1", "123", "A"}, {"x2", "12", "B"}},
       {{"x1", "Rats"}, {"x2", "Rat"}, {"x2", "Rats"}},
       {{"123", "", "0"}},
       {{"n1", "R", "J"}, {"n1", "R", ""}},
       "*Vertices  4   2\n1 \"PMID = 123\"\n2 \"PMID = 12\"\n3 \"J\"\n4 \"Rats\"\n*Edges\n1   4\n2   4\n1   3"},
      {"blank pmid: empty label, no journal edge",
       {{"x1", "", "A"}},
       {{"x1", "T"}},
       {{"", "", "0"}},
       {{"n1", "R", "J"}},
       "*Vertices  1   1\n1 \"PMID = \"\n*Edges"},
      {"a long term reaches the vertex of its first 49 characters, repeats repeat",
       {{"x1", "1", "A"}},
       {{"x1", t49 + "xyz"}, {"x1", t49}},
       {{"1", "", "0"}},
       {{"n1", "R", "J"}, {"n1", "S", "J"}},
       "*Vertices  3   1\n1 \"PMID = 1\"\n2 \"J\"\n3 \"" + t49 + "\"\n*Edges\n1   3\n1   3\n1   2\n1   2"},
  };
  // Each case gets a fresh folder and its own tables.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_ti(c.articles);
    write_mh(c.terms);
    write_core(c.records, c.cited);
    ASSERT_EQ(run_tesmur("y").exit_code, 0);
    // Empty tables give only the header with zero counts and an empty *Edges section. A cited row
    // with a blank journal gives no vertex, and a term met only by an article without a journal
    // gets neither a vertex nor an edge.
    EXPECT_EQ(read_file("jcr_mh_a.net"), c.expected);
  }
}

}  // namespace
}  // namespace tesmur::test
