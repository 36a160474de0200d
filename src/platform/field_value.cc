/*
 * Writes a value into a field's bytes according to its type letter and reports whether it fit.
 * Text for an N field is read as a number, and a number for any other field becomes text first.
 */
#include "platform/field_value.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/text.h"

namespace tesmur {
namespace {

// Only the first non-blank character counts: "yes" gives 'T' and "no" gives 'F'; anything else, or
// blank text, gives a blank.
char logical_letter(std::string_view text) {
  text = text::trim_left(text);
  if (text.empty()) return ' ';
  switch (text[0]) {
    case 'T': case 't': case 'Y': case 'y': return 'T';
    case 'F': case 'f': case 'N': case 'n': return 'F';
    default: return ' ';
  }
}

}  // namespace

StoreResult store_text(const FieldDef& field, std::string_view text, char* out) {
  const size_t width = static_cast<size_t>(field.width);
  switch (field.type) {
    case 'N':
      return store_number(field, text::number_from_text(text), out);
    case 'L':
      std::memset(out, ' ', width);
      out[0] = logical_letter(text);
      return StoreResult::kStored;
    default: {
      const size_t n = std::min(text.size(), width);
      // The text may be a view of this very field (a field put of its own
      // shifted text), so the bytes may overlap.
      if (n > 0) std::memmove(out, text.data(), n);
      std::memset(out + n, ' ', width - n);
      // Only a cut that drops non-blanks counts: "ab  " into width 2 is kStored, while "abc" is
      // kCut.
      if (n < text.size() && !text::trim_right(text.substr(n)).empty()) return StoreResult::kCut;
      return StoreResult::kStored;
    }
  }
}

StoreResult store_number(const FieldDef& field, double value, char* out) {
  const size_t width = static_cast<size_t>(field.width);
  if (field.type != 'N') return store_text(field, number_as_text(value), out);
  const std::string digits = text::format_number(value, field.width, field.decimals);
  // An infinite or NaN value, or one with too many digits, blanks the field rather than leaving
  // part of a number.
  if (!std::isfinite(value) || digits.size() > width) {
    std::memset(out, ' ', width);
    return StoreResult::kTooWide;
  }
  std::memcpy(out, digits.data(), width);
  return StoreResult::kStored;
}

std::string number_as_text(double value) {
  // Whole values under 1e15 print as integers; others take ten decimals with trailing zeros and a
  // bare point stripped, so 2.5 gives "2.5".
  if (value == std::floor(value) && std::fabs(value) < 1e15) return text::plain(static_cast<int64_t>(value));
  std::string s = text::format_number(value, 0, 10);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

}  // namespace tesmur
