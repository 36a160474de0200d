// An index file written from an order the caller already knows, for tables
// too large to sort in memory once more.

#include "platform/dbf_file.h"
#include "platform/engine.h"
#include "platform/file_error.h"
#include "platform/table.h"
#include "platform/table_index.h"
#include "platform/text.h"

namespace tesmur {

void WorkArea::write_index_in_order(const KeyExpr& key, std::string_view file, const std::vector<uint32_t>& recnos,
                                    const KeyWriter& key_of) {
  if (!require_table("index on")) return;
  const std::string name = with_extension(file, ".idx");
  const DbfFile& dbf = table_->dbf();
  std::vector<Index::KeyField> fields;
  for (const std::string& field_name : key.fields) {
    const int field = field_index(field_name);
    if (field < 0) break;
    const FieldDef& def = dbf.fields()[static_cast<size_t>(field)];
    fields.push_back({def.name, field, dbf.offset(field), def.width});
  }
  if (fields.size() != key.fields.size()) {
    index_on(key, file);  // which reports the missing field
    return;
  }
  Index index(path_key(name), name, std::move(fields), unique_mode_, key.upper);
  FileErrors errors;
  bool in_order = false;
  if (index.save_in_order(table_->dbf(), recnos, key_of, errors, &in_order)) return;
  if (errors.failed()) {
    raise_file_error("index on " + name, errors);
  } else if (in_order) {
    check_files("index on " + name);  // a record that could not be read
  } else {
    index_on(key, file);
  }
}

}  // namespace tesmur
