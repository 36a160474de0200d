// The record walk reads the line table in blocks straight from its file:
// over several blocks it must give the rows and keys that the engine's own
// row-by-row walk gives, and leave the area where that walk would.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "import/record_walk.h"
#include "line_table_fixture.h"
#include "step_fixture.h"
#include "support/temp_dir.h"

namespace tesmur::test {
namespace {

using import::RecordWalk;
using import::StartTest;
using Seen = std::vector<std::tuple<std::string, std::string, std::string>>;

// Records of 25 lines, enough of them for the table to span several blocks
// of rows; a header before the first record.
int write_records(int records) {
  std::vector<std::string> lines = {"FN Clarivate", "VR 1.0"};
  for (int r = 1; r <= records; ++r) {
    lines.push_back("PT J");
    lines.push_back("AU Author " + std::to_string(r));
    lines.push_back("   Second, A");
    for (int k = 0; k < 22; ++k) lines.push_back("CR REF " + std::to_string(r) + " " + std::to_string(k));
  }
  lines.push_back("EF");
  write_line_table(lines);
  write_core_keys(records);
  return static_cast<int>(lines.size());
}

Seen walk_all(WorkArea& lines, WorkArea& core, StartTest start) {
  Seen seen;
  RecordWalk walk(lines, &core);
  if (!walk.begin(start)) return seen;
  for (; !walk.at_end(); walk.next_row())
    seen.emplace_back(std::string(walk.tag()), std::string(walk.value()), walk.key());
  return seen;
}

TEST(RecordWalk, BlocksGiveTheRowsOfTheEnginesWalk) {
  TempDir dir;
  const int rows = write_records(2000);  // 50,000 rows of 214 bytes: three blocks
  for (StartTest start : {StartTest::kTagIsPT, StartTest::kTagContainsPT}) {
    StepRun run;
    WorkArea& lines = run.rt.db.select(1);
    lines.open("data.dbf");
    WorkArea& core = run.rt.db.select(2);
    core.open("core.dbf");
    const Seen blocks = walk_all(lines, core, start);
    EXPECT_TRUE(lines.eof());
    // A filter that hides nothing makes the walk go through the engine.
    lines.set_filter([](const WorkArea&) { return true; });
    const Seen engine = walk_all(lines, core, start);
    EXPECT_TRUE(lines.eof());
    ASSERT_EQ(blocks.size(), static_cast<size_t>(rows - 3));  // from the row after the first "PT "
    EXPECT_EQ(blocks, engine);
    EXPECT_EQ(std::get<2>(blocks.back()), "n2000");
    EXPECT_EQ(run.counting.count, 0);
  }
}

TEST(RecordWalk, LeftMidwayTheAreaStandsOnItsRow) {
  TempDir dir;
  write_records(2000);
  StepRun run;
  WorkArea& lines = run.rt.db.select(1);
  lines.open("data.dbf");
  WorkArea& core = run.rt.db.select(2);
  core.open("core.dbf");
  {
    RecordWalk walk(lines, &core);
    ASSERT_TRUE(walk.begin(StartTest::kTagIsPT));
    for (int i = 0; i < 30000; ++i) walk.next_row();
    EXPECT_EQ(walk.key(), "n1201");
  }
  EXPECT_EQ(lines.recno(), 30004);
  EXPECT_EQ(lines.get(lines.field_index("fieldn")), "AU ");  // the row after n1201's "PT "
}

TEST(RecordWalk, WithoutTheLineTableTheAlertComesAsBefore) {
  TempDir dir;
  StepRun run;
  WorkArea& lines = run.rt.db.select(1);
  lines.open("data.dbf");
  RecordWalk walk(lines);
  EXPECT_FALSE(walk.begin(StartTest::kTagIsPT));
  EXPECT_TRUE(walk.at_end());
  EXPECT_EQ(run.counting.count, 1);
}

}  // namespace
}  // namespace tesmur::test
