#include "platform/console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/terminal.h"

namespace tesmur {
namespace {

std::string blank_row() { return std::string(Console::kCols, ' '); }

// A row as it should read: `text` at `col` on an otherwise blank row.
std::string row_with(int col, const std::string& text) {
  std::string row = blank_row();
  row.replace(col, text.size(), text);
  return row;
}

struct Screen {
  explicit Screen(std::string keys = "") : keys(std::move(keys)), console(this->keys, nullptr) {}
  StringKeys keys;
  Console console;
};

TEST(ConsoleTest, StringKeysGiveBytesWithLineBreaksAsEnter) {
  StringKeys keys("a\r\n\x1b\xff");
  EXPECT_EQ(keys.read_key(), 'a');
  EXPECT_EQ(keys.read_key(), kKeyEnter);
  EXPECT_EQ(keys.read_key(), kKeyEnter);
  EXPECT_EQ(keys.read_key(), kKeyEsc);
  EXPECT_EQ(keys.read_key(), 0xFF);  // a byte, never a negative char
  EXPECT_EQ(keys.read_key(), kKeyEnd);
  EXPECT_EQ(keys.read_key(), kKeyEnd);
}

TEST(ConsoleTest, ClearBlanksScreenAndHomesCursor) {
  Screen s;
  s.console.say(3, 5, "text");
  s.console.print_line("line");
  s.console.clear();
  for (int row = 0; row < Console::kRows; ++row) EXPECT_EQ(s.console.row_text(row), blank_row());
  EXPECT_EQ(s.console.cursor_row(), 0);
  EXPECT_EQ(s.console.cursor_col(), 0);
}

TEST(ConsoleTest, SayPlacesTextAndCursorAfterIt) {
  struct Case {
    int row, col;
    std::string text;
    std::string shown;  // what the row holds from `col` on
    int cursor_col;
  };
  const Case cases[] = {
      {17, 3, "Do you have the data already organized ", "Do you have the data already organized ", 42},
      {10, 10, " There is no file data.txt", " There is no file data.txt", 36},
      {0, 0, "", "", 0},
      {24, 76, "edge", "edge", 80},      // reaches the right edge exactly
      {5, 75, "cut-off", "cut-o", 80},   // past column 79 is dropped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Screen s;
    s.console.say(c.row, c.col, c.text);
    EXPECT_EQ(s.console.row_text(c.row), row_with(c.col, c.shown));
    EXPECT_EQ(s.console.cursor_row(), c.row);
    EXPECT_EQ(s.console.cursor_col(), c.cursor_col);
  }
}

TEST(ConsoleTest, SayOverwritesOnlyItsOwnColumns) {
  Screen s;
  s.console.say(4, 0, "0123456789");
  s.console.say(4, 3, "ab");
  EXPECT_EQ(s.console.row_text(4), row_with(0, "012ab56789"));
}

TEST(ConsoleTest, PrintLineBreaksFirstSoFirstLineLandsOnRowOne) {
  Screen s;
  s.console.clear();
  s.console.print_line("");
  s.console.print_line("The program");
  EXPECT_EQ(s.console.row_text(0), blank_row());
  EXPECT_EQ(s.console.row_text(1), blank_row());
  EXPECT_EQ(s.console.row_text(2), row_with(0, "The program"));
  EXPECT_EQ(s.console.cursor_row(), 2);
  EXPECT_EQ(s.console.cursor_col(), 11);

  // A line break starts from wherever a say() left the cursor.
  s.console.say(10, 40, "x");
  s.console.print_line("next");
  EXPECT_EQ(s.console.row_text(11), row_with(0, "next"));

  // A printed text longer than a row shows its first 80 columns.
  std::string wide(100, 'w');
  s.console.print_line(wide);
  EXPECT_EQ(s.console.row_text(12), std::string(80, 'w'));
  EXPECT_EQ(s.console.cursor_col(), 80);
}

TEST(ConsoleTest, PrintLineScrollsAtBottomRow) {
  Screen s;
  s.console.clear();
  s.console.say(0, 0, "top");
  for (int i = 1; i <= 30; ++i) s.console.print_line("L" + std::to_string(i));
  // L1..L24 filled rows 1..24; each of L25..L30 scrolled the screen once.
  EXPECT_EQ(s.console.row_text(0), row_with(0, "L6"));
  EXPECT_EQ(s.console.row_text(23), row_with(0, "L29"));
  EXPECT_EQ(s.console.row_text(24), row_with(0, "L30"));
  EXPECT_EQ(s.console.cursor_row(), 24);
  EXPECT_EQ(s.console.cursor_col(), 3);
}

TEST(ConsoleTest, QuestionAnswers) {
  struct Case {
    const char* name;
    std::string keys;
    char preset;
    char answer;
  };
  const Case cases[] = {
      {"lower n", "n", 'Y', 'n'},
      {"upper N", "N", 'Y', 'N'},
      {"lower y", "y", 'Y', 'y'},
      {"blank", " ", 'Y', ' '},
      {"other byte", "7", 'Y', '7'},
      {"Enter (CR)", "\r", 'Y', 'Y'},
      {"Enter (LF)", "\n", 'Y', 'Y'},
      {"Enter keeps a blank preset", "\r", ' ', ' '},
      {"Esc", "\x1b", 'Y', 'Y'},
      {"end of input", "", 'Y', 'Y'},
  };
  const std::string text = "in .dbf files (by YOQ.exe)?      (Y/N) ";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The read takes one key and leaves the rest.
    Screen s(c.keys.empty() ? c.keys : c.keys + "Z");
    EXPECT_EQ(s.console.question(18, 3, text, c.preset), c.answer);
    // The text ends at column 41; the field stands at 43 and shows the answer.
    EXPECT_EQ(s.console.row_text(18), row_with(3, text + " " + std::string(1, c.answer)));
    EXPECT_EQ(s.console.cursor_row(), 18);
    EXPECT_EQ(s.console.cursor_col(), 44);
    EXPECT_EQ(s.console.input_ended(), c.keys.empty());
    EXPECT_EQ(s.console.read_key(), c.keys.empty() ? kKeyEnd : int('Z'));
  }
}

TEST(ConsoleTest, WaitPromptOnRowAfterCursor) {
  Screen s("q");
  s.console.clear();
  s.console.say(15, 3, "Use first 'string.wos' to generate the file with ");
  s.console.say(16, 3, "citation information in the Web of Science       ");
  EXPECT_EQ(s.console.wait(), 'q');
  EXPECT_EQ(s.console.row_text(17), row_with(0, "Press any key to continue ... "));
  EXPECT_EQ(s.console.cursor_row(), 17);
  EXPECT_EQ(s.console.cursor_col(), 30);

  // A given prompt replaces the default; at the end of input the wait ends.
  Screen t;
  t.console.clear();
  for (int i = 0; i < 15; ++i) t.console.print_line("explanation");
  EXPECT_FALSE(t.console.input_ended());
  EXPECT_EQ(t.console.wait("Any key >"), kKeyEnd);
  EXPECT_TRUE(t.console.input_ended());
  EXPECT_EQ(t.console.row_text(16), row_with(0, "Any key >"));
}

// On a terminal each drawing shows at once, without waiting for the next key:
// the run may work for minutes under the notice it has just shown.
TEST(ConsoleTest, TerminalShowsEachDrawingAtOnce) {
  char* data = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&data, &size);
  ASSERT_NE(out, nullptr);
  {
    StringKeys keys("");
    std::unique_ptr<Display> display = make_terminal_display(out);
    Console console(keys, display.get());
    auto written = [&] { return size == 0 ? std::string() : std::string(data, size); };
    struct Step {
      const char* name;
      void (*draw)(Console&);
      std::string shown;  // what the terminal has received last
    };
    const Step steps[] = {
        {"clear", [](Console& c) { c.clear(); }, "\x1b[2J"},
        {"say", [](Console& c) { c.say(12, 1, "Processing. Please wait."); }, "\x1b[13;2HProcessing. Please wait."},
        {"print_line", [](Console& c) { c.print_line("PMID = ("); }, "\x1b[14;1HPMID = ("},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.name);
      step.draw(console);
      EXPECT_TRUE(written().ends_with(step.shown)) << written();
    }
  }
  std::fclose(out);
  std::free(data);
}

// The transcript written when standard output is no terminal: readable lines
// and no escape sequences.
TEST(ConsoleTest, TranscriptReadsAsPlainLines) {
  char* data = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&data, &size);
  ASSERT_NE(out, nullptr);
  {
    StringKeys keys("n");
    std::unique_ptr<Display> display = make_transcript_display(out);
    Console console(keys, display.get());
    console.clear();
    console.print_line("");
    console.print_line("Hello");
    console.say(17, 3, "Do");
    console.question(18, 3, "Q?", 'Y');
    console.wait("Any key >");
    console.clear();
    for (int i = 1; i <= 26; ++i) console.print_line("L" + std::to_string(i));
    console.say(24, 5, "end");
  }
  std::fclose(out);
  std::string transcript(data, size);
  std::free(data);

  std::string expected = "\nHello\n   Do\n   Q? n\nAny key >";
  for (int i = 1; i <= 26; ++i) expected += "\nL" + std::to_string(i);
  expected += "  end\n";  // same row as L26 after the scroll: padded to column 5
  EXPECT_EQ(transcript, expected);
}

}  // namespace
}  // namespace tesmur
