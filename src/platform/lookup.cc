// A work area's orders and searches: index build and open, key lookup,
// filter and locate.

#include <algorithm>
#include <cstring>

#include "platform/alert.h"
#include "platform/engine.h"
#include "platform/table.h"
#include "platform/table_index.h"
#include "platform/text.h"

namespace tesmur {

// index_ is emptied before saving, so the area has no index afterwards even when the save fails;
// only a dirty index is written, and a failed save is raised as a close error.
void WorkArea::drop_index() {
  if (!index_) return;
  std::unique_ptr<Index> index = std::move(index_);
  if (index->dirty) {
    FileErrors errors;
    if (!index->save(errors)) raise_file_error("close " + index->name(), errors);
  }
}

// Every key field is checked against the table before the current index is dropped, so an unknown
// field or an empty key leaves the open order in place.
void WorkArea::index_on(const KeyExpr& key, std::string_view file) {
  if (!require_table("index on")) return;
  const std::string name = with_extension(file, ".idx");
  const std::string where = "index on " + name;
  const DbfFile& dbf = table_->dbf();
  std::vector<Index::KeyField> fields;
  for (const std::string& field_name : key.fields) {
    const int field = field_index(field_name);
    if (field < 0) {
      const std::string text = "field " + text::upper(field_name) + " not found in " + table_->name();
      raise(static_cast<int>(ErrorCode::kFieldNotFound), where, text, where);
      return;
    }
    const FieldDef& def = dbf.fields()[static_cast<size_t>(field)];
    fields.push_back({def.name, field, dbf.offset(field), def.width});
  }
  if (fields.empty()) {
    raise(static_cast<int>(ErrorCode::kFieldNotFound), where, "the key of " + name + " names no field", where);
    return;
  }
  drop_index();
  // The new index is built only when the table is still there after drop_index.
  if (!table_) return;
  auto index = std::make_unique<Index>(path_key(name), name, std::move(fields), unique_mode_, key.upper);
  if (!index->build(table_->dbf())) {
    check_files(where);
    return;
  }
  FileErrors errors;
  index->save(errors);  // after a failure the order still serves this area
  index_ = std::move(index);
  raise_file_error(where, errors);
  if (table_) top();
}

// The file is loaded and resolved against the table's fields before the current index is dropped,
// so one that fails leaves the open order in use.
void WorkArea::set_index(std::string_view file) {
  if (!require_table("set index")) return;
  const std::string name = with_extension(file, ".idx");
  const std::string where = "set index " + name;
  FileErrors errors;
  std::unique_ptr<Index> index = Index::load(path_key(name), name, errors);
  if (!index) {
    raise_file_error(where, errors);
    return;
  }
  std::string why;
  if (!index->resolve(table_->dbf(), &why)) {
    raise(static_cast<int>(ErrorCode::kCannotOpen), where, why, where);
    return;
  }
  drop_index();
  if (!table_) return;
  index_ = std::move(index);
  top();
}

void WorkArea::clear_orders() {
  if (!index_) return;
  drop_index();
}

// Compares only as many bytes as the key has, cut to the key width: with a width of 10, "SMI"
// matches any key that starts with those three bytes.
bool WorkArea::seek(std::string_view key) {
  found_ = false;
  if (!require_table("seek")) return false;
  if (!index_) {
    const std::string where = "seek in " + table_->name();
    raise(static_cast<int>(ErrorCode::kCannotOpen), where, "no index is open for " + table_->name(), where);
    stand_on(0);
    return false;
  }
  const RecordIndex& order = index_->order();
  const size_t length = std::min(key.size(), static_cast<size_t>(order.key_width()));
  auto matches = [&](const RecordIndex::Cursor& c) {
    return !order.at_end(c) && std::memcmp(order.key(c), key.data(), length) == 0;
  };
  RecordIndex::Cursor c = order.lower_bound(key);
  if (!filter_) {
    // The first match in order is also the first of its key value, so it is
    // traversed in unique mode too.
    index_->cursor = matches(c) ? c : order.end();
    stand_on_cursor();
    found_ = !eof();
    return found_;
  }
  // Under a filter the matching entries are walked in order, skipping those that traversed()
  // refuses, until one is visible.
  for (; matches(c); order.next(c)) {
    if (!index_->traversed(c)) continue;
    index_->cursor = c;
    stand_on_cursor();
    if (visible()) {
      found_ = true;
      return true;
    }
  }
  // Under a filter a miss leaves the area on the next visible record.
  index_->cursor = c;
  stand_on_cursor();
  settle_forward();
  return false;
}

void WorkArea::set_filter(RecordTest test) { filter_ = std::move(test); }

// Scans from the top in the current order and stops on the first record the test accepts;
// otherwise the loop ends at eof or when the table is gone.
bool WorkArea::locate(const RecordTest& test) {
  found_ = false;
  if (!require_table("locate")) return false;
  for (top(); table_ && !eof(); step_forward(), settle_forward()) {
    if (test(*this)) {
      found_ = true;
      return true;
    }
  }
  return false;
}

}  // namespace tesmur
