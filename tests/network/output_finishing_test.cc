// Copying a capture to its final name without the leading line break.
#include "network/output_finishing.h"

#include <gtest/gtest.h>

#include "support/program.h"
#include "support/temp_dir.h"

namespace tesmur::test {
namespace {

TEST(FinishOutput, CopiesAllButTheLeadingLineBreak) {
  struct Case {
    const char* name;
    std::string capture;
    std::string expected;
  };
  // 512 bytes, so a capture is one or two whole blocks plus the leading break.
  const std::string block(512, 'x');
  // 0x1A is dropped wherever it stands, while CR, NUL, 0xFF and quotes pass through unchanged.
  const Case cases[] = {
      {"empty first line keeps the next break", "\n\nsecond", "\nsecond"},
      {"one plus a whole block", "\n" + block, block},
      {"one plus two whole blocks", "\n" + block + block, block + block},
      {"empty capture", "", ""},
      {"only the leading break", "\n", ""},
      {"end-of-file bytes dropped", "\nab\x1A" "c\n\x1A", "abc\n"},
      {"other bytes unchanged", std::string("\n\r\0\xff\"", 5), std::string("\r\0\xff\"", 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file("temp.txt", c.capture);
    network::finish_output("out.net");
    EXPECT_EQ(read_file("out.net"), c.expected);
    // The capture itself is left as it was.
    EXPECT_EQ(read_file("temp.txt"), c.capture);
  }
}

TEST(FinishOutput, ReplacesALongerOldFile) {
  TempDir dir;
  // The old file of 5000 bytes ends up holding just the three new ones.
  write_file("out.net", std::string(5000, 'o'));
  write_file("temp.txt", "\nnew");
  network::finish_output("out.net");
  EXPECT_EQ(read_file("out.net"), "new");
}

TEST(FinishOutput, MissingCaptureLeavesAnEmptyFile) {
  TempDir dir;
  write_file("out.net", "old");
  // With no temp.txt, the old content is still replaced, by nothing.
  network::finish_output("out.net");
  EXPECT_EQ(read_file("out.net"), "");
}

}  // namespace
}  // namespace tesmur::test
