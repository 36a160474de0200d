// Field lookup for the steps: a field the table lacks raises the alert
// (through the engine's lookup by name) where the step first needs it.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine.h"

namespace tesmur {

class Alert;

// Position of `name` in the open table; -1 (after the alert) when absent.
// A closed area gives -1 without alert: its first positioning raises it.
inline int need_field(WorkArea& area, std::string_view name) {
  int field = area.field_index(name);
  if (field < 0 && area.is_open()) area.get(name);  // raises "field not found"
  return field;
}

// A field's type letter and width, and the decimals of a number that has
// them, as the alerts and the docs write it ("C 8", "N 10", "N 9.3").
std::string field_shape(const FieldDef& field);

// A field that a step reads as text must be a character field: a number is
// stored right-aligned, so its text would begin with blanks. Another type
// raises the alert naming the table, the field and what is needed; after
// Ignore the field is read as stored. A field of -1 is passed over.
void check_text_field(Alert& alert, const WorkArea& area, int field);

// need_field for a field that the step reads as text: absent, or not a
// character field, raises the alert.
inline int need_text_field(Alert& alert, WorkArea& area, std::string_view name) {
  int field = need_field(area, name);
  check_text_field(alert, area, field);
  return field;
}

}  // namespace tesmur
