// The pre-pass that copies data.txt to data2.txt in chunks of 100 bytes, and
// the line table that splits each line of the copy into tag and value.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "first_steps.h"
#include "import/passes.h"
#include "platform/runtime.h"
#include "platform/text.h"
#include "support/program.h"
#include "support/temp_dir.h"

namespace tesmur::test {
namespace {

std::string blanks(size_t n) { return std::string(n, ' '); }
std::string run_of(char c, size_t n) { return std::string(n, c); }

const std::string kBreak = "|||\r\n   ";  // what a chunk without LF gets
const std::string kLastBreak = "|||\r\n";  // the same, trailing blanks cut

struct PrePassCase {
  const char* name;
  std::string input;
  std::string expected;
};

std::vector<PrePassCase> pre_pass_cases() {
  const std::string line93 = "AB " + run_of('x', 90);
  const std::string cited = "CR " + run_of('r', 197);  // 200 characters
  return {
      {"EmptyFile", "", blanks(100) + kLastBreak},
      {"CrLfKept", "PT J\r\nAU Doe, J\r\nER\r\n", "PT J\r\nAU Doe, J\r\nER\r\n"},
      {"LfOnlyGetsCrLf", "PT J\nAU Doe, J\nER\n", "PT J\r\nAU Doe, J\r\nER\r\n"},
      {"LastLineLosesTrailingBlanks", "PT J\nER  ", "PT J\r\nER"},
      {"FinalLineEndKept", "PT J\n   ", "PT J\r\n"},
      // The CR is the 100th byte of the first chunk, the LF the first of the
      // next: the CR is dropped and the LF becomes CR LF again.
      {"CrLfAcrossChunkEdge", "PT J\r\n" + line93 + "\r\nER\r\n", "PT J\r\n" + line93 + "\r\nER\r\n"},
      // No LF anywhere: every chunk is one line ending in the marker, its
      // CR bytes kept inside, a CR that is a chunk's 100th byte dropped.
      {"CrOnlyShortFile", "PT J\rAU Doe\r", "PT J\rAU Doe\r" + blanks(88) + kLastBreak},
      {"CrOnlyTwoChunks", "PT J\r" + run_of('x', 94) + "\r" + run_of('y', 49) + "\r",
       "PT J\r" + run_of('x', 94) + kBreak + run_of('y', 49) + "\r" + blanks(50) + kLastBreak},
      // The last read returns nothing: 100 blanks and the marker follow.
      {"SizeMultipleOf100AfterLineEnd", "PT J\n" + run_of('x', 94) + "\n",
       "PT J\r\n" + run_of('x', 94) + "\r\n" + blanks(100) + kLastBreak},
      {"SizeMultipleOf100WithoutLineEnd", "PT J\n" + run_of('x', 95),
       "PT J\r\n" + run_of('x', 95) + blanks(100) + kLastBreak},
      // A 200-character line from offset 50: its first 150 characters and
      // the marker, then a continuation line with the last 50.
      {"LongLineCutAtChunkEdge", "PT J" + run_of('x', 45) + "\n" + cited + "\nER\n",
       "PT J" + run_of('x', 45) + "\r\n" + cited.substr(0, 150) + kBreak + cited.substr(150) + "\r\nER\r\n"},
      // Text that ends exactly at the end of a chunk without LF: the marker,
      // then a continuation line of three blanks alone.
      {"TextEndsAtChunkEnd", run_of('x', 100) + "\n", run_of('x', 100) + kBreak + "\r\n"},
      {"Bytes254And255Removed", "PT J\n\xFF" "A\xFE" "B\xFF" "C\n", "PT J\r\nABC\r\n"},
      // A removed byte leaves no 100th character, so the CR stays.
      {"RemovedByteKeepsTheCr", "PT J\n" + run_of('x', 93) + "\xFF\r\nER\n",
       "PT J\r\n" + run_of('x', 93) + "\r\r\nER\r\n"},
      {"CrCrPairsReduced", "A\r\r\r\nB\r\r\nC\r\n", "A\r\r\nB\r\r\nC\r\n"},
      {"NulByteCopied", std::string("PT J\n\0X\n", 8), std::string("PT J\r\n\0X\r\n", 10)},
  };
}

TEST(PrePass, TableOfCases) {
  for (const PrePassCase& c : pre_pass_cases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file("data.txt", c.input);
    EXPECT_EQ(run_first_steps(UpTo::kPrePass).alerts, 0);
    EXPECT_EQ(read_file("data2.txt"), c.expected);
  }
}

TEST(PrePass, MissingExportReadsAsEmpty) {
  TempDir dir;
  write_file("data2.txt", "old copy");
  EXPECT_EQ(run_first_steps(UpTo::kPrePass).alerts, 0);
  EXPECT_EQ(read_file("data2.txt"), blanks(100) + kLastBreak);
}

TEST(PrePass, LargeExportMatchesChunkByChunk) {
  // Chunks are cut at the same offsets however the file is read: an export
  // of a few megabytes with lines of every length up to 300, line ends of
  // LF, CR LF and runs of CR mixed, compared with a plain chunk-at-a-time
  // reading of the rules.
  std::string input;
  for (int i = 0; input.size() < 3'000'000; ++i) {
    input += (i % 7 == 0 ? "   " : "AB ") + run_of(static_cast<char>('a' + i % 26), static_cast<size_t>(i * 37 % 300));
    static const char* const kEnds[] = {"\n", "\r\n", "\r\n", "\r\r\n", "\r", "\r\r\r\n", "\r\r"};
    input += kEnds[i % 7 == 3 ? 3 + i % 4 : i % 3];
    if (i % 1000 == 0) input += "\xFE\xFF";
  }
  std::string expected;
  for (size_t at = 0;; at += 100) {
    const size_t n = at < input.size() ? std::min<size_t>(100, input.size() - at) : 0;
    std::string buffer = input.substr(at < input.size() ? at : input.size(), n) + blanks(100 - n);
    std::string kept;
    for (char c : buffer)
      if (c != '\xFF' && c != '\xFE') kept += c;
    if (kept.size() == 100 && kept[99] == '\r') kept.pop_back();
    std::string widened;
    for (char c : kept) widened += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::string reduced;
    for (size_t i = 0; i < widened.size(); ++i) {
      reduced += widened[i];
      if (widened[i] == '\r' && i + 1 < widened.size() && widened[i + 1] == '\r') ++i;
    }
    if (reduced.find('\n') == std::string::npos) reduced += kBreak;
    if (n < 100) {
      expected += text::trim_right(reduced);
      break;
    }
    expected += reduced;
  }
  TempDir dir;
  write_file("data.txt", input);
  run_first_steps(UpTo::kPrePass);
  EXPECT_TRUE(read_file("data2.txt") == expected);
}

TEST(PrePass, WriteFailureRaisesTheAlert) {
  // A file size limit stands in for a full disk: the copy cannot be
  // written whole, and the run is told so.
  TempDir dir;
  write_file("data.txt", run_of('x', 3'000'000));
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 1 << 20;
  void (*old_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  const StepsResult result = run_first_steps(UpTo::kPrePass);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(result.alerts, 1);
  EXPECT_EQ(result.last.code, ErrorCode::kWriteFailed);
  EXPECT_EQ(result.last.kind, ErrorKind::kIO);
  EXPECT_NE(result.last.text.find("data2.txt"), std::string::npos) << result.last.text;
}

// A data.txt that is there but cannot be read: a folder of that name (the
// open succeeds, every read fails) and a link to this process's own memory
// (address 0, never mapped, fails to read). On Abort the copy of an earlier
// import stays as it was; on Ignore the export reads as empty.
TEST(PrePass, UnreadableExportRaisesTheAlert) {
  struct Case {
    const char* name;
    void (*make)();
    bool needs_proc;
  };
  const Case cases[] = {
      {"FolderNamedDataTxt", [] { std::filesystem::create_directory("data.txt"); }, false},
      {"EveryReadFails", [] { std::filesystem::create_symlink("/proc/self/mem", "data.txt"); }, true},
  };
  for (const Case& c : cases) {
    for (const bool abort : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (abort ? ", Abort" : ", Ignore"));
      if (c.needs_proc && !std::filesystem::exists("/proc/self/mem")) continue;  // no /proc here
      TempDir dir;
      write_file("data2.txt", "old copy");
      c.make();
      StringKeys keys("");
      Console console(keys, nullptr);
      CountingAlert alert;
      alert.abort = abort;
      Runtime rt(console, alert);
      EXPECT_EQ(abort, [&rt] {
        try {
          import::normalise_export(rt);
        } catch (const AbortRun&) {
          return true;
        }
        return false;
      }());
      EXPECT_EQ(alert.count, 1);
      EXPECT_EQ(alert.last.kind, ErrorKind::kIO);
      EXPECT_EQ(alert.last.code, ErrorCode::kReadFailed);
      EXPECT_EQ(alert.last.where, "read data.txt");
      EXPECT_NE(alert.last.text.find("cannot read the export data.txt: "), std::string::npos) << alert.last.text;
      EXPECT_EQ(read_file("data2.txt"), abort ? "old copy" : blanks(100) + kLastBreak);
    }
  }
}

struct Row {
  std::string tag, value;
};

void expect_line_table(const std::vector<Row>& expected) {
  const auto rows = read_table("data.dbf");
  ASSERT_EQ(rows.size(), expected.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i + 1));
    EXPECT_EQ(rows[i][1], text::pad_right(expected[i].tag, 3));
    EXPECT_EQ(rows[i][0], text::pad_right(expected[i].value, 210));
  }
}

TEST(LineTable, TagAndValueOfEachLine) {
  TempDir dir;
  // A code alone, a single character, an empty line and continuation
  // lines; a NUL byte is an ordinary byte.
  write_file("data.txt", std::string("FN Web\nPT J\nAU Doe,\0J\n   Roe, R\n\nER\nX\nEF", 40));
  EXPECT_EQ(run_first_steps(UpTo::kLineTable).alerts, 0);
  expect_line_table({{"FN ", "Web"},
                     {"PT ", "J"},
                     {"AU ", std::string("Doe,\0J", 6)},
                     {"   ", "Roe, R"},
                     {"   ", ""},
                     {"ER ", ""},
                     {"X  ", ""},
                     {"EF ", ""}});
}

TEST(LineTable, CutLineGoesOnInAContinuationRow) {
  TempDir dir;
  const std::string cited = "CR " + run_of('r', 197);
  write_file("data.txt", "PT J" + run_of('x', 45) + "\n" + cited + "\nER\n");
  run_first_steps(UpTo::kLineTable);
  expect_line_table({{"PT ", "J" + run_of('x', 45)},
                     {"CR ", cited.substr(3, 147) + "|||"},
                     {"   ", cited.substr(150)},
                     {"ER ", ""}});
}

TEST(LineTable, LineEndBytesAreCutOnlyAtTheEnd) {
  TempDir dir;
  // A CR inside a line stays; a doubled CR and a closing 0x1A mark are line
  // end bytes, and the mark after the last line end still gives a blank row.
  write_file("data.txt", "PT J\rK\nAU A\r\r\nTI T\x1A\n\x1A");
  run_first_steps(UpTo::kLineTable);
  expect_line_table({{"PT ", "J\rK"}, {"AU ", "A"}, {"TI ", "T"}, {"   ", ""}});
}

TEST(LineTable, CrOnlyExportIsOneLinePerChunk) {
  TempDir dir;
  write_file("data.txt", "PT J\rAU Doe\r");
  run_first_steps(UpTo::kLineTable);
  expect_line_table({{"PT ", "J\rAU Doe\r" + blanks(88) + "|||"}});
}

TEST(LineTable, EmptyExportGivesOneBlankRowWithTheMarker) {
  TempDir dir;
  write_file("data.txt", "");
  run_first_steps(UpTo::kLineTable);
  expect_line_table({{"   ", blanks(97) + "|||"}});
}

TEST(LineTable, LongestLineFitsWhole) {
  // 99 bytes after a line end, then a chunk of 100 without LF: a line of
  // 202 characters with the marker, the longest the copy can hold.
  TempDir dir;
  const std::string line = "AB " + run_of('z', 196);
  write_file("data.txt", "\n" + line + "\n");
  EXPECT_EQ(run_first_steps(UpTo::kLineTable).alerts, 0);
  expect_line_table({{"   ", ""}, {"AB ", line.substr(3) + "|||"}, {"   ", ""}});
}

TEST(LineTable, MissingCopyRaisesTheAlert) {
  // data2.txt cannot be created: a folder of that name stands in its way.
  TempDir dir;
  write_file("data.txt", "PT J\n");
  std::filesystem::create_directory("data2.txt");
  StepsResult result = run_first_steps(UpTo::kLineTable);
  EXPECT_EQ(result.alerts, 1);
  EXPECT_EQ(result.last.kind, ErrorKind::kIO);
  EXPECT_NE(result.last.text.find("data2.txt"), std::string::npos) << result.last.text;
  EXPECT_TRUE(read_table("data.dbf").empty());
}

}  // namespace
}  // namespace tesmur::test
