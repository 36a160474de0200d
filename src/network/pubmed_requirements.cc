#include "network/pubmed_requirements.h"

#include <string>

#include "platform/alert.h"
#include "platform/fields.h"
#include "platform/runtime.h"

namespace tesmur::network {
namespace {

// Position of the field, checked for text when the table has it.
int text_field(Runtime& rt, WorkArea& table, const char* name) {
  const int field = table.field_index(name);
  check_text_field(rt.alert, table, field);
  return field;
}

void check_key_widths(Runtime& rt, WorkArea& ti, int ti_key, WorkArea& mh, int mh_key) {
  if (ti_key < 0 || mh_key < 0) return;
  const FieldDef& in_ti = ti.fields()[static_cast<size_t>(ti_key)];
  const FieldDef& in_mh = mh.fields()[static_cast<size_t>(mh_key)];
  if (in_ti.width == in_mh.width) return;
  AlertInfo info;
  info.kind = ErrorKind::kRunTime;
  info.code = ErrorCode::kKeyWidths;
  info.where = "article keys NR of ti.dbf and mh.dbf";
  info.text = "field NR of ti.dbf is " + field_shape(in_ti) + " and field NR of mh.dbf is " + field_shape(in_mh) +
              "; the article keys must have the same width in both tables, because the occurrence matrix "
              "compares them as stored";
  info.place = info.where;
  rt.alert.raise(info);
}

}  // namespace

void check_pubmed_tables(Runtime& rt) {
  // The tables are read here apart from the run's work areas and its alert:
  // a damaged table or a missing memo file is reported by the steps that
  // open them, as often as before.
  CountingAlert quiet;
  const bool unique = false;
  WorkArea ti(quiet, unique), mh(quiet, unique);
  ti.open("ti.dbf");
  const int ti_key = text_field(rt, ti, "nr");
  if (ti.reccount() > 0) text_field(rt, ti, "cr");  // read only for an article's label
  mh.open("mh.dbf");
  const int mh_key = text_field(rt, mh, "nr");
  text_field(rt, mh, "mh");
  check_key_widths(rt, ti, ti_key, mh, mh_key);
}

}  // namespace tesmur::network
