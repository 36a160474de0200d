/*
 * Pins the byte-level text rules of platform/text. Comparisons use unsigned bytes and only the
 * sign of their result. Trimming removes blanks only. Case mapping changes ASCII letters only. The
 * tests also cover reading a number from the front of a text, rounding half away from zero, and
 * right-aligned number formats that grow rather than cut. Each table test runs its cases under
 * SCOPED_TRACE, so a failure names its input.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include <string>

namespace tesmur::test {
namespace {

// The tests check only the sign of a comparison, so any negative or positive result maps to -1 or
// 1.
int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

TEST(TextRules, ComparePrefixLooksAtTheRightHandLength) {
  struct Case {
    const char* left;
    const char* right;
    int expected;
  };
  const Case cases[] = {
      {"abc", "ab", 0},   // only as many characters as the right text has
      {"ab", "abc", -1},  // a left text that ends first is smaller
      {"abd", "abc", 1},  {"abb", "abc", -1}, {"x", "", 0},  // anything equals an empty right text
      {"", "", 0},        {"", "a", -1},      {"a ", "a", 0},
      {"\xE9", "z", 1},   // unsigned bytes: 0xE9 sorts above 'z'
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.left) + " vs " + c.right);
    EXPECT_EQ(sign(text::compare_prefix(c.left, c.right)), c.expected);
  }
}

TEST(TextRules, CompareBytesIsUnsignedAndWhole) {
  EXPECT_GT(text::compare_bytes("\xE9", "z"), 0);
  EXPECT_LT(text::compare_bytes("ab", "abc"), 0);
  EXPECT_GT(text::compare_bytes("abc", "ab"), 0);
  EXPECT_EQ(text::compare_bytes("abc", "abc"), 0);
  // Unlike compare_prefix, where "a " against "a" is 0, an exact match counts a trailing blank as
  // a difference.
  EXPECT_FALSE(text::equals_exact("ab", "ab "));
}

TEST(TextRules, PresentMeansAboveABlank) {
  EXPECT_FALSE(text::is_present(""));
  EXPECT_FALSE(text::is_present(" x"));
  // Tab is 0x09, below the blank 0x20, so a text led by a tab is not present.
  EXPECT_FALSE(text::is_present("\tx"));  // a tab sorts below the blank
  EXPECT_TRUE(text::is_present("!"));
  EXPECT_TRUE(text::is_present("\xE9"));
}

TEST(TextRules, TrimmingRemovesBlanksOnly) {
  // Only spaces are removed. Tab, CR and LF at either end stay.
  EXPECT_EQ(text::trim_right(" \ta \r\n  "), " \ta \r\n");
  EXPECT_EQ(text::trim_left("  \ta "), "\ta ");
  EXPECT_EQ(text::trim("   "), "");
  EXPECT_EQ(text::trim(" a b "), "a b");
}

TEST(TextRules, CaseMappingTouchesAsciiLettersOnly) {
  EXPECT_EQ(text::upper("aZ\xE9\xC9-1"), "AZ\xE9\xC9-1");
  EXPECT_EQ(text::lower("Az\xC9\xE9-1"), "az\xC9\xE9-1");
}

TEST(TextRules, PadRightPadsOrCuts) {
  EXPECT_EQ(text::pad_right("ab", 4), "ab  ");
  EXPECT_EQ(text::pad_right("abcdef", 3), "abc");
  EXPECT_EQ(text::pad_right("", 0), "");
}

TEST(TextRules, NumberFromText) {
  struct Case {
    const char* in;
    double expected;
  };
  // A leading run of blanks and tabs, a sign, digits with one point, and an exponent count only
  // when digits follow. Reading stops at the first other byte: "1e+" gives 1, "1,5" gives 1,
  // "0x10" gives 0 and "--1" gives 0.
  const Case cases[] = {
      {"  12abc", 12},   {"\t -3.5", -3.5}, {" \t-3.5", -3.5}, {"+7", 7},       {"1e3", 1000},  {"2.5E-1x", 0.25}, {"1e", 1},  {"1e+", 1},
      {".5", 0.5},       {"5.", 5},       {"-.5", -0.5},  {"-", 0},          {".", 0},   {"abc", 0},
      {"", 0},           {"1,5", 1},      {"0x10", 0},    {"--1", 0},        {"007", 7}, {"1 2", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.in + "\"");
    EXPECT_DOUBLE_EQ(text::number_from_text(c.in), c.expected);
  }
}

TEST(TextRules, RoundHalfAwayFromZero) {
  struct Case {
    double value;
    int decimals;
    double expected;
  };
  // 2.675 and 1.005 lie just below their halves as doubles yet round up, while 12.499999999999998
  // and 0.49999999999999994 round down. Any allowance for representation error is narrower than
  // those gaps.
  const Case cases[] = {
      {1.0 / 16, 3, 0.063}, {-1.0 / 16, 3, -0.063}, {2.5, 0, 3},      {-2.5, 0, -3},  {0.5, 0, 1},
      {1.4999, 0, 1},       {2.675, 2, 2.68},       {1.005, 2, 1.01}, {0.125, 2, 0.13}, {-0.0001, 2, 0},
      {123.456, 0, 123},    {12.499999999999998, 0, 12}, {0.49999999999999994, 0, 0}, {-12.499999999999998, 0, -12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " to " + std::to_string(c.decimals));
    EXPECT_DOUBLE_EQ(text::round_half_away(c.value, c.decimals), c.expected);
  }
}

TEST(TextRules, FormatNumberRightAlignsAndNeverCuts) {
  // 1/16 is 0.0625, which rounds half away to 0.063, right-aligned in 9.
  EXPECT_EQ(text::format_number(1.0 / 16, 9, 3), "    0.063");
  EXPECT_EQ(text::format_number(12, 5), "   12");
  EXPECT_EQ(text::format_number(-1.5, 5), "   -2");
  EXPECT_EQ(text::format_number(3.5, 5, 2), " 3.50");
  // A number wider than the width is written whole.
  EXPECT_EQ(text::format_number(123456, 3), "123456");
  EXPECT_EQ(text::format_number(-0.0001, 6, 2), "  0.00");  // no "-0.00"
}

TEST(TextRules, IntegerFormats) {
  EXPECT_EQ(text::plain(-12), "-12");
  EXPECT_EQ(text::plain(0), "0");
  EXPECT_EQ(text::right(5), "         5");
  EXPECT_EQ(text::right(12345678901LL), "12345678901");
  // In these examples right gives width 10, widening for longer numbers, and recno_text gives
  // width 7.
  EXPECT_EQ(text::recno_text(123), "    123");
}

}  // namespace
}  // namespace tesmur::test
