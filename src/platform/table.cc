/*
 * Keeps one process-wide registry of open table files, keyed by normalized absolute path and
 * holding only weak pointers, so an entry lapses once no work area holds its TableFiles. A new
 * table is made in two steps. begin_table_files writes the table and any memo file under temporary
 * names beside the final ones. commit_table_files then renames the memo file and afterwards the
 * table file into place. create_table_files runs both steps at once, and a TableFiles dropped
 * before its commit deletes the temporary files it still names.
 */
#include "platform/table.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

namespace tesmur {
namespace {

// Open tables by path; an entry lives as long as some work area holds it.
std::map<std::string, std::weak_ptr<TableFiles>>& open_tables() {
  // A function-local static gives one map per process, made on first use; its weak pointers never
  // keep a table's files open.
  static std::map<std::string, std::weak_ptr<TableFiles>> tables;
  return tables;
}

// A dot counts only after the last slash: "mh.dbf" gives 2, while "old.d/mh" gives npos because
// its dot lies in a folder name.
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
  // Without an extension the dot is npos and substr keeps the whole name, so "mh" and "mh.dbf"
  // both give "mh.dbt".
  const size_t dot = extension_start(table_name);
  std::string out(table_name.substr(0, dot));
  return out + ".dbt";
}

std::string path_key(std::string_view name) {
  // Made absolute against the working folder and normalized only lexically, so "./a/../mh.dbf" and
  // "mh.dbf" share one key.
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
  // Expired entries are swept on each registration so the map does not grow with closed tables;
  // the new entry then replaces any under the same key.
  for (auto it = tables.begin(); it != tables.end();) {
    it = it->second.expired() ? tables.erase(it) : std::next(it);
  }
  tables[files->key] = files;
}

TableFiles::~TableFiles() {
  // The files are closed before their temporary names are unlinked; commit clears those names, so
  // only an uncommitted table loses its files.
  dbf.reset();
  memo.reset();
  if (!temp_dbf.empty()) ::unlink(temp_dbf.c_str());
  if (!temp_memo.empty()) ::unlink(temp_memo.c_str());
}

std::shared_ptr<TableFiles> begin_table_files(const std::string& file, const std::vector<FieldDef>& fields,
                                              FileErrors& errors, unsigned char code_page) {
  const std::string key = path_key(file);
  if (find_open_table(key)) {
    errors.set(ErrorCode::kCannotCreate, "cannot create " + file + ": it is open in a work area");
    return nullptr;
  }
  // Beside the final name, so that the rename at the end stays within one
  // file system; the process number keeps two runs in one folder apart.
  static int made = 0;
  // The second table begun by process 4242 for /w/mh.dbf is written as /w/mh.dbf.4242-2.tmp.
  std::string suffix = ".";
  suffix += std::to_string(::getpid());
  suffix += '-';
  suffix += std::to_string(++made);
  suffix += ".tmp";
  auto files = std::make_shared<TableFiles>();
  files->key = key;
  files->temp_dbf = key + suffix;
  files->dbf = DbfFile::create(files->temp_dbf, file, fields, errors, code_page);
  // On failure the local shared_ptr goes, and its destructor removes any temporary file already
  // made.
  if (!files->dbf) return nullptr;
  if (files->dbf->has_memo()) {
    const std::string memo = memo_name(file);
    files->temp_memo = path_key(memo) + suffix;
    files->memo = MemoFile::create(files->temp_memo, memo, errors);
    if (!files->memo) return nullptr;
  }
  return files;
}

bool commit_table_files(TableFiles& files, FileErrors& errors) {
  const std::string file = files.dbf->name();
  const std::string memo_key = path_key(memo_name(file));
  auto failed = [&](const std::string& what) {
    errors.set(ErrorCode::kCannotCreate, "cannot create " + file + ": " + what + ": " + std::strerror(errno));
    return false;
  };
  // The memo file first: the table file is what marks the table as there.
  if (!files.temp_memo.empty()) {
    if (std::rename(files.temp_memo.c_str(), memo_key.c_str()) != 0) return failed("cannot name its memo file");
    files.temp_memo.clear();
  } else if (::unlink(memo_key.c_str()) != 0 && errno != ENOENT) {
    errors.set(ErrorCode::kCannotCreate, "cannot remove the old memo file " + memo_name(file) + ": " +
                                             std::strerror(errno));
    return false;
  }
  if (std::rename(files.temp_dbf.c_str(), files.key.c_str()) != 0) return failed("cannot name the table file");
  files.temp_dbf.clear();
  return true;
}

std::shared_ptr<TableFiles> create_table_files(const std::string& file, const std::vector<FieldDef>& fields,
                                               FileErrors& errors, unsigned char code_page) {
  std::shared_ptr<TableFiles> files = begin_table_files(file, fields, errors, code_page);
  // After a failed commit the last reference goes, and the destructor deletes any temporary file
  // not yet renamed.
  if (!files || !commit_table_files(*files, errors)) return nullptr;
  return files;
}

}  // namespace tesmur
