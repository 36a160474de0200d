#include "platform/line_output.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/alert.h"
#include "platform/console.h"
#include "support/program.h"
#include "support/temp_dir.h"

namespace tesmur {
namespace {

using test::read_file;

std::string row_with(int col, const std::string& text) {
  std::string row(Console::kCols, ' ');
  row.replace(col, text.size(), text);
  return row;
}

class LineOutputTest : public ::testing::Test {
 protected:
  LineOutputTest() : console(keys, nullptr), out(console, alert) { console.clear(); }

  test::TempDir dir;
  StringKeys keys{""};
  Console console;
  CountingAlert alert;
  LineOutput out;
};

TEST_F(LineOutputTest, TextFileBeginsWithLineBreakAndHasNoTrailingOne) {
  out.attach_text("out");
  out.set_text_on(true);
  out.print("a");
  out.print("");
  out.print("b c ");
  out.detach_text();
  EXPECT_EQ(read_file("out.txt"), "\na\n\nb c ");
  EXPECT_EQ(alert.count, 0);
}

TEST_F(LineOutputTest, PrinterFileUsesCrLf) {
  out.attach_printer("p");
  out.set_printer_on(true);
  out.print("x");
  out.print("y");
  out.detach_printer();
  EXPECT_EQ(read_file("p.prn"), "\r\nx\r\ny");
}

TEST_F(LineOutputTest, DefaultExtensionOnlyWithoutOne) {
  out.attach_text("string.wos");
  out.attach_text("plain");  // attaching again closes the first
  out.attach_printer("temp.txt");
  out.attach_printer("list");
  out.detach_text();
  out.detach_printer();
  for (const char* name : {"string.wos", "plain.txt", "temp.txt", "list.prn"}) {
    EXPECT_TRUE(std::filesystem::exists(name)) << name;
  }
  EXPECT_FALSE(std::filesystem::exists("string.wos.txt"));
}

// Each channel follows its own switch; the screen follows the echo.
TEST_F(LineOutputTest, ChannelsFollowTheirOwnSwitches) {
  for (int mask = 0; mask < 8; ++mask) {
    bool echo = mask & 1, text = mask & 2, printer = mask & 4;
    SCOPED_TRACE(mask);
    console.clear();
    out.attach_text("t");
    out.attach_printer("p");
    out.set_echo(echo);
    out.set_text_on(text);
    out.set_printer_on(printer);
    out.print("line");
    out.detach_text();
    out.detach_printer();
    EXPECT_EQ(console.row_text(1), echo ? row_with(0, "line") : row_with(0, ""));
    EXPECT_EQ(read_file("t.txt"), text ? "\nline" : "");
    EXPECT_EQ(read_file("p.prn"), printer ? "\r\nline" : "");
  }
}

TEST_F(LineOutputTest, LinesReachFileOnlyWhileAttachedAndOn) {
  out.print("before attach");
  out.attach_text("t");
  out.print("attached, off");
  out.set_text_on(true);
  out.print("1");
  out.set_text_on(false);
  out.print("2");
  out.set_text_on(true);
  out.print("3");
  out.detach_text();
  out.print("4");
  EXPECT_EQ(read_file("t.txt"), "\n1\n3");

  // Detaching switched the text file off; a new attach empties the file.
  out.attach_text("t");
  out.print("5");
  EXPECT_EQ(read_file("t.txt"), "");

  // Attaching over an attached file closes it and keeps the switch.
  out.set_text_on(true);
  out.print("6");
  out.attach_text("u");
  out.print("7");
  out.detach_text();
  EXPECT_EQ(read_file("t.txt"), "\n6");
  EXPECT_EQ(read_file("u.txt"), "\n7");
}

TEST_F(LineOutputTest, AttachEmptiesExistingFile) {
  std::ofstream("old.txt") << "old contents";
  out.attach_text("old.txt");
  EXPECT_EQ(read_file("old.txt"), "");
  out.detach_text();
  EXPECT_EQ(read_file("old.txt"), "");
}

TEST_F(LineOutputTest, LongLineGoesOutWhole) {
  std::string wide(120, 'w');
  out.attach_text("t");
  out.set_text_on(true);
  out.print(wide);
  out.detach_text();
  EXPECT_EQ(read_file("t.txt"), "\n" + wide);
  EXPECT_EQ(console.row_text(1), std::string(80, 'w'));
}

TEST_F(LineOutputTest, FileThatCannotBeCreatedRaisesAlert) {
  out.attach_text("no/such/folder/x");
  ASSERT_EQ(alert.count, 1);
  EXPECT_EQ(alert.last.code, ErrorCode::kCannotCreate);
  EXPECT_EQ(alert.last.kind, ErrorKind::kIO);
  EXPECT_NE(alert.last.text.find("no/such/folder/x.txt"), std::string::npos);
  // Ignored: the line goes to the other channels only.
  out.set_text_on(true);
  out.print("still on screen");
  out.detach_text();
  EXPECT_EQ(alert.count, 1);
  EXPECT_EQ(console.row_text(1), row_with(0, "still on screen"));

  out.attach_printer("no/such/folder/p");
  EXPECT_EQ(alert.count, 2);
  EXPECT_NE(alert.last.text.find("no/such/folder/p.prn"), std::string::npos);
}

// A full disk: the file is a link to a device on which every write fails
// with "no space left".
TEST_F(LineOutputTest, FullDiskRaisesAlertNamingFile) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  std::filesystem::create_symlink("/dev/full", "full.txt");

  // A short line waits in the stream's buffer: the failure shows at detach.
  out.attach_text("full");
  out.set_text_on(true);
  out.print("short");
  EXPECT_EQ(alert.count, 0);
  out.detach_text();
  ASSERT_EQ(alert.count, 1);
  EXPECT_EQ(alert.last.code, ErrorCode::kWriteFailed);
  EXPECT_EQ(alert.last.kind, ErrorKind::kIO);
  EXPECT_NE(alert.last.text.find("full.txt"), std::string::npos);

  // A line larger than the buffer fails at the print itself.
  out.attach_text("full");
  out.set_text_on(true);
  out.print(std::string(1 << 16, 'x'));
  EXPECT_EQ(alert.count, 2);
  EXPECT_EQ(alert.last.code, ErrorCode::kWriteFailed);
  EXPECT_NE(alert.last.where.find("full.txt"), std::string::npos);
}

TEST_F(LineOutputTest, AbortAtWriteFailureLeavesChannelClosed) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  std::filesystem::create_symlink("/dev/full", "full.txt");
  alert.abort = true;
  out.attach_text("full");
  out.set_text_on(true);
  out.print("short");
  EXPECT_THROW(out.detach_text(), AbortRun);
  // The run's end detaches again: nothing is left to close or report.
  out.detach_text();
  EXPECT_EQ(alert.count, 1);
}

}  // namespace
}  // namespace tesmur
