// Text rules shared by every step: comparisons on unsigned bytes, trimming of
// blanks only, ASCII-only case mapping, number from text and the number
// formats of the output files. Steps call these; none re-implements them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tesmur::text {

// Prefix comparison: looks at as many characters as `right` has; a `left`
// that ends first counts as smaller. Returns <0, 0 or >0.
int compare_prefix(std::string_view left, std::string_view right);
inline bool equals_prefix(std::string_view left, std::string_view right) {
  return compare_prefix(left, right) == 0;
}
// Exact comparison: same length, same bytes.
inline bool equals_exact(std::string_view left, std::string_view right) {
  return left == right;
}
// Byte-order comparison of two whole texts (unsigned bytes).
int compare_bytes(std::string_view left, std::string_view right);

// A text greater than a single blank under the prefix comparison: not empty
// and its first byte sorts above the blank.
inline bool is_present(std::string_view s) {
  return !s.empty() && static_cast<unsigned char>(s[0]) > ' ';
}

// Trimming removes blanks (0x20) only; tabs, CR and LF stay.
std::string_view trim_right(std::string_view s);
std::string_view trim_left(std::string_view s);
std::string_view trim(std::string_view s);

// Case mapping of the ASCII letters only.
std::string upper(std::string_view s);
std::string lower(std::string_view s);

// Pads with blanks or cuts to exactly `width` bytes.
std::string pad_right(std::string_view s, size_t width);

// Number from text: skips leading blanks and tabs, then reads an optional
// sign, digits with an optional decimal part and an optional exponent, up to
// the first character that cannot continue the number; 0 when there is none.
double number_from_text(std::string_view s);

// Rounds to `decimals` places, halves away from zero.
double round_half_away(double value, int decimals);

// The number right-aligned in `width` with `decimals` places, rounded halves
// away from zero; a longer number is never cut.
std::string format_number(double value, int width, int decimals = 0);

// Integer formats of the output lines.
std::string plain(int64_t n);                      // no leading blanks
std::string right(int64_t n, int width = 10);      // any other number: 10
inline std::string recno_text(int64_t n) { return right(n, 7); }

}  // namespace tesmur::text
