// Table creation: from a field list, from the rows of a structure table, or
// with the fields of the open table; and the structure table itself.

#include <algorithm>
#include <cstring>
#include <set>

#include "platform/alert.h"
#include "platform/engine.h"
#include "platform/field_value.h"
#include "platform/table.h"
#include "platform/table_index.h"
#include "platform/text.h"

namespace tesmur {
namespace {

// The structure table: one row per field of the table it describes.
const std::vector<FieldDef>& structure_fields() {
  static const std::vector<FieldDef> kFields = {
      {"FIELD_NAME", 'C', 10, 0}, {"FIELD_TYPE", 'C', 1, 0}, {"FIELD_LEN", 'N', 3, 0}, {"FIELD_DEC", 'N', 4, 0}};
  return kFields;
}

// Brings a field definition to the form the table file keeps; empty when it
// is valid, else why not.
std::string normalize(FieldDef& field) {
  field.name = text::upper(text::trim(field.name));
  if (field.name.size() > 10) field.name.resize(10);
  field.type = text::upper(std::string(1, field.type))[0];
  if (field.name.empty()) return "no field name";
  switch (field.type) {
    case 'C':
      field.decimals = 0;
      if (field.width < 1 || field.width > 254) return "text width " + std::to_string(field.width) + " not in 1..254";
      return {};
    case 'N':
      if (field.width < 1 || field.width > 20) return "numeric width " + std::to_string(field.width) + " not in 1..20";
      if (field.decimals < 0 || (field.decimals > 0 && field.decimals >= field.width - 1))
        return "decimals " + std::to_string(field.decimals) + " do not fit width " + std::to_string(field.width);
      return {};
    case 'M':
      field.width = 10;  // the block number in the memo file, whatever was asked
      field.decimals = 0;
      return {};
    case 'L':
      field.width = 1;
      field.decimals = 0;
      return {};
    case 'D':
      field.width = 8;
      field.decimals = 0;
      return {};
    default:
      return std::string("unknown field type \"") + field.type + "\"";
  }
}

}  // namespace

void WorkArea::create_and_open(const std::string& file, std::vector<FieldDef> fields, const std::string& where) {
  close();
  FileErrors errors;
  std::shared_ptr<TableFiles> files = create_table_files(file, fields, errors);
  if (!files) {
    raise_file_error(where, errors);
    return;
  }
  register_open_table(files);
  table_ = std::make_unique<Table>(std::move(files), file);
  stand_on(1);
}

void WorkArea::create(std::string_view name, const std::vector<FieldDef>& fields) {
  const std::string file = with_extension(name, ".dbf");
  const std::string where = "create " + file;
  std::vector<FieldDef> checked;
  std::set<std::string> names;
  for (FieldDef field : fields) {
    std::string why = normalize(field);
    if (why.empty() && !names.insert(field.name).second) why = "field " + field.name + " given twice";
    if (!why.empty()) {
      raise(static_cast<int>(ErrorCode::kBadStructure), where, why + " in the fields of " + file, where);
      continue;
    }
    checked.push_back(field);
  }
  create_and_open(file, std::move(checked), where);
}

void WorkArea::create_structure_table(std::string_view name) {
  const std::string file = with_extension(name, ".dbf");
  create_and_open(file, structure_fields(), "create " + file);
}

void WorkArea::create_from(std::string_view name, std::string_view structure) {
  const std::string file = with_extension(name, ".dbf");
  const std::string source = with_extension(structure, ".dbf");
  const std::string where = "create " + file + " from " + source;
  // The structure table may be open in this or another work area; its files
  // are then shared, with any rows not yet written back.
  std::shared_ptr<TableFiles> shared = find_open_table(path_key(source));
  std::unique_ptr<DbfFile> own;
  DbfFile* rows = shared ? shared->dbf.get() : nullptr;
  if (rows == nullptr) {
    FileErrors errors;
    bool missing = false;
    own = DbfFile::open(path_key(source), source, errors, &missing);
    if (missing) errors.set(ErrorCode::kCannotOpen, "structure table " + source + " is missing");
    if (!own) {
      raise_file_error(where, errors);
      return;
    }
    raise_file_error(where, errors);
    rows = own.get();
  }
  int columns[4] = {-1, -1, -1, -1};
  const std::vector<FieldDef>& defs = rows->fields();
  for (size_t i = 0; i < defs.size(); ++i) {
    for (int c = 0; c < 4; ++c) {
      if (defs[i].name == structure_fields()[static_cast<size_t>(c)].name) columns[c] = static_cast<int>(i);
    }
  }
  if (columns[0] < 0 || columns[1] < 0 || columns[2] < 0) {
    raise(static_cast<int>(ErrorCode::kBadStructure), where,
          source + " is not a structure table (it needs FIELD_NAME, FIELD_TYPE and FIELD_LEN)", where);
    return;
  }
  auto column = [&](const char* record, int c) {
    const int f = columns[c];
    if (f < 0) return std::string_view();
    return std::string_view(record + rows->offset(f), static_cast<size_t>(defs[static_cast<size_t>(f)].width));
  };
  std::vector<FieldDef> fields;
  std::set<std::string> names;
  for (int64_t r = 1; r <= rows->count(); ++r) {
    const char* record = rows->read(r);
    if (record == nullptr) {
      raise_file_error(where, rows->errors());
      return;
    }
    FieldDef field;
    field.name = std::string(column(record, 0));
    const std::string_view type = text::trim(column(record, 1));
    field.type = type.empty() ? ' ' : type[0];
    field.width = static_cast<int>(text::number_from_text(column(record, 2)));
    field.decimals = static_cast<int>(text::number_from_text(column(record, 3)));  // blank reads as 0
    std::string why = normalize(field);
    if (why.empty() && !names.insert(field.name).second) why = "field " + field.name + " given twice";
    if (!why.empty()) {
      raise(static_cast<int>(ErrorCode::kBadStructure), where,
            "row " + std::to_string(r) + " of " + source + " defines no valid field: " + why, where);
      continue;
    }
    fields.push_back(field);
  }
  own.reset();
  shared.reset();
  if (fields.empty()) {
    raise(static_cast<int>(ErrorCode::kBadStructure), where, source + " defines no field", where);
    return;
  }
  create_and_open(file, std::move(fields), where);
}

void WorkArea::copy_structure(std::string_view to) {
  if (!require_table("copy structure")) return;
  const std::string file = with_extension(to, ".dbf");
  const std::string where = "copy structure to " + file;
  FileErrors errors;
  // The empty copy keeps the code page: its records will hold texts alike.
  std::shared_ptr<TableFiles> files =
      create_table_files(file, table_->dbf().fields(), errors, table_->dbf().code_page());
  if (files) {
    files->dbf->flush();
    FileErrors& dbf_errors = files->dbf->errors();
    if (dbf_errors.failed()) errors.set(dbf_errors.take().code, "cannot write " + file);
  }
  raise_file_error(where, errors);
}

void WorkArea::copy_structure_extended(std::string_view to) {
  if (!require_table("copy structure extended")) return;
  const std::string file = with_extension(to, ".dbf");
  const std::string where = "copy structure extended to " + file;
  FileErrors errors;
  std::shared_ptr<TableFiles> files = begin_table_files(file, structure_fields(), errors);
  if (!files) {
    raise_file_error(where, errors);
    return;
  }
  DbfFile& out = *files->dbf;
  for (const FieldDef& field : table_->dbf().fields()) {
    // A field that no new table can have (a type or width of another
    // writer, or damage) is reported against the table it comes from.
    FieldDef checked = field;
    const std::string why = normalize(checked);
    if (!why.empty()) {
      raise(static_cast<int>(ErrorCode::kBadStructure), where,
            "field " + field.name + " of " + table_->name() + " cannot be copied into a new table: " + why, where);
      continue;
    }
    char* record = out.append();
    if (record == nullptr) break;
    // Built by appending: GCC 12 at -O3 reports a false overlap (-Wrestrict)
    // for a literal followed by temporaries joined with +.
    std::string row(1, ' ');
    row += text::pad_right(field.name, 10);
    row += field.type;
    row += text::right(field.width, 3);
    row += text::right(field.decimals, 4);
    std::memcpy(record, row.data(), std::min<size_t>(row.size(), static_cast<size_t>(out.record_length())));
  }
  commit_new_table(files, where);
}

}  // namespace tesmur
