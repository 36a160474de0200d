// The program in a real 80 x 25 terminal (tmux): the rows and columns that a
// user sees, and the exit code after the early stop.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "support/program.h"
#include "support/temp_dir.h"

namespace tesmur::test {
namespace {

// Runs a tmux server of its own. The socket name carries the process id, so concurrent test
// processes do not share a server, and the destructor kills the server even when an assertion ends
// the test early.
class Tmux {
 public:
  Tmux() : socket_("tesmur-test-" + std::to_string(getpid())) {}
  ~Tmux() { run("kill-server >/dev/null 2>&1"); }

  // Returns the std::system status, which is 0 when tmux succeeds.
  int run(const std::string& args) { return std::system(("tmux -L " + socket_ + " " + args).c_str()); }

  // Captures the pane into a temporary file and splits it into rows. Any text after the last
  // newline is dropped, and resize pads the result to 25 rows, so any row from 0 to 24 can be
  // indexed. Unlike the screen model, the rows are compared without trailing blanks.
  std::vector<std::string> screen() {
    std::string file = (std::filesystem::temp_directory_path() / (socket_ + ".screen")).string();
    run("capture-pane -p -t t >'" + file + "'");
    std::string all = read_file(file);
    std::filesystem::remove(file);
    std::vector<std::string> rows;
    size_t start = 0;
    for (size_t end; (end = all.find('\n', start)) != std::string::npos; start = end + 1)
      rows.push_back(all.substr(start, end - start));
    rows.resize(25);
    return rows;
  }

  // Waits until `row` reads `text`, for a few seconds at most.
  bool wait_for(int row, const std::string& text) {
    // 100 tries of 50 ms each is about 5 seconds.
    for (int i = 0; i < 100; ++i) {
      if (screen()[row] == text) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  std::string socket_;
};

TEST(Terminal, EntryDialogueAndAdviceAtTheirRowsAndColumns) {
  if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  Tmux tmux;
  // The shell writes the program's exit status to exit-code in the working folder. The sleep keeps
  // the pane open after the program ends, so its last screen can still be captured.
  std::string command = std::string("'") + TESMUR_BINARY + "'; echo $? > exit-code; sleep 30";
  // -x 80 -y 25 gives the 80 x 25 terminal, -d keeps the session detached, and -c starts it in the
  // temporary folder where exit-code and string.wos are read.
  ASSERT_EQ(tmux.run("new-session -d -s t -x 80 -y 25 -c '" + dir.path().string() + "' \"" + command + "\""), 0);

  // Waits until the answer field shows its Y; on a timeout the failure message prints the row that
  // was actually seen.
  ASSERT_TRUE(tmux.wait_for(18, "   in .dbf files (by YOQ.exe)?      (Y/N)  Y")) << tmux.screen()[18];
  std::vector<std::string> rows = tmux.screen();
  EXPECT_EQ(rows[0], "");
  EXPECT_EQ(rows[2], "The program tesmur.exe writes a reference network of MeSH");
  EXPECT_EQ(rows[6], "instruction at docs/pubmed-tables.md .");
  EXPECT_EQ(rows[14], "column variables the MeSH terms.");
  EXPECT_EQ(rows[17], "   Do you have the data already organized");

  tmux.run("send-keys -t t y");
  ASSERT_TRUE(tmux.wait_for(17, "Press any key to continue ...")) << tmux.screen()[17];
  rows = tmux.screen();
  EXPECT_EQ(rows[15], "   Use first 'string.wos' to generate the file with");
  EXPECT_EQ(rows[16], "   citation information in the Web of Science");
  // Rows of the question screen are now empty, because the advice cleared the screen.
  for (int row : {0, 2, 14, 18}) EXPECT_EQ(rows[row], "") << row;

  tmux.run("send-keys -t t Space");
  // Polls for up to about 5 seconds. The extra 100 ms gives the shell time to finish writing the
  // status after the file first appears.
  for (int i = 0; i < 100 && !std::filesystem::exists("exit-code"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(read_file("exit-code"), "0\n");
  // The last screen stays where it stood; the shell goes on below its cursor.
  rows = tmux.screen();
  EXPECT_EQ(rows[15], "   Use first 'string.wos' to generate the file with");
  EXPECT_EQ(rows[16], "   citation information in the Web of Science");
  EXPECT_EQ(rows[17], "Press any key to continue ...");
  // With no articles, the query holds the PMID clause with an empty list.
  EXPECT_EQ(read_file("string.wos"), "\nPMID = (\n )");
}

}  // namespace
}  // namespace tesmur::test
