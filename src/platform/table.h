// An open table: its files, shared by every work area that holds the same
// table so that all of them see one record count and one page cache, and a
// work area's hold on it (its current record).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf_file.h"
#include "platform/memo_file.h"

namespace tesmur {

// File names as the steps give them: relative to the working folder, with a
// default extension when the name has none.
std::string with_extension(std::string_view name, std::string_view extension);
// The memo file's name for a table name: the extension replaced by ".dbt".
std::string memo_name(std::string_view table_name);
// The key under which an open file is known, the same for any spelling of
// the same path.
std::string path_key(std::string_view name);

struct TableFiles {
  TableFiles() = default;
  ~TableFiles();  // removes the files of a new table never committed
  TableFiles(const TableFiles&) = delete;
  TableFiles& operator=(const TableFiles&) = delete;

  std::string key;  // path_key() of the table file
  std::unique_ptr<DbfFile> dbf;
  std::unique_ptr<MemoFile> memo;  // null without memo fields or memo file
  // A new table is written under temporary names in its own folder until it
  // is whole; then commit_table_files() gives it its own name.
  std::string temp_dbf;
  std::string temp_memo;
};

// The files of a table open in some work area, or null.
std::shared_ptr<TableFiles> find_open_table(const std::string& key);
void register_open_table(const std::shared_ptr<TableFiles>& files);

// Creates the table `file` with these fields and no records, with a fresh
// memo file when it has memo fields; an old memo file of that name goes
// either way. A copy of a table passes on the source's code page. Fails when
// a work area holds a table of that name.
std::shared_ptr<TableFiles> create_table_files(const std::string& file, const std::vector<FieldDef>& fields,
                                               FileErrors& errors, unsigned char code_page = 0);
// Like create_table_files(), but the new table stays under temporary names
// while it is filled: a table of that name stays as it was until
// commit_table_files(), and a table never committed leaves nothing behind.
std::shared_ptr<TableFiles> begin_table_files(const std::string& file, const std::vector<FieldDef>& fields,
                                              FileErrors& errors, unsigned char code_page = 0);
// Gives a new table its own name (replacing any table and memo file of that
// name); its records must have been written back first.
bool commit_table_files(TableFiles& files, FileErrors& errors);

class Table {
 public:
  Table(std::shared_ptr<TableFiles> files, std::string name)
      : files_(std::move(files)), name_(std::move(name)) {
    memos.resize(files_->dbf->fields().size());
  }
  ~Table() { release(); }
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  DbfFile& dbf() const { return *files_->dbf; }
  MemoFile* memo() const { return files_->memo.get(); }
  TableFiles& files() const { return *files_; }
  const std::string& name() const { return name_; }  // e.g. "mh.dbf"
  int64_t count() const { return files_->dbf->count(); }
  // Whether another work area holds the same table.
  bool shared() const { return files_.use_count() > 1; }

  int64_t recno = 1;          // the current record; count() + 1 at the end
  // Its bytes, read when first needed (a lookup that only positions reads no
  // record) and then held in the page cache while the area stands on it.
  bool loaded = false;
  DbfFile::Pin pin;
  std::string unreadable;     // stands in for a record that cannot be read
  std::string scratch;        // a field's new bytes during a put

  // Lets go of the current record's bytes.
  void release() {
    files_->dbf->unpin(&pin);
    loaded = false;
  }

  // The last memo text read per field, for the record it was read from.
  struct MemoCache {
    int64_t recno = 0;
    std::string text;
  };
  mutable std::vector<MemoCache> memos;

 private:
  std::shared_ptr<TableFiles> files_;
  std::string name_;
};

}  // namespace tesmur
