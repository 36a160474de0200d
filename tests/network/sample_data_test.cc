// A realistic run on the real MEDLINE samples: the PubMed tables come from an
// independent dBASE writer, the network is read back by an independent
// Pajek reader.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "network/fixtures.h"
#include "platform/text.h"
#include "support/python.h"
#include "support/temp_dir.h"

namespace tesmur::test {
namespace {

std::string capture(const std::string& command) {
  std::string out_file =
      (std::filesystem::temp_directory_path() / ("tesmur-sample-out-" + std::to_string(getpid()))).string();
  int status = std::system((command + " >'" + out_file + "'").c_str());
  std::string out = read_file(out_file);
  std::filesystem::remove(out_file);
  return status == 0 ? out : std::string();
}

TEST(SampleData, MedlineTablesThroughTheTermTableAndNetwork) {
  std::string data = sample_data_dir();
  if (data.empty()) GTEST_SKIP() << "the sample data folder ../shared/data is absent";
  if (!python_has("dbf") || !python_has("igraph"))
    GTEST_SKIP() << "Debian's python3-dbf and python3-igraph are needed";
  TempDir dir;
  ASSERT_EQ(make_pubmed_tables(data, data + "/pubmed/ccbaumler_colorectal_pubmed-plaintext-colorectal-set.txt"), 0);

  // First run: every PMID of ti.dbf is in the Web of Science query.
  ASSERT_EQ(run_tesmur("y").exit_code, 0);
  std::string query = read_file("string.wos");
  auto articles = read_table("ti.dbf");
  ASSERT_GT(articles.size(), 100u);
  for (const auto& article : articles)
    EXPECT_NE(query.find("\n" + std::string(text::trim_right(article[1]))), std::string::npos) << article[1];

  // Second run, with Web of Science records for the first ten articles.
  std::vector<WosRecord> records;
  for (size_t i = 0; i < 10; ++i)
    records.push_back({std::string(text::trim_right(articles[i][1])), "Record " + std::to_string(i), "3"});
  write_core(records);
  RunResult run = run_tesmur("y");
  ASSERT_EQ(run.exit_code, 0) << run.err;

  std::map<std::string, int> expected_freq;
  auto rows = read_table("mh_orig.dbf");
  for (const auto& row : rows) {
    std::string term;
    for (char c : row[1])
      if (c != '*' && c != '\'') term += c;
    ++expected_freq[std::string(text::trim_right(term))];
  }
  auto terms = read_table("mh1.dbf");
  ASSERT_EQ(terms.size(), expected_freq.size());
  int total = 0;
  for (const auto& term : terms) {
    std::string name(text::trim_right(term[1]));
    EXPECT_EQ(text::number_from_text(term[3]), expected_freq[name]) << name;
    total += static_cast<int>(text::number_from_text(term[3]));
  }
  EXPECT_EQ(total, static_cast<int>(rows.size()));

  // The labels are bytes of the PubMed tables (Windows-1252); the reader
  // wants UTF-8, so it gets a transcoded copy outside the working folder.
  std::string copy =
      (std::filesystem::temp_directory_path() / ("tesmur-sample-mtrx-" + std::to_string(getpid()) + ".net")).string();
  std::string counts = capture(std::string(kPython) +
                               " -c 'import igraph; open(\"" + copy +
                               "\", \"w\", encoding=\"utf-8\").write(open(\"mtrx.net\", encoding=\"cp1252\").read()); "
                               "g = igraph.Graph.Read_Pajek(\"" + copy +
                               "\"); t = g.vs[\"type\"]; print(g.vcount(), g.ecount(), t.count(False), t.count(True))'");
  std::filesystem::remove(copy);
  EXPECT_EQ(counts, std::to_string(articles.size() + terms.size()) + " " + std::to_string(rows.size()) + " " +
                        std::to_string(articles.size()) + " " + std::to_string(terms.size()) + "\n");
}

}  // namespace
}  // namespace tesmur::test
