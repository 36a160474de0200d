// The outputs read by the programs users open them with: GNU PSPP runs the
// syntax against the matrix, igraph reads the Pajek networks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "network/fixtures.h"
#include "support/python.h"
#include "support/temp_dir.h"

namespace tesmur::test {
namespace {

bool runs(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::string capture(const std::string& command) {
  const std::string out_file =
      (std::filesystem::temp_directory_path() / ("tesmur-clients-out-" + std::to_string(getpid()))).string();
  const int status = std::system((command + " >'" + out_file + "' 2>&1").c_str());
  std::string out = read_file(out_file);
  std::filesystem::remove(out_file);
  return status == 0 ? out : "failed: " + out;
}

// A folder with every output: two articles sharing terms, records citing
// references of two journals, one label outside ASCII (Windows-1252).
void write_inputs() {
  write_ti({{"n1", "1001", "One"}, {"n2", "1002", "Two"}, {"n3", "1003", "Three"}});
  write_mh({{"n1", "Humans"}, {"n1", "Brain"}, {"n2", "Humans"}, {"n2", "Brain"}, {"n3", "Mice"}});
  write_core({{"1002", "", "4"}, {"1001", "", "6"}},
             {{"n1", "DOE J, 2001, J BIOL CHEM, V276, P1", "J BIOL CHEM"},
              {"n2", "ROE R, 1999, NATURE, V401, P3", "NATURE"},
              {"n2", "M\xc9NDEZ A, 2004, J BIOL CHEM, V279, P9", "J BIOL CHEM"}});
}

TEST(Clients, PsppReadsTheMatrixThroughTheSyntax) {
  if (!runs("pspp --version")) GTEST_SKIP() << "GNU PSPP (Debian's pspp) is needed";
  TempDir dir;
  write_inputs();
  ASSERT_EQ(run_tesmur("y").exit_code, 0);
  ASSERT_EQ(read_file("mtrx.txt"), "11\n11\n00");
  const std::string out = capture("pspp -b mtrx.sps -o pspp-out.txt");
  EXPECT_EQ(out.find("error"), std::string::npos) << out;
  EXPECT_EQ(read_file("pspp-out.txt").find("error"), std::string::npos) << read_file("pspp-out.txt");
  ASSERT_TRUE(std::filesystem::exists("mtrx.sav"));
  // Read back: one case per article, a variable per column.
  write_file("check.sps", "GET FILE='mtrx.sav'.\nLIST.\n");
  const std::string listing = capture("pspp -b check.sps -O format=csv -o check.csv") + read_file("check.csv");
  EXPECT_NE(listing.find("v1,v2\n1,1\n1,1\n0,0\n"), std::string::npos) << listing;
  // The labels are given after the save, so they label the active data, not
  // the saved file: they are read back from the syntax run itself.
  write_file("labels.sps", read_file("mtrx.sps") + "\nDISPLAY LABELS.\n");
  const std::string labels = capture("pspp -b labels.sps -O format=csv -o labels.csv") + read_file("labels.csv");
  EXPECT_NE(labels.find("v1,1,Brain"), std::string::npos) << labels;
  EXPECT_NE(labels.find("v2,2,Humans"), std::string::npos) << labels;
}

TEST(Clients, IgraphReadsTheNetworks) {
  if (!python_has("igraph")) GTEST_SKIP() << "Debian's python3-igraph is needed";
  TempDir dir;
  write_inputs();
  ASSERT_EQ(run_tesmur("y").exit_code, 0);
  struct Case {
    const char* file;
    const char* counts;  // vertices, edges, total weight
  };
  // cr_mh.net: 3 references, 2 terms, 6 pairs of 6 triples. jcr_mh.net: 2
  // journals, 2 terms, 4 pairs of 6 triples. jcr_mh_a.net: 3 articles, 2
  // journals, 2 terms (Mice meets no journal), 4 term and 3 journal edges.
  const Case cases[] = {{"cr_mh.net", "5 6 6.0"}, {"jcr_mh.net", "4 4 6.0"}, {"jcr_mh_a.net", "7 7 7"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The labels are Windows-1252 bytes; the reader wants UTF-8, so it gets a
    // transcoded copy.
    const std::string copy = std::string("utf8-") + c.file;
    const std::string script =
        std::string("import igraph; open('") + copy + "', 'w', encoding='utf-8').write(open('" + c.file +
        "', encoding='cp1252').read()); g = igraph.Graph.Read_Pajek('" + copy +
        "'); w = sum(g.es['weight']) if 'weight' in g.es.attributes() else g.ecount(); "
        "print(g.vcount(), g.ecount(), w)";
    EXPECT_EQ(capture(std::string(kPython) + " -c \"" + script + "\""), std::string(c.counts) + "\n");
  }
}

}  // namespace
}  // namespace tesmur::test
