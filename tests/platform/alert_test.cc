#include "platform/alert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"

namespace tesmur {
namespace {

AlertInfo info_at(std::string place, ErrorCode code = ErrorCode::kValueTooWide) {
  AlertInfo info;
  info.kind = ErrorKind::kRunTime;
  info.code = code;
  info.where = "replace cs of cs.dbf, record 17";
  info.text = "value too wide for field CS of cs.dbf";
  info.place = std::move(place);
  return info;
}

// Keys from a string; each read also keeps the screen as it stood then, so a
// test sees what the alert showed while it waited.
class WatchingKeys : public KeySource {
 public:
  explicit WatchingKeys(std::string keys) : keys_(std::move(keys)) {}
  int read_key() override {
    if (console != nullptr) {
      std::string screen;
      for (int row = 0; row < Console::kRows; ++row) screen += console->row_text(row) + "\n";
      screens.push_back(screen);
    }
    return keys_.read_key();
  }
  Console* console = nullptr;
  std::vector<std::string> screens;

 private:
  StringKeys keys_;
};

struct AlertRig {
  explicit AlertRig(std::string keys) : keys(std::move(keys)), console(this->keys, nullptr), alert(console) {
    this->keys.console = &console;
    console.clear();
    for (int i = 1; i <= 24; ++i) console.print_line("row " + std::to_string(i) + " of the run");
    console.say(12, 30, "[middle]");
  }
  std::vector<std::string> rows() const {
    std::vector<std::string> all;
    for (int row = 0; row < Console::kRows; ++row) all.push_back(console.row_text(row));
    return all;
  }
  // Raises the alert; true when it returned (ignore), false on Abort.
  bool raise(const AlertInfo& info) {
    try {
      alert.raise(info);
      return true;
    } catch (const AbortRun&) {
      return false;
    }
  }
  WatchingKeys keys;
  Console console;
  ConsoleAlert alert;
};

TEST(AlertTest, HeadingNamesKindCodeAndWhere) {
  AlertInfo run_time = info_at("replace cs of cs.dbf");
  EXPECT_EQ(ConsoleAlert::heading(run_time), "Run-time error 3 in replace cs of cs.dbf, record 17");
  AlertInfo io;
  io.kind = ErrorKind::kIO;
  io.code = ErrorCode::kWriteFailed;
  io.where = "print to temp.txt";
  EXPECT_EQ(ConsoleAlert::heading(io), "I/O error 6 in print to temp.txt");
}

TEST(AlertTest, ChoicesByFirstLetter) {
  struct Case {
    std::string keys;
    bool ignored;      // returned rather than aborted
    int keys_read;     // key reads, the one that met the end of input included
  };
  const Case cases[] = {
      {"a", false, 1},
      {"A", false, 1},
      {"iy", true, 2},
      {"IY", true, 2},
      {"s", true, 1},
      {"S", true, 1},
      {"inA", false, 3},   // No goes back to the choices
      {"inIy", true, 4},
      {"x?\ra", false, 4}, // other keys are passed over
      {"iq\x1by", true, 4},
      {"i", false, 2},     // end of input while confirming
      {"", false, 1},      // end of input at once
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("keys \"" + c.keys + "\"");
    AlertRig rig(c.keys);
    EXPECT_EQ(rig.raise(info_at("here")), c.ignored);
    EXPECT_EQ(static_cast<int>(rig.keys.screens.size()), c.keys_read);
  }
}

TEST(AlertTest, BoxShowsHeadingTextAndChoices) {
  AlertRig rig("iy");
  std::vector<std::string> before = rig.rows();
  rig.raise(info_at("here"));
  ASSERT_EQ(rig.keys.screens.size(), 2u);
  const std::string& choosing = rig.keys.screens[0];
  EXPECT_NE(choosing.find("Run-time error 3 in replace cs of cs.dbf, record 17"), std::string::npos);
  EXPECT_NE(choosing.find("value too wide for field CS of cs.dbf"), std::string::npos);
  EXPECT_NE(choosing.find("Abort"), std::string::npos);
  EXPECT_NE(choosing.find("Ignore"), std::string::npos);
  EXPECT_NE(choosing.find("Skip all"), std::string::npos);
  const std::string& confirming = rig.keys.screens[1];
  EXPECT_NE(confirming.find("Yes,ignore error"), std::string::npos);
  EXPECT_NE(confirming.find("No,error message"), std::string::npos);
  EXPECT_EQ(before, rig.rows());
}

// Whatever the answer, the screen and cursor read as before the alert.
TEST(AlertTest, ScreenRestoredAfterAnswer) {
  for (const char* keys : {"iy", "s", "inIy", "a", ""}) {
    SCOPED_TRACE(keys);
    AlertRig rig(keys);
    std::vector<std::string> before = rig.rows();
    int row = rig.console.cursor_row(), col = rig.console.cursor_col();
    rig.raise(info_at("here"));
    EXPECT_EQ(rig.rows(), before);
    EXPECT_EQ(rig.console.cursor_row(), row);
    EXPECT_EQ(rig.console.cursor_col(), col);
  }
}

TEST(AlertTest, SkipAllSilencesSameCodeAtSamePlaceOnly) {
  AlertRig rig("s" "iy" "a");
  EXPECT_TRUE(rig.raise(info_at("replace cs")));   // takes "s"
  EXPECT_TRUE(rig.raise(info_at("replace cs")));   // silent, takes nothing
  EXPECT_EQ(rig.keys.screens.size(), 1u);
  EXPECT_TRUE(rig.raise(info_at("replace au")));   // another place: "iy"
  EXPECT_EQ(rig.keys.screens.size(), 3u);
  EXPECT_FALSE(rig.raise(info_at("replace cs", ErrorCode::kWriteFailed)));  // another code: "a"
}

TEST(AlertTest, EchoToStandardErrorWhenAsked) {
  AlertRig quiet("s");
  testing::internal::CaptureStderr();
  quiet.raise(info_at("here"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  AlertRig echoing("s");
  echoing.alert.set_echo_to_stderr(true);
  testing::internal::CaptureStderr();
  echoing.raise(info_at("here"));
  echoing.raise(info_at("here"));  // skipped: says nothing
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Run-time error 3 in replace cs of cs.dbf, record 17\n"
            "value too wide for field CS of cs.dbf\n");
}

}  // namespace
}  // namespace tesmur
