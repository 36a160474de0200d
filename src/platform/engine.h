// The table engine as the steps see it: nine numbered work areas, each
// holding at most one open dBASE table with its active index and filter.
// Deleted-marked records stay visible to every scan, lookup and update until
// the table is packed. A filter hides records from scans, updates and
// lookups; moving to a record by its number ignores it.
//
// Failures raise the run-time error alert; after Ignore the operation gives
// its empty, zero or false result and the run goes on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tesmur {

class Alert;
class LineReader;
class FileErrors;
class Table;
class Index;
struct TableFiles;

struct FieldDef {
  std::string name;  // upper case, at most 10 characters
  char type = 'C';   // 'C', 'N', 'M' (also 'L' and 'D' when read from other writers)
  int width = 0;
  int decimals = 0;
};

// An index key: the named fields joined in order, optionally upper-cased
// (ASCII letters only). Its width is the sum of the field widths.
struct KeyExpr {
  std::vector<std::string> fields;
  bool upper = false;
};

class WorkArea;
using RecordTest = std::function<bool(const WorkArea&)>;

class WorkArea {
 public:
  WorkArea(Alert& alert, const bool& unique_mode);
  ~WorkArea();
  WorkArea(const WorkArea&) = delete;
  WorkArea& operator=(const WorkArea&) = delete;

  // ---- the table ----
  // Closes what the area held and opens the table (".dbf" added when the name
  // has no extension) with its memo file, on its first record, in record
  // order. A missing table leaves the area empty without a message.
  void open(std::string_view name);
  void close();  // writes back and closes the table and its index
  bool is_open() const { return table_ != nullptr; }
  std::string table_name() const;  // file name, e.g. "mh.dbf"; empty when closed
  const std::vector<FieldDef>& fields() const;
  // Position of a field by name (any case), or -1.
  int field_index(std::string_view name) const;

  // ---- structure tables and creation ----
  // Creates the empty structure table (FIELD_NAME C10, FIELD_TYPE C1,
  // FIELD_LEN N3, FIELD_DEC N4) and opens it here.
  void create_structure_table(std::string_view name);
  // Writes the open table's fields into a new structure table, a row per
  // field in order. The area keeps its table.
  void copy_structure_extended(std::string_view to);
  // Creates an empty table with the open table's fields.
  void copy_structure(std::string_view to);
  // Creates a table from the rows of a structure table (type letters in either
  // case, blank decimals read as 0, memo fields always width 10) and opens it
  // here. Replaces any table of that name and its memo file.
  void create_from(std::string_view name, std::string_view structure);
  // Creates a table from a field list and opens it here (tests and tools).
  void create(std::string_view name, const std::vector<FieldDef>& fields);

  // ---- copies ----
  // Copies every visible record, in the active order from the first, with all
  // fields, deletion marks and memo texts, to a new table.
  void copy_to(std::string_view to);
  // The delimited copy: one line per visible record in the active order,
  // fields joined by commas, text in double quotes without trailing blanks,
  // numbers without leading blanks, memos left out; each line ends CR LF.
  void copy_to_delimited(std::string_view to);
  // Appends one record per line of a delimited text file.
  void append_from_delimited(std::string_view from);
  // Appends one record per line of a fixed-column text file, every character
  // field widened by 50 and every numeric one by 5 for the cut. `then`, when
  // given, is called on each new record once its fields are stored, while
  // the record is still at hand.
  void append_from_fixed(std::string_view from, const std::function<void(WorkArea&)>& then = {});

  // ---- records ----
  void append_blank();  // appends a blank record and stands on it
  // The current record as stored: its deletion flag, then every field's
  // text; empty at the end. Appending such bytes copies a record whole (a
  // memo field's block number included) and stands on the copy.
  std::string_view record_bytes() const;
  void append_record_bytes(std::string_view bytes);
  // Appends as many records as `bytes` holds whole ones, each as stored, and
  // stands on the last; for many rows laid out at once.
  void append_records_bytes(std::string_view bytes);
  // Field put. Text field: padded with blanks or cut (cutting non-blank text
  // raises the alert; after Ignore it stays cut). Numeric field: the text is
  // read as a number. Memo field: the text is the memo.
  void put(int field, std::string_view text);
  void put(std::string_view field, std::string_view text);
  // Numeric field: right-aligned, rounded to its decimals halves away from
  // zero; too wide raises the alert and, after Ignore, leaves it blank.
  void put_number(int field, double value);
  void put_number(std::string_view field, double value);

  // The field's stored text with its padding (for a memo field, the memo).
  // Empty when no record is current.
  std::string_view get(int field) const;
  std::string get(std::string_view field) const;
  // A numeric field's value; blank reads as 0.
  double number(int field) const;
  double number(std::string_view field) const;
  std::string memo(std::string_view field) const;

  // For a forward scan in record order that changes nothing: the records
  // from `first` on as stored, copied straight from the file into `out`, as
  // many whole ones as fit; how many were copied, 0 at the end, on a read
  // failure (the area's own reads report it), or without a table. The
  // area's place does not move.
  int64_t read_ahead(int64_t first, char* out, size_t capacity);
  int record_length() const;      // 0 without a table
  // Whether a scan visits every record in record order: no index, no filter.
  bool in_record_order() const { return table_ && !index_ && !filter_; }
  int field_offset(int field) const;  // where a field starts in the stored record

  // Calls `update` on every visible record, from the first in the active
  // order to the end, marked records included.
  void replace_all(const std::function<void(WorkArea&)>& update);
  void delete_record();  // marks the current record
  bool deleted() const;
  // Drops the marked records, renumbers and rebuilds the active index.
  void pack();

  // ---- movement ----
  void go_top();
  void go_to(int64_t recno);  // ignores the filter; outside 1..count: end
  void skip(int64_t count = 1);
  bool eof() const;
  int64_t reccount() const;   // marked records included
  int64_t recno() const;      // count + 1 at end of table

  // ---- indexes, lookups, filters ----
  // Builds an index over every record (marked ones included) into `file`
  // (".idx" added when the name has no extension), in unique mode while the
  // engine's unique mode is on. It becomes the only order, at its first key.
  void index_on(const KeyExpr& key, std::string_view file);
  // Writes the index file that index_on would, from the records in the
  // order of `recnos`, known to the caller to be the key order (every
  // record once, equal keys by record number), without holding its entries
  // in memory; the area keeps its order. The keys are read from the records,
  // or taken from `key_of`, which writes a record's key (of the key's width)
  // from the caller's own copy of the values it stored. When `recnos` is not
  // the key order, it falls back to index_on.
  using KeyWriter = std::function<void(uint32_t recno, char* key)>;
  void write_index_in_order(const KeyExpr& key, std::string_view file, const std::vector<uint32_t>& recnos,
                            const KeyWriter& key_of = {});
  // Opens an index file as the only order, at its first key.
  void set_index(std::string_view file);
  void clear_orders();  // record order
  // Lands on the first key in order that matches `key` over the shorter of
  // the two lengths and whose record the filter shows. On a miss the area
  // stands past its last record (without a filter) or on the next record in
  // the order (under a filter). Sets the found flag.
  bool seek(std::string_view key);
  void set_filter(RecordTest test);  // empty test clears the filter
  // Goes to the first visible record from the top that meets `test`, in the
  // active order; end of table when none does. Sets the found flag.
  bool locate(const RecordTest& test);
  bool found() const { return found_; }
  // The current record's key in the active index, read from the index alone
  // (the record is not loaded); empty without an index or at the end.
  std::string_view key() const;

 private:
  friend class Engine;
  bool require_table(const char* operation);
  // Opens a text file to append from; raises the alert when it cannot.
  bool open_input(const std::string& file, LineReader& reader, const std::string& where);
  void raise(int code, const std::string& where, const std::string& text, const std::string& place);
  // Raises the pending failure of the table's files (or of `errors`), if any.
  bool check_files(const std::string& where);
  void raise_file_error(const std::string& where, FileErrors& errors);
  // Writes out a new table begun under temporary names and gives it its own
  // name; on a failure its files go, then the alert is raised.
  void commit_new_table(std::shared_ptr<TableFiles>& files, const std::string& where);
  bool visible() const;
  void settle_forward();

  // Movement in the active order, ignoring the filter.
  void stand_on(int64_t recno);  // on the record (read when needed), or at the end
  void stand_on_cursor();        // the record of the index cursor
  // The current record's bytes, read when first needed; null at the end.
  char* current_record() const;
  void record_changed();
  void top();
  bool step_forward();
  bool step_back();

  // Field put with the operation's name for the alert; keeps the index.
  void put_text(int field, std::string_view text, const char* where);
  void put_bytes(int field, const char* bytes);
  void put_memo(int field, std::string_view text, const char* where);
  void report_store(int result, int field, const char* where);
  bool valid_field(int field, const char* where);
  std::string_view memo_text(int field) const;
  bool append_record(const char* where);
  // Closes what the area holds and opens a newly created table in it.
  void create_and_open(const std::string& file, std::vector<FieldDef> fields, const std::string& where);
  void drop_index();

  Alert& alert_;
  const bool& unique_mode_;
  std::unique_ptr<Table> table_;
  std::unique_ptr<Index> index_;  // holds the area's place in its order
  RecordTest filter_;
  bool found_ = false;
  int number_ = 0;  // the work area's number, for messages
  std::string missing_table_;  // the table the last open did not find
};

class Engine {
 public:
  static constexpr int kAreas = 9;
  explicit Engine(Alert& alert);
  ~Engine();

  WorkArea& area(int n);  // 1 to 9
  WorkArea& select(int n) { selected_ = n; return area(n); }
  WorkArea& current() { return area(selected_); }
  int selected() const { return selected_; }
  void close_all();

  bool unique() const { return unique_; }
  void set_unique(bool on) { unique_ = on; }

 private:
  bool unique_ = false;
  int selected_ = 1;
  std::vector<std::unique_ptr<WorkArea>> areas_;
};

}  // namespace tesmur
