// Every real export imported through the program, its cr.dbf checked against
// the export's lines by an independent reading (cited_references_check.py).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/program.h"
#include "support/temp_dir.h"

namespace tesmur::test {
namespace {

const char kPython[] = "/usr/bin/python3";
const std::string kScript = TESMUR_SOURCE_DIR "/tests/import/cited_references_check.py";

bool python_has(const std::string& module) {
  const std::string command = std::string(kPython) + " -c 'import " + module + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

TEST(CitedReferencesSampleData, EveryExportImported) {
  const std::string data = sample_data_dir();
  if (data.empty()) GTEST_SKIP() << "the sample data folder ../shared/data is absent";
  const std::filesystem::path exports = std::filesystem::path(data) / "wos";
  if (!std::filesystem::is_directory(exports)) GTEST_SKIP() << "the sample data folder has no wos exports";
  if (!python_has("dbfread")) GTEST_SKIP() << "python3-dbfread is not installed";

  int checked = 0;
  for (const auto& entry : std::filesystem::directory_iterator(exports)) {
    if (!entry.is_regular_file()) continue;
    SCOPED_TRACE(entry.path().filename().string());
    TempDir dir;
    std::filesystem::copy_file(entry.path(), "data.txt");
    // Skip all at every alert: some exports have reprint addresses and own
    // reference strings too wide for their fields, and without PubMed tables
    // the network steps find no mh.dbf. None of these touches cr.dbf.
    const RunResult run = run_tesmur("n " + std::string(40, 's'));
    EXPECT_EQ(run.err.find("cr.dbf"), std::string::npos) << run.err;
    ASSERT_TRUE(std::filesystem::exists("cr.dbf"));

    const std::string report = (std::filesystem::temp_directory_path() /
                                ("tesmur-cr-check-" + std::to_string(getpid()))).string();
    const std::string command =
        std::string(kPython) + " '" + kScript + "' data.txt cr.dbf core.dbf >'" + report + "' 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_EQ(status, 0) << read_file(report);
    std::filesystem::remove(report);
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace tesmur::test
