// An index as a work area holds it: the key expression resolved against the
// table, the ordered entries, the area's place in them, and the file that
// keeps them (layout at the top of table_index.cc).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_error.h"
#include "platform/record_index.h"

namespace tesmur {

class DbfFile;

class Index {
 public:
  struct KeyField {
    std::string name;  // upper case
    int field = -1;    // position in the table
    int offset = 0;    // in the record
    int width = 0;
  };

  Index(std::string path, std::string name, std::vector<KeyField> key, bool unique, bool upper);

  const std::string& name() const { return name_; }
  const std::vector<KeyField>& key_fields() const { return key_; }
  int key_width() const { return order_.key_width(); }
  bool unique() const { return unique_; }
  bool uses_field(int field) const;

  // The record's key: its key fields joined, upper-cased when the index says so.
  void make_key(const char* record, char* key) const;
  // Builds the entries from every record of the table, marked ones included.
  bool build(DbfFile& table);

  // Writes the index file; reads one back (fields then resolved by the caller
  // through resolve()).
  bool save(FileErrors& errors);
  // Writes the file from the records of `table` taken in the order of
  // `recnos`, without holding the entries, when that order is the index's
  // (every record once, equal keys by record number); otherwise writes
  // nothing more and gives false with *in_order false. The keys come from
  // `key_of` when it is given, else from the records.
  bool save_in_order(DbfFile& table, const std::vector<uint32_t>& recnos,
                     const std::function<void(uint32_t, char*)>& key_of, FileErrors& errors, bool* in_order);
  static std::unique_ptr<Index> load(const std::string& path, const std::string& name, FileErrors& errors);
  // Binds the key fields read from a file to the table; false when they do
  // not fit it.
  bool resolve(const DbfFile& table, std::string* why);

  RecordIndex& order() { return order_; }
  const RecordIndex& order() const { return order_; }
  // In unique mode only the first entry of each key value is traversed.
  bool traversed(const RecordIndex::Cursor& c) const;

  RecordIndex::Cursor cursor;  // the work area's place in the order
  bool dirty = false;          // changed since the file was written

 private:
  std::string header(int64_t count) const;  // the file's header and key fields
  static void make_upper(char* key, size_t width);

  std::string path_;
  std::string name_;
  std::vector<KeyField> key_;
  bool unique_;
  bool upper_;
  RecordIndex order_;
};

}  // namespace tesmur
