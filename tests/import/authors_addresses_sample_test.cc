// Every real export imported by the built program, its author and address
// tables read back in python with dbfread and checked against the export.
// Exports with reprint addresses too wide for their field raise the alert:
// Skip all, answered once, must give the same tables as Ignore at every one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/program.h"
#include "support/python.h"
#include "support/temp_dir.h"

namespace tesmur::test {
namespace {

const std::string kChecker = TESMUR_SOURCE_DIR "/tests/import/check_authors_addresses.py";

bool check_folder(const std::string& export_path, std::string* report) {
  return run_python_script(kChecker, "'" + export_path + "'", report);
}

// The export as data.txt beside empty PubMed tables, so that the run goes on
// through the network steps to its normal end.
void prepare(const std::string& export_path) {
  std::filesystem::copy_file(export_path, "data.txt");
  write_table("ti.dbf", {{"NR", 'C', 8, 0}, {"PMID", 'C', 10, 0}, {"CR", 'C', 150, 0}, {"TC", 'N', 6, 0}}, {});
  write_table("mh.dbf", {{"NR", 'C', 8, 0}, {"MH", 'C', 80, 0}}, {});
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A table file's bytes without the date of its last update.
std::string table_bytes(const std::filesystem::path& file) {
  std::string bytes = read_file(file.string());
  if (file.extension() == ".dbf" && bytes.size() > 4) bytes.replace(1, 3, "   ");
  return bytes;
}

const char kTooWide[] = "value too wide for field CS of cs.dbf";
// Own reference strings longer than their field raise an alert of their own.
const char kOwnReferenceTooWide[] = "value too wide for field CR of core.dbf";

TEST(SampleExports, AuthorsAndAddressesOfEveryExport) {
  const std::string data = sample_data_dir();
  if (data.empty()) GTEST_SKIP() << "the sample data folder ../shared/data is absent";
  if (!python_has("dbfread")) GTEST_SKIP() << "Debian's python3-dbfread is needed";
  int exports = 0, with_alert = 0;
  for (const auto& entry : std::filesystem::directory_iterator(data + "/wos")) {
    if (!entry.is_regular_file()) continue;
    const std::string path = entry.path().string();
    SCOPED_TRACE(entry.path().filename().string());
    ++exports;

    // Answer N, any key, then Skip all at the first alert of each place.
    TempDir skip_all;
    prepare(path);
    const RunResult run = run_tesmur("n ss");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::string report;
    EXPECT_TRUE(check_folder(path, &report)) << report;
    const int shown = count(run.err, kTooWide);
    EXPECT_LE(shown, 1) << run.err;
    EXPECT_LE(count(run.err, kOwnReferenceTooWide), 1) << run.err;
    EXPECT_EQ(count(run.err, "error"), shown + count(run.err, kOwnReferenceTooWide)) << run.err;
    if (shown == 0) continue;

    // Ignore, confirmed, at every alert: one alert per cut reprint row, and
    // the same tables as with Skip all.
    ++with_alert;
    TempDir ignore_each;
    prepare(path);
    std::string keys = "n ";
    for (int i = 0; i < 200; ++i) keys += "iy";
    const RunResult each = run_tesmur(keys);
    ASSERT_EQ(each.exit_code, 0) << each.err;
    EXPECT_GE(count(each.err, kTooWide), 2);
    const std::string cut = "cut reprints " + std::to_string(count(each.err, kTooWide)) + "\n";
    EXPECT_NE(report.find(cut), std::string::npos) << report;
    for (const char* table : {"cs.dbf", "csau.dbf", "au.dbf", "af.dbf", "em.dbf", "core.dbf", "core.dbt"})
      EXPECT_EQ(table_bytes(skip_all.path() / table), table_bytes(table)) << table;
  }
  EXPECT_GT(exports, 0);
  EXPECT_GT(with_alert, 0) << "no export raised the alert for a reprint address too wide for its field";
}

}  // namespace
}  // namespace tesmur::test
