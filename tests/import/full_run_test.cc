// Whole runs answered N on the paired real samples: a Web of Science export
// and the MEDLINE file of the same articles, turned into the PubMed tables by
// the sample tool. Every output is read back by independent readers: the
// tables by dbfread, the networks by igraph, the SPSS syntax by PSPP.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "import/category_list.h"
#include "platform/text.h"
#include "support/program.h"
#include "support/python.h"
#include "support/temp_dir.h"

namespace tesmur::test {
namespace {

struct PairedSet {
  const char* wos;
  const char* medline;
};

const PairedSet kSets[] = {
    {"wos/arthur-82_gut-microbiome_savedrecs.txt", "pubmed/arthur-82_gut-microbiome_pubmed-gastrointe-set.txt"},
    {"wos/ccbaumler_colorectal_wos-plaintext-savedrecs.txt",
     "pubmed/ccbaumler_colorectal_pubmed-plaintext-colorectal-set.txt"},
};

const char* const kTables[] = {"core.dbf", "au.dbf",      "af.dbf",   "em.dbf",   "cs.dbf",  "csau.dbf",
                               "cr.dbf",   "de.dbf",      "id.dbf",   "wc.dbf",   "wc10.dbf", "mh_orig.dbf",
                               "mh.dbf",   "ti.dbf",      "mh1.dbf",  "mh1a.dbf", "mh_cr.dbf", "mh_jcr.dbf",
                               "cr3.dbf",  "jcr3.dbf",    "mh3.dbf"};
const char* const kNetworks[] = {"mtrx.net", "cr_mh.net", "jcr_mh.net", "jcr_mh_a.net"};
const char* const kTextFiles[] = {"core.dbt",  "abstract.txt",  "batch.txt", "wc10.vec", "string.wos",
                                  "string.pubmed", "mtrx.txt", "mtrx.sps",  "mh.txt"};

bool have_tool(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::string outside(const std::string& what) {
  return (std::filesystem::temp_directory_path() / ("tesmur-full-" + std::to_string(getpid()) + "-" + what)).string();
}

// Standard output of a command; empty when it fails.
std::string capture(const std::string& command) {
  const std::string out_file = outside("out");
  int status = std::system((command + " >'" + out_file + "' 2>&1").c_str());
  std::string out = read_file(out_file);
  std::filesystem::remove(out_file);
  EXPECT_EQ(status, 0) << command << "\n" << out;
  return status == 0 ? out : std::string();
}

std::string run_python(const std::string& script, const std::string& args) {
  const std::string file = outside("check.py");
  write_file(file, script);
  std::string out = capture(std::string(kPython) + " '" + file + "' " + args);
  std::filesystem::remove(file);
  return out;
}

std::vector<std::string> split(const std::string& s, const std::string& separator) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (size_t at = s.find(separator); at != std::string::npos; at = s.find(separator, from)) {
    parts.push_back(s.substr(from, at - from));
    from = at + separator.size();
  }
  parts.push_back(s.substr(from));
  return parts;
}

// Lines of the export that begin with a tag.
int tagged_lines(const std::string& export_text, const std::string& tag) {
  int n = 0;
  for (const std::string& line : split(export_text, "\n"))
    if (line.rfind(tag, 0) == 0) ++n;
  return n;
}

// Every table read whole by dbfread (memo files included): "name rows".
const char kReadTables[] = R"(
import sys
from dbfread import DBF
for name in sys.argv[1:]:
    table = DBF(name, encoding='latin-1', load=True)
    print(name, len(table.records) + len(table.deleted))
)";

// Every network read by igraph from a UTF-8 copy (labels that are not
// UTF-8 are taken as Windows-1252): "name vertices edges", beside the
// counts its own header and edge lines give.
const char kReadNetworks[] = R"(
import sys, igraph
copy = sys.argv[1]
for name in sys.argv[2:]:
    raw = open(name, 'rb').read()
    try:
        text = raw.decode('utf-8')
    except UnicodeDecodeError:
        text = raw.decode('cp1252', errors='replace')
    open(copy, 'w', encoding='utf-8').write(text)
    g = igraph.Graph.Read_Pajek(copy)
    lines = text.split('\n')
    header = int(lines[0].split()[1])
    edges = len(lines) - 1 - lines.index('*Edges')
    print(name, g.vcount(), g.ecount(), header, edges)
)";

void check_set(const std::string& data, const PairedSet& set) {
  SCOPED_TRACE(set.wos);
  TempDir dir;
  const std::string export_text = read_file(data + "/" + set.wos);
  write_file("data.txt", export_text);
  const std::string tool = std::filesystem::path(data).parent_path().string() + "/tools/mkpubmed.py";
  ASSERT_TRUE(have_tool(std::string(kPython) + " '" + tool + "' '" + data + "/" + set.medline + "' --out ."));

  RunResult run = run_tesmur("n " + std::string(20, 's'));  // Skip all at each alert place
  ASSERT_EQ(run.exit_code, 0) << run.err;

  for (const char* file : kTables) EXPECT_TRUE(std::filesystem::exists(file)) << file;
  for (const char* file : kNetworks) EXPECT_TRUE(std::filesystem::exists(file)) << file;
  for (const char* file : kTextFiles) EXPECT_TRUE(std::filesystem::exists(file)) << file;

  // Tables: dbfread reads each whole and finds as many rows as the engine.
  std::string args;
  for (const char* table : kTables) args += std::string(" ") + table;
  std::istringstream tables(run_python(kReadTables, args));
  for (const char* table : kTables) {
    std::string name;
    size_t rows = 0;
    tables >> name >> rows;
    EXPECT_EQ(name, table);
    EXPECT_EQ(rows, read_table(table).size()) << table;
  }

  const auto core = read_table("core.dbf");
  const int records = tagged_lines(export_text, "PT ");
  ASSERT_GT(records, 0);
  EXPECT_EQ(core.size(), static_cast<size_t>(records));

  // Networks: igraph agrees with the header and the edge lines.
  args = " '" + outside("copy.net") + "'";
  for (const char* net : kNetworks) args += std::string(" ") + net;
  std::istringstream networks(run_python(kReadNetworks, args));
  for (const char* net : kNetworks) {
    std::string name;
    long vertices = -1, edges = -1, header = -2, edge_lines = -2;
    networks >> name >> vertices >> edges >> header >> edge_lines;
    EXPECT_EQ(name, net);
    EXPECT_EQ(vertices, header) << net;
    EXPECT_EQ(edges, edge_lines) << net;
  }
  std::filesystem::remove(outside("copy.net"));

  // The SPSS syntax reads the matrix and saves it.
  const std::string errors = outside("pspp-errors");
  std::string pspp = capture("pspp -b -e '" + errors + "' -o '" + outside("pspp.txt") + "' mtrx.sps");
  std::string pspp_errors = read_file(errors);
  std::filesystem::remove(errors);
  std::filesystem::remove(outside("pspp.txt"));
  EXPECT_EQ(pspp_errors.find("error"), std::string::npos) << pspp_errors;
  EXPECT_TRUE(std::filesystem::exists("mtrx.sav"));

  // The vector: 224 values, one per listed category, summing to the rows of
  // wc.dbf whose category (any letter case) is a listed name or the
  // beginning of one.
  const std::vector<std::string> vec = split(read_file("wc10.vec"), "\n");
  ASSERT_EQ(vec.size(), 227u);  // empty first line, header, 224 values, empty last
  EXPECT_EQ(vec[0], "");
  EXPECT_EQ(vec[1], "*Vertices 224");
  EXPECT_EQ(vec[226], "");
  long sum = 0;
  for (size_t k = 2; k < 226; ++k) sum += std::stol(vec[k]);
  long listed = 0;
  const auto categories = read_table("wc.dbf");
  for (const auto& row : categories) {
    const std::string wanted = text::upper(text::trim_right(row[1]));
    for (std::string_view name : import::kCategories) {
      if (name.substr(0, std::min(name.size(), wanted.size())) == wanted && wanted.size() <= name.size()) {
        ++listed;
        break;
      }
    }
  }
  EXPECT_GT(listed, 0);
  EXPECT_EQ(sum, listed);

  // batch.txt: one line per record after its leading empty line.
  const std::vector<std::string> batch = split(read_file("batch.txt"), "\n");
  ASSERT_EQ(batch.size(), static_cast<size_t>(records) + 1);
  EXPECT_EQ(batch[0], "");
  for (int k = 1; k <= records; ++k) {
    const std::string& line = batch[static_cast<size_t>(k)];
    EXPECT_EQ(std::count(line.begin(), line.end(), '|'), 6) << line;
    EXPECT_TRUE(line.ends_with("|n" + std::to_string(k) + "|")) << line;
  }

  // abstract.txt: one line per record with an abstract, CR LF between them.
  const int abstracts = tagged_lines(export_text, "AB ");
  ASSERT_GT(abstracts, 0);
  const std::vector<std::string> lines = split(read_file("abstract.txt"), "\r\n");
  ASSERT_EQ(lines.size(), static_cast<size_t>(abstracts));
  for (const std::string& line : lines) {
    ASSERT_GT(line.size(), 10u);
    EXPECT_EQ(line[0], 'n');
    EXPECT_EQ(line.substr(8, 2), "| ");
    EXPECT_EQ(line.find('\n'), std::string::npos);
  }
}

// Needs every pass of the import and every network step; enabled once they
// are all in.
TEST(FullRun, PairedSamplesEveryOutput) {
  const std::string data = sample_data_dir();
  if (data.empty()) GTEST_SKIP() << "the sample data folder ../shared/data is absent";
  if (!python_has("dbfread") || !python_has("igraph"))
    GTEST_SKIP() << "Debian's python3-dbfread and python3-igraph are needed";
  if (!have_tool("pspp --version")) GTEST_SKIP() << "pspp is needed";
  for (const PairedSet& set : kSets) check_set(data, set);
}

}  // namespace
}  // namespace tesmur::test
