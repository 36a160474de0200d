// Field lookup for the steps: a field the table lacks raises the alert
// (through the engine's lookup by name) where the step first needs it.
#pragma once

#include <string_view>

#include "platform/engine.h"

namespace tesmur {

// Position of `name` in the open table; -1 (after the alert) when absent.
// A closed area gives -1 without alert: its first positioning raises it.
inline int need_field(WorkArea& area, std::string_view name) {
  int field = area.field_index(name);
  if (field < 0 && area.is_open()) area.get(name);  // raises "field not found"
  return field;
}

}  // namespace tesmur
