// A dBASE III table file: its header, its field descriptors and its records,
// read and written through a bounded cache of record pages. The layout is
// written down at the top of dbf_file.cc.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine.h"
#include "platform/file_error.h"

namespace tesmur {

class DbfFile {
 public:
  struct Page {
    int64_t number = -1;  // page p holds records p*per_page+1 ...
    int64_t records = 0;  // records of this page that exist
    bool dirty = false;
    bool referenced = false;  // second chance for the clock eviction
    bool loading = false;     // being loaded: not to be evicted
    int pins = 0;             // work areas standing on one of its records
    std::vector<char> bytes;
  };

  // Opens the table at `path` (`name` is what messages call it). Returns null
  // with `*missing` set when no such file exists, and null with an error in
  // `errors` when its header is damaged. A file shorter than its header's
  // record count reports the truncation and opens with the whole records; one
  // holding more whole records than its header counts reports that and opens
  // with the records counted.
  static std::unique_ptr<DbfFile> open(const std::string& path, const std::string& name,
                                       FileErrors& errors, bool* missing);
  // Creates (or empties) the table with these fields and no records; its
  // header names `code_page` (see code_page()).
  static std::unique_ptr<DbfFile> create(const std::string& path, const std::string& name,
                                         const std::vector<FieldDef>& fields, FileErrors& errors,
                                         unsigned char code_page = 0);
  ~DbfFile();  // writes back silently; callers that care call flush() first
  DbfFile(const DbfFile&) = delete;
  DbfFile& operator=(const DbfFile&) = delete;

  const std::string& name() const { return name_; }
  const std::vector<FieldDef>& fields() const { return fields_; }
  // Where the field's text starts in a record; byte 0 is the deletion flag.
  int offset(int field) const { return offsets_[static_cast<size_t>(field)]; }
  int record_length() const { return record_length_; }
  int64_t count() const { return count_; }
  bool has_memo() const { return has_memo_; }
  // The header's code-page byte, which tells other readers how to decode the
  // texts (0x03: Windows-1252; 0: not said); a copy of the table carries it.
  unsigned char code_page() const { return code_page_; }

  // A record held in the cache while a work area stands on it: its bytes
  // stay in place until it is released, and changes made to them go back to
  // the file with its page.
  struct Pin {
    Page* page = nullptr;
    char* bytes = nullptr;
  };
  bool pin(int64_t recno, Pin* pin);  // false after a read failure
  void unpin(Pin* pin);
  void changed(const Pin& pin);       // the pinned record was changed

  // The record's bytes, valid until the next call on this file; null after a
  // read failure (see errors()).
  const char* read(int64_t recno);
  // Like read(), for changing the record in place.
  char* modify(int64_t recno);
  // Adds a record at count()+1 and returns its bytes to be filled.
  char* append();
  // Drops every record after `count` and any bytes past the last one kept;
  // no record may be pinned.
  bool truncate(int64_t count);
  // Writes back the changed pages and the header.
  bool flush();

  // Copies records from `first` on straight from the file into `out`, as
  // many whole ones as fit in `capacity` bytes, after writing back the
  // changed pages: a forward scan by a reader that changes nothing gets
  // the same bytes as through the cache, without it. Returns how many it
  // copied; 0 at the end or when the file cannot be read (reported later
  // by the cache's own read of that record).
  int64_t read_ahead(int64_t first, char* out, size_t capacity);

  FileErrors& errors() { return errors_; }

 private:

  DbfFile(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  bool parse_header(const unsigned char* header, int64_t file_size);
  void setup_pages();
  Page* page(int64_t number);
  // A slot for a page to be loaded, writing back what it held; null when
  // that write fails.
  Page* free_slot();
  // Loads `page` and, while reading goes forward, the pages after it.
  bool load(Page* first, int64_t number);
  // Writes back the dirty run of pages around `page` in one write.
  bool write_run(Page& page);
  bool write_pages(const std::vector<Page*>& run);
  bool write_new_header();  // the whole header of a table just created
  // Writes back the date of the last update and the record count, the only
  // header bytes that change once the table exists.
  bool update_header();
  bool write_all(const char* bytes, size_t n, int64_t offset);
  Page* cached(int64_t number);

  int fd_ = -1;
  std::string name_;
  std::vector<FieldDef> fields_;
  std::vector<int> offsets_;
  int header_length_ = 0;
  int record_length_ = 0;
  unsigned char code_page_ = 0;
  bool has_memo_ = false;
  int64_t count_ = 0;
  int64_t file_size_ = 0;  // bytes on disk as last known
  bool changed_ = false;   // header (count, date) to be written back

  int64_t per_page_ = 1;
  std::vector<Page> pages_;
  std::unordered_map<int64_t, size_t> slot_of_page_;
  Page* last_ = nullptr;    // the page of the last access, checked first
  size_t hand_ = 0;         // the clock's hand over pages_
  int64_t run_end_ = 0;     // the page after the last pages read: reading on
  std::vector<char> run_;   // bytes of a run of pages read or written at once
  FileErrors errors_;
};

}  // namespace tesmur
