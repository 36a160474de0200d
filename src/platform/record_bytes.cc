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

}  // namespace tesmur
