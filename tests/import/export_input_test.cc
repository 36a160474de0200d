// The first steps of the import on real exports, checked against an
// independent reading in python with dbfread, and on inputs that are not
// exports at all: binary, truncated, one enormous line.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "first_steps.h"
#include "platform/text.h"
#include "support/program.h"
#include "support/python.h"
#include "support/temp_dir.h"

namespace tesmur::test {
namespace {

const std::string kChecker = TESMUR_SOURCE_DIR "/tests/import/check_first_steps.py";

// Runs the checker on the current folder; its report, and whether it passed.
bool check_folder(const std::string& export_path, std::string* report) {
  return run_python_script(kChecker, "'" + export_path + "' .", report);
}

int64_t peak_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST(SampleExports, EveryExportThroughTheCoreFieldPass) {
  const std::string data = sample_data_dir();
  if (data.empty()) GTEST_SKIP() << "the sample data folder ../shared/data is absent";
  if (!python_has("dbfread")) GTEST_SKIP() << "Debian's python3-dbfread is needed";
  int exports = 0;
  for (const auto& entry : std::filesystem::directory_iterator(data + "/wos")) {
    if (!entry.is_regular_file()) continue;
    const std::string path = entry.path().string();
    SCOPED_TRACE(entry.path().filename().string());
    TempDir dir;
    std::filesystem::copy_file(path, "data.txt");
    EXPECT_EQ(run_first_steps(UpTo::kCoreFields).alerts, 0);
    std::string report;
    EXPECT_TRUE(check_folder(path, &report)) << report;

    // As many records as the export has "PT " lines.
    const std::string text = read_file(path);
    size_t records = text.compare(0, 3, "PT ") == 0;
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
      records += text.compare(at + 1, 3, "PT ") == 0;
    EXPECT_EQ(read_table("core.dbf").size(), records);
    ++exports;
  }
  EXPECT_GT(exports, 0);
}

TEST(SampleExports, PairedExportThroughTheWholeRun) {
  // The Web of Science side of a topic and its PubMed side: the PMIDs and
  // times cited that the network builder uses come from the export.
  const std::string data = sample_data_dir();
  if (data.empty()) GTEST_SKIP() << "the sample data folder ../shared/data is absent";
  if (!python_has("dbf")) GTEST_SKIP() << "Debian's python3-dbf is needed";
  TempDir dir;
  ASSERT_EQ(make_pubmed_tables(data, data + "/pubmed/ccbaumler_colorectal_pubmed-plaintext-colorectal-set.txt"), 0);
  const std::string export_path = data + "/wos/ccbaumler_colorectal_wos-plaintext-savedrecs.txt";
  std::filesystem::copy_file(export_path, "data.txt");

  // PMID and times cited of each record, in export order.
  std::vector<std::pair<std::string, int>> records;
  {
    const std::string text = read_file(export_path);
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(at, end - at);
      if (line.compare(0, 3, "PT ") == 0) records.push_back({"", 0});
      if (!records.empty() && line.compare(0, 3, "PM ") == 0) records.back().first = line.substr(3);
      if (!records.empty() && line.compare(0, 3, "TC ") == 0) records.back().second = std::stoi(line.substr(3));
      at = end + 1;
    }
  }
  ASSERT_GT(records.size(), 100u);

  // Skip all at the alert for the reprint addresses too wide for their field.
  const RunResult run = run_tesmur("n s");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string query = read_file("string.pubmed");
  size_t with_pmid = 0;
  std::map<std::string, int> times_cited;
  for (const auto& [pmid, tc] : records) {
    if (pmid.empty()) continue;
    ++with_pmid;
    times_cited.emplace(pmid, tc);
    EXPECT_NE(query.find("\n" + pmid + "[PMID]"), std::string::npos) << pmid;
  }
  size_t terms = 0;
  for (size_t at = query.find("[PMID]"); at != std::string::npos; at = query.find("[PMID]", at + 1)) ++terms;
  EXPECT_EQ(terms, with_pmid);

  // Every article of the PubMed side carries the times cited of its record.
  size_t matched = 0;
  for (const auto& article : read_table("ti.dbf")) {
    const std::string pmid(text::trim(article[1]));
    const auto found = times_cited.find(pmid);
    EXPECT_EQ(text::number_from_text(article[3]), found == times_cited.end() ? 0 : found->second) << pmid;
    matched += found != times_cited.end();
  }
  EXPECT_GT(matched, 50u);
}

// The export of three small records used for the cut tests.
std::string three_records() {
  std::string data = "FN Clarivate Analytics Web of Science\nVR 1.0\n";
  for (int k = 1; k <= 3; ++k) {
    data += "PT J\nAU Doe, J\nTI Title " + std::to_string(k) + "\nTC " + std::to_string(10 * k) + "\nPM " +
            std::to_string(1000 + k) + "\nAB " + std::string(150, 'a') + "\nER\n\n";
  }
  return data + "EF";
}

TEST(BadInput, TruncatedExport) {
  if (!python_has("dbfread")) GTEST_SKIP() << "Debian's python3-dbfread is needed";
  const std::string whole = three_records();
  const std::string pt_line = "\nPT J\n";
  const size_t second = whole.find(pt_line) + 1;
  const size_t third = whole.find(pt_line, second) + 1;
  // Cut inside a line, right after "PT", after a whole record line, inside
  // the long abstract, at a chunk edge, and one byte short of the end.
  for (size_t cut : {size_t{1}, second + 2, second + 5, third - 100, size_t{400}, size_t{300}, whole.size() - 1}) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    TempDir dir;
    write_file("data.txt", whole.substr(0, cut));
    write_file("export.txt", whole.substr(0, cut));
    EXPECT_EQ(run_first_steps(UpTo::kCoreFields).alerts, 0);
    std::string report;
    EXPECT_TRUE(check_folder("export.txt", &report)) << report;
  }
}

// A good import, then a data.txt that cannot be read: a link to the run's own
// memory from address 0, never mapped, so that every read fails (also for
// root, whom permissions do not stop). Abort leaves the earlier import whole.
TEST(BadInput, UnreadableExportLeavesTheEarlierImport) {
  if (!std::filesystem::exists("/proc/self/mem")) GTEST_SKIP() << "a file whose reads fail needs /proc";
  TempDir dir;
  copy_demo_inputs();
  ASSERT_EQ(run_tesmur("n ").exit_code, 0);
  std::filesystem::remove("data.txt");
  std::filesystem::create_symlink("/proc/self/mem", "data.txt");
  const auto before = folder_files();

  const RunResult run = run_tesmur("n A");
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.err.find("I/O error 8 in read data.txt\ncannot read the export data.txt: "), std::string::npos)
      << run.err;
  expect_same_files(before, folder_files());
}

TEST(BadInput, BinaryFileGivesBoundedLines) {
  TempDir dir;
  std::string bytes(1 << 20, '\0');
  uint32_t seed = 12345;
  for (char& c : bytes) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 24);
  }
  write_file("data.txt", bytes);
  run_first_steps(UpTo::kCoreFields);
  const std::string copy = read_file("data2.txt");
  ASSERT_FALSE(copy.empty());
  size_t longest = 0, lines = 0;
  for (size_t at = 0; at < copy.size(); ++lines) {
    size_t end = copy.find('\n', at);
    if (end == std::string::npos) end = copy.size();
    size_t length = end - at;
    if (length > 0 && copy[end - 1] == '\r') --length;
    longest = std::max(longest, length);
    at = end + 1;
  }
  EXPECT_LE(longest, 202u);
  EXPECT_EQ(copy.find('\xFF'), std::string::npos);
  EXPECT_EQ(copy.find('\xFE'), std::string::npos);
  EXPECT_EQ(read_table("data.dbf").size(), lines);
}

TEST(BadInput, EnormousLineWithoutLineEnd) {
  // 40 MB in one line after the record line: every chunk becomes a line of
  // its own, and memory does not follow the line's length.
  TempDir dir;
  const size_t length = 40'000'000;
  {
    std::ofstream out("data.txt", std::ios::binary);
    out << "PT J\nTI ";
    const std::string block(1 << 16, 'x');
    for (size_t written = 0; written < length; written += block.size())
      out.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), length - written)));
  }
  const int64_t before = peak_kib();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(run_first_steps(UpTo::kCoreFields).alerts, 0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
#ifndef __SANITIZE_ADDRESS__  // the sanitizer keeps freed memory for a while
  EXPECT_LT(peak_kib() - before, 64 * 1024) << "KiB more at the peak";
#endif
  (void)before;
  EXPECT_LT(seconds, 60.0);
  // 400,000 full chunks and a last one of 8 bytes: the record line, then one
  // line per chunk from the second on.
  EXPECT_EQ(std::filesystem::file_size("data.dbf"), 32u + 2 * 32 + 1 + 400'001u * 214);
  const auto core = read_table("core.dbf");
  ASSERT_EQ(core.size(), 1u);
  EXPECT_EQ(text::trim_right(core[0][0]), "n1");
}

}  // namespace
}  // namespace tesmur::test
