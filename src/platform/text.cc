#include "platform/text.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tesmur::text {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int sign_of(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

}  // namespace

int compare_prefix(std::string_view left, std::string_view right) {
  const size_t n = std::min(left.size(), right.size());
  if (n > 0) {
    const int c = std::memcmp(left.data(), right.data(), n);
    if (c != 0) return sign_of(c);
  }
  return left.size() < right.size() ? -1 : 0;
}

int compare_bytes(std::string_view left, std::string_view right) {
  const size_t n = std::min(left.size(), right.size());
  if (n > 0) {
    const int c = std::memcmp(left.data(), right.data(), n);
    if (c != 0) return sign_of(c);
  }
  if (left.size() == right.size()) return 0;
  return left.size() < right.size() ? -1 : 1;
}

std::string_view trim_right(std::string_view s) {
  size_t end = s.size();
  while (end > 0 && s[end - 1] == ' ') --end;
  return s.substr(0, end);
}

std::string_view trim_left(std::string_view s) {
  size_t begin = 0;
  while (begin < s.size() && s[begin] == ' ') ++begin;
  return s.substr(begin);
}

std::string_view trim(std::string_view s) { return trim_left(trim_right(s)); }

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string pad_right(std::string_view s, size_t width) {
  std::string out(s.substr(0, std::min(s.size(), width)));
  out.resize(width, ' ');
  return out;
}

double number_from_text(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  const size_t start = i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < s.size() && is_digit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    size_t j = i + 1;
    size_t fraction = 0;
    while (j < s.size() && is_digit(s[j])) ++j, ++fraction;
    // A lone point continues the number only when digits stand on one side.
    if (digits + fraction > 0) {
      i = j;
      digits += fraction;
    }
  }
  if (digits == 0) return 0;
  // The exponent belongs to the number only when at least one digit follows.
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && is_digit(s[j])) {
      while (j < s.size() && is_digit(s[j])) ++j;
      i = j;
    }
  }
  // strtod gives the correctly rounded value of exactly the part scanned.
  const std::string scanned(s.substr(start, i - start));
  return std::strtod(scanned.c_str(), nullptr);
}

double round_half_away(double value, int decimals) {
  if (!std::isfinite(value)) return value;
  static const double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const double scale = decimals >= 0 && decimals <= 22 ? kPowers[decimals] : std::pow(10.0, decimals);
  const double scaled = value * scale;
  const double magnitude = std::fabs(scaled);
  const double floor_part = std::floor(magnitude);
  // A decimal half such as 2.675 is stored a hair below or above the half;
  // within a few units of the last place it counts as the half itself. A
  // whole-number half is stored exactly, so without decimals the test is
  // exact: 12.499999999999998 is not a half.
  const double tolerance = decimals == 0 ? 0.0 : magnitude * 4 * DBL_EPSILON;
  double rounded = floor_part;
  if (magnitude - floor_part >= 0.5 - tolerance) rounded += 1;
  const double result = std::copysign(rounded, value) / scale;
  return result == 0 ? 0.0 : result;  // no negative zero
}

std::string format_number(double value, int width, int decimals) {
  if (decimals < 0) decimals = 0;
  const bool whole = decimals == 0 && std::fabs(value) < 1e18 && value == std::floor(value);
  double rounded = whole ? value : round_half_away(value, decimals);
  char buffer[512];
  std::string out;
  if (decimals == 0 && std::fabs(rounded) < 1e18) {
    // Whole numbers, the common case, without the formatted print.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<int64_t>(rounded)).ptr;
    out.assign(buffer, end);
    if (width > 0 && out.size() < static_cast<size_t>(width)) out.insert(0, static_cast<size_t>(width) - out.size(), ' ');
    return out;
  }
  int n = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, rounded);
  if (n < 0 || static_cast<size_t>(n) >= sizeof buffer) {
    // Beyond any field width; the caller's width check rejects it.
    out.assign(static_cast<size_t>(width) + 1, '*');
    return out;
  }
  out.assign(buffer, static_cast<size_t>(n));
  // "-0.00" after rounding a tiny negative value reads as zero.
  if (out[0] == '-' && out.find_first_not_of("-0.") == std::string::npos) out.erase(0, 1);
  if (width > 0 && out.size() < static_cast<size_t>(width)) out.insert(0, static_cast<size_t>(width) - out.size(), ' ');
  return out;
}

std::string plain(int64_t n) { return std::to_string(n); }

std::string right(int64_t n, int width) {
  std::string out = std::to_string(n);
  if (width > 0 && out.size() < static_cast<size_t>(width)) out.insert(0, static_cast<size_t>(width) - out.size(), ' ');
  return out;
}

}  // namespace tesmur::text
