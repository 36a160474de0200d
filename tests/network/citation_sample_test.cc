// A realistic run over a real Web of Science export and the MEDLINE file of
// the same articles: core.dbf and cr.dbf are made here from the export's PM,
// TC and CR lines, the PubMed tables by an independent dBASE writer. The
// outputs are checked against each other and against counts made here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "network/fixtures.h"
#include "platform/alert.h"
#include "platform/console.h"
#include "platform/runtime.h"
#include "platform/text.h"
#include "support/python.h"
#include "support/temp_dir.h"

namespace tesmur::test {
namespace {

struct Citing {
  std::string pmid, tc;
  std::vector<std::string> references;
};

// The records of a plain-text export: tag lines, continuation lines under
// them, ER at each record's end.
std::vector<Citing> read_export(const std::string& path) {
  std::istringstream in(read_file(path));
  std::vector<Citing> records(1);
  std::string line, tag;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() >= 2 && line.compare(0, 2, "ER") == 0) {
      records.emplace_back();
      continue;
    }
    if (line.size() < 3) continue;
    if (line.compare(0, 3, "   ") != 0) tag = line.substr(0, 2);
    const std::string value = line.substr(3);
    if (tag == "PM") records.back().pmid = value;
    if (tag == "TC") records.back().tc = value;
    if (tag == "CR") records.back().references.push_back(value);
  }
  records.pop_back();
  return records;
}

// The journal of a reference: its third comma element (author, year,
// journal, volume, page), or blank.
std::string journal_of(const std::string& reference) {
  std::vector<std::string> parts;
  std::stringstream in(reference);
  for (std::string part; std::getline(in, part, ',');) parts.push_back(std::string(text::trim(part)));
  return parts.size() >= 3 ? parts[2].substr(0, 40) : std::string();
}

void write_wos_tables(const std::vector<Citing>& records) {
  std::vector<WosRecord> core;
  std::vector<CitedRow> cited;
  for (size_t i = 0; i < records.size(); ++i) {
    core.push_back({records[i].pmid, "Record " + std::to_string(i + 1), records[i].tc});
    for (const std::string& r : records[i].references)
      cited.push_back({"n" + std::to_string(i + 1), r.substr(0, 90), journal_of(r)});
  }
  write_core(core, cited);
}

std::string trimmed(std::string_view s) { return std::string(text::trim_right(s)); }

struct Network {
  int64_t vertices = 0;
  std::vector<std::vector<int64_t>> edges;  // the numbers of each edge line
};

Network read_network(const std::string& file) {
  Network net;
  std::istringstream in(read_file(file));
  std::string line;
  std::getline(in, line);
  net.vertices = std::atoll(line.c_str() + line.find_first_of("0123456789"));
  while (std::getline(in, line) && line != "*Edges") {
  }
  while (std::getline(in, line)) {
    std::istringstream numbers(line);
    std::vector<int64_t> edge;
    for (int64_t n; numbers >> n;) edge.push_back(n);
    net.edges.push_back(edge);
  }
  return net;
}

TEST(CitationSample, RealExportAndMedlineFileAgree) {
  const std::string data = sample_data_dir();
  if (data.empty()) GTEST_SKIP() << "the sample data folder ../shared/data is absent";
  if (!python_has("dbf")) GTEST_SKIP() << "Debian's python3-dbf is needed";
  TempDir dir;
  ASSERT_EQ(make_pubmed_tables(data, data + "/pubmed/ccbaumler_colorectal_pubmed-plaintext-colorectal-set.txt"), 0);
  const std::vector<Citing> records = read_export(data + "/wos/ccbaumler_colorectal_wos-plaintext-savedrecs.txt");
  ASSERT_GT(records.size(), 100u);
  write_wos_tables(records);
  RunResult run = run_tesmur("y");
  ASSERT_EQ(run.exit_code, 0) << run.err;

  // Triples counted from the tables: per article, the references of the
  // first record with its PMID times the article's term rows.
  const auto articles = read_table("ti.dbf");  // nr, pmid, ...
  std::map<std::string, int64_t> term_rows;
  for (const auto& row : read_table("mh.dbf")) ++term_rows[trimmed(row[0])];
  std::map<std::string, const Citing*> record_of;
  for (const Citing& r : records)
    if (!r.pmid.empty()) record_of.emplace(r.pmid, &r);
  int64_t triples = 0, journal_triples = 0, term_edges = 0, matched = 0;
  for (const auto& article : articles) {
    const int64_t terms = term_rows[trimmed(article[0])];
    auto record = record_of.find(trimmed(article[1]));
    if (record == record_of.end()) continue;
    ++matched;
    for (const std::string& r : record->second->references) {
      triples += terms;
      if (!journal_of(r).empty()) journal_triples += terms;
    }
  }
  EXPECT_GT(matched, 50);
  EXPECT_GT(triples, 1000);

  int64_t coocc = 0, cojj = 0;
  for (const auto& row : read_table("mh_cr.dbf")) coocc += std::atoll(row[2].c_str());
  for (const auto& row : read_table("mh_jcr.dbf")) cojj += std::atoll(row[2].c_str());
  EXPECT_EQ(coocc, triples);
  EXPECT_EQ(cojj, journal_triples);

  // Every edge joins vertices that exist; the weights add up to the triples.
  for (const char* file : {"cr_mh.net", "jcr_mh.net", "jcr_mh_a.net"}) {
    SCOPED_TRACE(file);
    const Network net = read_network(file);
    int64_t weight = 0;
    for (const auto& edge : net.edges) {
      ASSERT_GE(edge.size(), 2u);
      EXPECT_GE(edge[0], 1);
      EXPECT_LE(edge[1], net.vertices);
      EXPECT_LT(edge[0], edge[1]);
      weight += edge.size() > 2 ? edge[2] : 1;
    }
    if (std::string(file) == "cr_mh.net") {
      EXPECT_EQ(weight, triples);
    } else if (std::string(file) == "jcr_mh.net") {
      EXPECT_EQ(weight, journal_triples);
    }
  }
  const auto journals = read_table("jcr3.dbf"), terms = read_table("mh3.dbf");
  EXPECT_EQ(read_network("jcr_mh.net").vertices, static_cast<int64_t>(journals.size() + terms.size()));
  EXPECT_EQ(read_network("jcr_mh_a.net").vertices,
            static_cast<int64_t>(articles.size() + journals.size() + terms.size()));
  for (const auto& edge : read_network("jcr_mh_a.net").edges) {
    EXPECT_LE(edge[0], static_cast<int64_t>(articles.size()));
    if (edge[1] > static_cast<int64_t>(articles.size() + journals.size())) ++term_edges;
  }
  EXPECT_GT(term_edges, 0);

  // The matrix: a row per article, a column per term in more than one row.
  size_t columns = 0;
  for (const auto& term : read_table("mh1.dbf"))
    if (std::atoll(term[3].c_str()) > 1) ++columns;
  std::istringstream matrix(read_file("mtrx.txt"));
  size_t rows = 0;
  for (std::string line; std::getline(matrix, line); ++rows) EXPECT_EQ(line.size(), columns);
  EXPECT_EQ(rows, articles.size());

  // The times-cited sums: each term's tc from the records through the articles.
  std::map<std::string, int64_t> expected_tc;
  std::map<std::string, std::vector<std::string>> terms_of;
  for (const auto& row : read_table("mh.dbf")) terms_of[trimmed(row[0])].push_back(trimmed(row[1]));
  std::map<std::string, std::string> article_of;
  for (const auto& article : articles)
    if (!trimmed(article[1]).empty()) article_of.emplace(trimmed(article[1]), trimmed(article[0]));
  for (const Citing& r : records) {
    auto article = article_of.find(r.pmid);
    if (r.pmid.empty() || article == article_of.end()) continue;
    for (const std::string& term : terms_of[article->second]) expected_tc[term] += std::atoll(r.tc.c_str());
  }
  for (const auto& term : read_table("mh1.dbf"))
    EXPECT_EQ(std::atoll(term[4].c_str()), expected_tc[trimmed(term[1])]) << term[1];
}

}  // namespace
}  // namespace tesmur::test
