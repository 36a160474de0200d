/*
 * Builds the short description of a field used in alerts, and raises a run-time alert when a step
 * needs a character field but finds another type.
 */
#include "platform/fields.h"

#include "platform/alert.h"

namespace tesmur {
namespace {

// The type in words, as a user who saved the table would know it.
std::string type_in_words(char type) {
  switch (type) {
    case 'N': return "numeric";
    case 'F': return "a floating-point number";
    case 'L': return "logical";
    case 'D': return "a date";
    case 'M': return "a memo";
    default: return std::string("of type ") + type;
  }
}

}  // namespace

std::string field_shape(const FieldDef& field) {
  // Type letter, a blank and the width, then ".decimals" only when nonzero: N with width 9 and 3
  // decimals gives "N 9.3", and C 8 gives "C 8".
  std::string shape = std::string(1, field.type) + " " + std::to_string(field.width);
  if (field.decimals != 0) shape += "." + std::to_string(field.decimals);
  return shape;
}

void check_text_field(Alert& alert, const WorkArea& area, int field) {
  // An index outside the field list, such as the -1 of an absent field, raises nothing.
  if (field < 0 || static_cast<size_t>(field) >= area.fields().size()) return;
  const FieldDef& def = area.fields()[static_cast<size_t>(field)];
  if (def.type == 'C') return;
  const std::string at = "field " + def.name + " of " + area.table_name();
  AlertInfo info;
  info.kind = ErrorKind::kRunTime;
  info.code = ErrorCode::kFieldNotText;
  info.where = at;
  info.text = at + " is " + type_in_words(def.type) + " (" + field_shape(def) + "); it must be a character field";
  info.place = at;
  alert.raise(info);
}

}  // namespace tesmur
