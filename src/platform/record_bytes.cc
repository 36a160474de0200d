// Whole records as stored: the fast way to copy rows between tables of the
// same fields, or to append rows whose field texts are already laid out.

#include <algorithm>
#include <cstring>

#include "platform/dbf_file.h"
#include "platform/engine.h"
#include "platform/table.h"
#include "platform/table_index.h"

namespace tesmur {

std::string_view WorkArea::record_bytes() const {
  if (!table_ || eof()) return {};
  const char* record = current_record();
  if (record == nullptr) return {};
  return {record, static_cast<size_t>(table_->dbf().record_length())};
}

void WorkArea::append_record_bytes(std::string_view bytes) {
  const char* where = "append";
  if (!require_table(where) || !append_record(where)) return;
  char* record = current_record();
  if (record == nullptr) return;
  const DbfFile& dbf = table_->dbf();
  const size_t length = std::min(bytes.size(), static_cast<size_t>(dbf.record_length()));
  if (!index_) {
    std::memcpy(record, bytes.data(), length);
    record_changed();
    return;
  }
  // Field by field, so that the active index follows the key.
  record[0] = bytes.empty() ? ' ' : bytes[0];
  std::string field_bytes;
  for (size_t f = 0; f < dbf.fields().size(); ++f) {
    const size_t offset = static_cast<size_t>(dbf.offset(static_cast<int>(f)));
    field_bytes.assign(static_cast<size_t>(dbf.fields()[f].width), ' ');
    if (offset < length) std::memcpy(field_bytes.data(), bytes.data() + offset, std::min(field_bytes.size(), length - offset));
    put_bytes(static_cast<int>(f), field_bytes.data());
  }
}

void WorkArea::append_records_bytes(std::string_view bytes) {
  const char* where = "append";
  if (bytes.empty() || !require_table(where)) return;
  DbfFile& dbf = table_->dbf();
  const size_t length = static_cast<size_t>(dbf.record_length());
  if (index_ || length == 0) {
    for (size_t at = 0; at + length <= bytes.size() && table_; at += length)
      append_record_bytes(bytes.substr(at, length));
    return;
  }
  // Straight into the table's pages: each record is copied before the next
  // append, which may write its page back and reuse it.
  table_->release();
  for (size_t at = 0; at + length <= bytes.size(); at += length) {
    char* record = dbf.append();
    if (record == nullptr) {
      stand_on(dbf.count());
      check_files(where);
      return;
    }
    std::memcpy(record, bytes.data() + at, length);
  }
  stand_on(dbf.count());
}

}  // namespace tesmur
