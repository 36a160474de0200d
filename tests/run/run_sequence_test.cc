// The entry dialogue and the early stop without Web of Science data, through
// the screen model.
#include "run/tesmur.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "network/fixtures.h"
#include "platform/runtime.h"
#include "support/screen.h"
#include "support/temp_dir.h"

namespace tesmur::test {
namespace {

// Members are built in declaration order. The console is given the key script built before it, and
// the runtime the console and alert.
struct Session {
  explicit Session(std::string keys) : keys(std::move(keys)), console(this->keys, nullptr), rt(console, alert) {
    // The key script gets the console, and the tests read the screens in its screens list.
    this->keys.attach(console);
  }
  void run() { run::tesmur(rt); }

  ScriptedKeys keys;
  Console console;
  CountingAlert alert;
  Runtime rt;
};

TEST(EntryDialogue, ExplanationAndQuestionLayout) {
  TempDir dir;
  Session s("y");
  s.run();
  ASSERT_FALSE(s.keys.screens.empty());
  // screens[0] is the entry question, the first screen the run shows.
  const Screen& q = s.keys.screens[0];
  EXPECT_EQ(q.rows[0], std::string(80, ' '));
  EXPECT_EQ(q.at(2, 0, 58), "The program tesmur.exe writes a reference network of MeSH ");
  EXPECT_EQ(q.at(3, 0, 57), "terms in the Pajek format combining WoS and Pubmed data. ");
  EXPECT_EQ(q.at(5, 0, 57), "The pubmed data is harvested and processed following the ");
  EXPECT_EQ(q.at(6, 0, 39), "instruction at docs/pubmed-tables.md . ");
  EXPECT_EQ(q.at(8, 0, 56), "The WoS data has to be saved in the \"Plain Text\" format.");
  EXPECT_EQ(q.at(9, 0, 56), "This input file is to be (re)named \"data.txt\". The files");
  EXPECT_EQ(q.at(10, 0, 58), "ti.dbf, ti.dbt, and mh.dbf are needed in the same folder. ");
  EXPECT_EQ(q.at(12, 0, 54), "The file mtrx.net contains the (asymmetrical) matrix. ");
  EXPECT_EQ(q.at(13, 0, 52), "The row variables are the referencing articles; the ");
  EXPECT_EQ(q.at(14, 0, 33), "column variables the MeSH terms. ");
  for (int row : {1, 4, 7, 11, 15, 16}) EXPECT_EQ(q.rows[row], std::string(80, ' ')) << row;
  // Row 17 is blank outside the question text at columns 3 to 41.
  EXPECT_EQ(q.at(17, 0, 3) + q.at(17, 42, 38), std::string(41, ' '));
  EXPECT_EQ(q.at(17, 3, 39), "Do you have the data already organized ");
  EXPECT_EQ(q.at(18, 3, 39), "in .dbf files (by YOQ.exe)?      (Y/N) ");
  // Before any key, the answer field at columns 42 to 44 shows " Y ".
  EXPECT_EQ(q.at(18, 42, 3), " Y ");
  EXPECT_EQ(q.cursor_row, 18);  // the answer field at column 43
}

TEST(EntryDialogue, AdviceWithoutCoreTable) {
  TempDir dir;
  Session s("y");
  s.run();
  // Answer Y with no core table in the folder: the advice screen follows and the run waits for a
  // key.
  ASSERT_EQ(s.keys.screens.size(), 2u);  // the question, then the wait
  const Screen& advice = s.keys.screens[1];
  for (int row = 0; row < 25; ++row) {
    if (row >= 15 && row <= 17) continue;
    EXPECT_EQ(advice.rows[row], std::string(80, ' ')) << row;
  }
  EXPECT_EQ(advice.at(15, 3, 49), "Use first 'string.wos' to generate the file with ");
  EXPECT_EQ(advice.at(16, 3, 49), "citation information in the Web of Science       ");
  EXPECT_EQ(advice.at(17, 0, 30), "Press any key to continue ... ");
}

TEST(EntryDialogue, OnlyNRunsTheImport) {
  struct Case {
    std::string keys;
    bool imports;
  };
  // Only n or N starts the import. Blank, other letters, CR, Escape and no keys at all are taken
  // as not N.
  const Case cases[] = {{"n", true},   {"N", true},  {"y", false},  {"Y", false},
                        {" ", false},  {"x", false}, {"\r", false}, {"\x1b", false},
                        {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("keys " + c.keys);
    TempDir dir;
    Session s(c.keys);
    s.run();
    ASSERT_GE(s.keys.screens.size(), 2u);
    // The import's pause shows "Any key >" at row 16; the early stop shows
    // its own prompt at row 17.
    EXPECT_EQ(s.keys.screens[1].at(16, 0, 9) == "Any key >", c.imports);
  }
}

// What the display is given after the last key read of a whole run: a clear
// as "clear" (several in a row as one), every text as "row,col|text".
struct WatchedRun {
  // The console reads keys through marks and draws into display. Both are declared before the
  // console so they are built before it takes them.
  explicit WatchedRun(std::string keys) : keys(std::move(keys)), console(marks, &display), rt(console, alert) {
    this->keys.attach(console);
  }
  struct Marks : KeySource {
    int read_key() override {
      // Each read notes how many display texts came before it, so after the final read this is
      // where the last key's aftermath starts.
      last_key_at = run->display.texts.size();
      return run->keys.read_key();
    }
    // The test must set this before the run starts reading keys.
    WatchedRun* run = nullptr;
    size_t last_key_at = 0;
  };
  std::vector<std::string> after_last_key() const {
    std::vector<std::string> events;
    for (size_t i = marks.last_key_at; i < display.texts.size(); ++i) {
      const auto& [row, col, text] = display.texts[i];
      // A negative row marks a clear of the screen.
      std::string event = row < 0 ? "clear" : std::to_string(row) + "," + std::to_string(col) + "|" + text;
      // Consecutive clears are merged into one event.
      if (event != "clear" || events.empty() || events.back() != "clear") events.push_back(event);
    }
    return events;
  }

  ScriptedKeys keys;
  Marks marks;
  RecordingDisplay display;
  Console console;
  CountingAlert alert;
  Runtime rt;
};

// The file is split at each LF, and the piece after the last LF is kept even when empty. A leading
// line break is dropped first when asked, so it yields no empty first line.
std::vector<std::string> lines_of(const std::string& file, bool leading_break) {
  std::string text = read_file(file);
  if (leading_break) text.erase(0, 1);
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
    lines.push_back(text.substr(from, at - from));
  lines.push_back(text.substr(from));
  return lines;
}

// The lines of string.wos, mtrx.net and string.pubmed scroll by below the
// question exactly when the import did not run; the second module's notice
// stands from its start on, and the screen is blank from the matrix on.
TEST(WholeRun, ScreenAfterTheLastKey) {
  struct Case {
    const char* name;
    std::string keys;
    bool with_export;
    std::string answer;  // the answer in its field, or nothing after a pause
    int first_echo_row;  // -1: nothing echoed
  };
  // After "y", the echo starts on row 19, below the answer on row 18. After "n n", the retry
  // answer on row 11 puts the first echoed line on row 12.
  const Case cases[] = {
      {"answer Y", "y", false, "18,43|y", 19},
      {"retry declined", "n n", false, "11,25|n", 12},
      {"import ran", "n ", true, "", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_ti({{"n1", "1001", "One"}, {"n2", "1002", "Two"}});
    write_mh({{"n1", "Humans"}, {"n2", "Mice"}, {"n2", "Humans"}});
    if (c.with_export) {
      write_file("data.txt",
                 "PT J\nAU Doe, J\nTI One\nSO J BIOL CHEM\nPY 2001\nTC 6\nPM 1001\n"
                 "CR Roe R, 1999, NATURE, V401, P3\nER\n\nEF\n");
    } else {
      // Without an export, the core table must already be there for the run to reach the matrix.
      write_core({{"1002", "", "4"}, {"1001", "", "6"}}, {{"n1", "ROE R, 1999, NATURE, V401, P3", "NATURE"}});
    }
    WatchedRun run(c.keys);
    run.marks.run = &run;
    run::tesmur(run.rt);
    EXPECT_EQ(run.alert.count, 0) << run.alert.last.where << ": " << run.alert.last.text;
    ASSERT_TRUE(std::filesystem::exists("mtrx.sps"));

    std::vector<std::string> expected;
    if (!c.answer.empty()) expected.push_back(c.answer);
    if (c.first_echo_row < 0) {
      expected.insert(expected.end(), {"clear", "12,1|Processing. Please wait.", "13,1|Processing. Please wait.", "clear",
                  "14,1|Processing. Please wait.", "clear"});
    } else {
      std::vector<std::string> echoed = lines_of("string.wos", true);
      for (const std::string& line : lines_of("mtrx.net", false)) echoed.push_back(line);
      for (const std::string& line : lines_of("string.pubmed", true)) echoed.push_back(line);
      int row = c.first_echo_row;
      for (const std::string& line : echoed) {
        expected.push_back(std::to_string(row) + ",0|" + line);
        // Row 24 is the last screen row. Every later line is written there, as the screen scrolls.
        row = std::min(row + 1, 24);
      }
      expected.push_back("clear");
    }
    expected.push_back("10,3| Please, wait. ");
    expected.push_back("clear");
    EXPECT_EQ(run.after_last_key(), expected);

    const Screen end = snapshot(run.console);
    for (int r = 0; r < 25; ++r) EXPECT_EQ(end.rows[r], std::string(80, ' ')) << r;
    // The run ends with output echo off.
    EXPECT_FALSE(run.rt.out.echo());
  }
}

}  // namespace
}  // namespace tesmur::test
