// The import's dialogue: its explanation and pause, the retry question while
// data.txt is missing, and the processing notices.
#include "import/yoq.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/runtime.h"
#include "support/program.h"
#include "support/screen.h"
#include "support/temp_dir.h"

namespace tesmur::test {
namespace {

struct Session {
  explicit Session(std::string keys) : keys(std::move(keys)), console(this->keys, &display), rt(console, alert) {
    this->keys.attach(console);
  }
  ScriptedKeys keys;
  RecordingDisplay display;
  Console console;
  CountingAlert alert;
  Runtime rt;
};

TEST(ImportFrame, ExplanationAndPause) {
  TempDir dir;
  Session s(" n");
  import::yoq(s.rt);
  ASSERT_GE(s.keys.screens.size(), 1u);
  const Screen& pause = s.keys.screens[0];
  EXPECT_EQ(pause.at(2, 0, 66), "The data are from YOQ's Web-of-Science in the format \"Plain text\".");
  EXPECT_EQ(pause.at(3, 0, 67), "The program assumes a file with input and with the name \"data.txt\".");
  EXPECT_EQ(pause.at(5, 0, 66), "Note that the default name for the saved file is \"savedrecs.txt\". ");
  EXPECT_EQ(pause.at(6, 0, 56), "This is too long a filename for this program to handle. ");
  EXPECT_EQ(pause.at(7, 0, 34), "Rename it into \"data.txt\", please.");
  EXPECT_EQ(pause.at(9, 0, 76), "The output is the organization of this information in files which allow for ");
  EXPECT_EQ(pause.at(10, 0, 73), "relational database management (e.g., MS Access) or separate analysis as ");
  EXPECT_EQ(pause.at(11, 0, 50), "spreadsheets. These files are in the dBASE-format.");
  EXPECT_EQ(pause.at(13, 0, 67), "The program uses a lot of diskspace which is given free thereafter.");
  EXPECT_EQ(pause.at(14, 0, 73), "Without sufficient diskspace an error is generated and the routine stops.");
  for (int row : {0, 1, 4, 8, 12, 15}) EXPECT_EQ(pause.rows[row], std::string(80, ' ')) << row;
  EXPECT_EQ(pause.at(16, 0, 10), "Any key > ");
  EXPECT_EQ(pause.cursor_row, 16);
  EXPECT_EQ(pause.cursor_col, 9);
}

TEST(ImportFrame, RetryKeepsTheLastAnswerAndNReturns) {
  TempDir dir;
  Session s(" yxn");
  import::yoq(s.rt);
  ASSERT_EQ(s.keys.screens.size(), 4u);  // pause, then three questions
  const char presets[] = {' ', 'y', 'x'};
  for (int i = 0; i < 3; ++i) {
    const Screen& q = s.keys.screens[1 + i];
    EXPECT_EQ(q.at(10, 10, 26), " There is no file data.txt");
    EXPECT_EQ(q.at(11, 10, 14), " Retry? (Y/N) ");
    EXPECT_EQ(q.at(11, 24, 2), std::string(" ") + presets[i]);
    EXPECT_EQ(q.rows[12], std::string(80, ' '));
  }
  EXPECT_TRUE(s.rt.out.echo());
  EXPECT_TRUE(std::filesystem::is_empty("."));
}

TEST(ImportFrame, EndOfInputAtTheRetryQuestionReturns) {
  // With no one left to answer, asking again would never end.
  TempDir dir;
  Session s(" ");
  import::yoq(s.rt);
  EXPECT_TRUE(s.rt.out.echo());
  EXPECT_TRUE(std::filesystem::is_empty("."));
}

TEST(ImportFrame, ExportPresentShowsTheNoticesAndSwitchesEchoOff) {
  TempDir dir;
  write_file("data.txt", "");
  Session s(" ");
  import::yoq(s.rt);
  EXPECT_EQ(s.keys.screens.size(), 1u);  // the pause only: no question
  EXPECT_FALSE(s.rt.out.echo());
  EXPECT_TRUE(s.display.shown(12, 1, "Processing. Please wait."));
  EXPECT_TRUE(s.display.shown(13, 1, "Processing. Please wait."));
  EXPECT_TRUE(s.display.shown(14, 1, "Processing. Please wait."));
  EXPECT_EQ(snapshot(s.console).rows[12], std::string(80, ' '));  // blank at the end
  for (const char* table : {"au.dbf", "af.dbf", "em.dbf", "cs.dbf", "cr.dbf", "core.dbf", "core.dbt", "csau.dbf"})
    EXPECT_TRUE(std::filesystem::exists(table)) << table;
  // The work files of the line table stay for the user.
  EXPECT_TRUE(std::filesystem::exists("data2.txt"));
  EXPECT_TRUE(std::filesystem::exists("data.dbf"));
}

// An export without records still runs every step to its end: the keyword,
// category and summary files stand, empty or with their fixed contents.
TEST(ImportFrame, ExportWithoutRecordsLeavesEveryLaterFile) {
  TempDir dir;
  write_file("data.txt", "");
  Session s(" ");
  import::yoq(s.rt);
  EXPECT_EQ(s.alert.count, 0) << s.alert.last.where << ": " << s.alert.last.text;
  for (const char* file : {"de.dbf", "id.dbf", "wc.dbf", "wc10.dbf", "temp.dbf", "nr.idx", "sc.idx"})
    EXPECT_TRUE(std::filesystem::exists(file)) << file;
  for (const char* table : {"de.dbf", "id.dbf", "wc.dbf"}) EXPECT_TRUE(read_table(table).empty()) << table;
  EXPECT_EQ(read_table("wc10.dbf").size(), 224u);
  for (const char* file : {"abstract.txt", "temp.txt", "batch.txt"}) {
    EXPECT_TRUE(std::filesystem::exists(file)) << file;
    EXPECT_EQ(read_file(file), "") << file;
  }
  std::string zeros = "\n*Vertices 224";
  for (int k = 0; k < 224; ++k) zeros += "\n0";
  EXPECT_EQ(read_file("wc10.vec"), zeros + "\n");
}

TEST(ImportFrame, ScriptedRunThroughTheProgram) {
  TempDir dir;
  write_file("data.txt", "");
  RunResult run = run_tesmur("n ");
  EXPECT_EQ(run.exit_code, 2);  // mh.dbf is missing: the alert answers Abort at the end of input
  EXPECT_NE(run.err.find("No database opened"), std::string::npos) << run.err;
  EXPECT_TRUE(std::filesystem::exists("core.dbf"));
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos);  // no escape sequences in a pipe
}

}  // namespace
}  // namespace tesmur::test
