// Every real export imported through the program, its cr.dbf checked against
// the export's lines by an independent reading (cited_references_check.py).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/program.h"
#include "support/python.h"
#include "support/temp_dir.h"

namespace tesmur::test {
namespace {

const std::string kScript = TESMUR_SOURCE_DIR "/tests/import/cited_references_check.py";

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

    std::string report;
    EXPECT_TRUE(run_python_script(kScript, "data.txt cr.dbf core.dbf", &report)) << report;
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace tesmur::test
