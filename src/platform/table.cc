#include "platform/table.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>

namespace tesmur {
namespace {

// Open tables by path; an entry lives as long as some work area holds it.
std::map<std::string, std::weak_ptr<TableFiles>>& open_tables() {
  static std::map<std::string, std::weak_ptr<TableFiles>> tables;
  return tables;
}

size_t extension_start(std::string_view name) {
  const size_t slash = name.find_last_of('/');
  const size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return std::string_view::npos;
  return dot;
}

}  // namespace

std::string with_extension(std::string_view name, std::string_view extension) {
  std::string out(name);
  if (extension_start(name) == std::string_view::npos) out += extension;
  return out;
}

std::string memo_name(std::string_view table_name) {
  const size_t dot = extension_start(table_name);
  std::string out(table_name.substr(0, dot));
  return out + ".dbt";
}

std::string path_key(std::string_view name) {
  std::error_code ignored;
  std::filesystem::path path = std::filesystem::absolute(std::filesystem::path(name), ignored);
  return path.lexically_normal().string();
}

std::shared_ptr<TableFiles> find_open_table(const std::string& key) {
  auto& tables = open_tables();
  auto found = tables.find(key);
  if (found == tables.end()) return nullptr;
  std::shared_ptr<TableFiles> files = found->second.lock();
  if (!files) tables.erase(found);
  return files;
}

void register_open_table(const std::shared_ptr<TableFiles>& files) {
  auto& tables = open_tables();
  for (auto it = tables.begin(); it != tables.end();) {
    it = it->second.expired() ? tables.erase(it) : std::next(it);
  }
  tables[files->key] = files;
}

std::shared_ptr<TableFiles> create_table_files(const std::string& file, const std::vector<FieldDef>& fields,
                                               FileErrors& errors) {
  const std::string key = path_key(file);
  if (find_open_table(key)) {
    errors.set(ErrorCode::kCannotCreate, "cannot create " + file + ": it is open in a work area");
    return nullptr;
  }
  auto files = std::make_shared<TableFiles>();
  files->key = key;
  files->dbf = DbfFile::create(key, file, fields, errors);
  if (!files->dbf) return nullptr;
  const std::string memo = memo_name(file);
  bool has_memo = false;
  for (const FieldDef& field : fields) has_memo = has_memo || field.type == 'M';
  if (has_memo) {
    files->memo = MemoFile::create(path_key(memo), memo, errors);
    if (!files->memo) return nullptr;
  } else if (::unlink(path_key(memo).c_str()) != 0 && errno != ENOENT) {
    errors.set(ErrorCode::kCannotCreate, "cannot remove the old memo file " + memo + ": " + std::strerror(errno));
    return nullptr;
  }
  return files;
}

}  // namespace tesmur
