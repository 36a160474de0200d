// How a value is written into a field's bytes in a record: text padded or
// cut, numbers right-aligned and rounded to the field's decimals.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine.h"

namespace tesmur {

enum class StoreResult {
  kStored,
  kCut,       // text cut to the width, losing characters other than blanks
  kTooWide,   // number wider than the field; the field is left blank
};

// Writes `text` into the field at `out` (C, L, D and other types; N fields
// read the text as a number). Memo fields are not written here.
StoreResult store_text(const FieldDef& field, std::string_view text, char* out);
StoreResult store_number(const FieldDef& field, double value, char* out);

// The text that a number takes in a text or memo field.
std::string number_as_text(double value);

}  // namespace tesmur
