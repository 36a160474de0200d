// One run per working folder: a run started while another works in the same
// folder stops at once and touches nothing, and the first run ends as if it
// had been alone.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>

#include "support/program.h"
#include "support/temp_dir.h"

namespace tesmur::test {
namespace {

// A folder's files with the date of last update in each table's header
// blanked, so that two runs either side of midnight still compare equal.
std::map<std::string, std::string> files_but_table_dates() {
  auto files = folder_files();
  for (auto& [name, bytes] : files) {
    if (name.size() > 4 && name.ends_with(".dbf") && bytes.size() >= 4) bytes.replace(1, 3, 3, '\0');
  }
  return files;
}

TEST(FolderLock, SecondRunStopsAndTheFirstEndsAsAlone) {
  TempDir dir;
  copy_demo_inputs();
  const auto inputs = folder_files();

  // The lock is taken before anything is shown, so the first run holds it
  // once its question is on the output.
  StartedRun first;
  ASSERT_TRUE(first.wait_for_output("(Y/N)", std::chrono::seconds(60))) << "the first run never asked its question";
  const RunResult second = run_tesmur("n ");
  EXPECT_EQ(second.exit_code, 2);
  EXPECT_EQ(second.err, "tesmur: another run is working in this folder; this one stops and changes nothing.\n");
  EXPECT_EQ(second.out, "");
  expect_same_files(inputs, folder_files());

  const RunResult together = first.finish("n ");
  const auto together_files = files_but_table_dates();

  // The same run alone, in the same folder: some outputs name the folder.
  for (const auto& entry : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(entry.path());
  copy_demo_inputs();
  const RunResult alone = run_tesmur("n ");
  ASSERT_EQ(alone.exit_code, 0) << alone.err;
  EXPECT_EQ(together.exit_code, alone.exit_code);
  EXPECT_EQ(together.out, alone.out);
  EXPECT_EQ(together.err, alone.err);
  expect_same_files(files_but_table_dates(), together_files);
}

}  // namespace
}  // namespace tesmur::test
