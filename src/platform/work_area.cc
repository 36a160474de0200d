// A work area: opening and closing its table, movement in the active order,
// and reading and writing the fields of the current record.

#include <algorithm>
#include <cstring>

#include "platform/alert.h"
#include "platform/engine.h"
#include "platform/field_value.h"
#include "platform/files.h"
#include "platform/table.h"
#include "platform/table_index.h"
#include "platform/text.h"

namespace tesmur {
namespace {

// Sorts error codes into the two alert kinds: these five file and table failures are raised as I/O
// errors, every other code as a run-time error.
bool is_io(ErrorCode code) {
  switch (code) {
    case ErrorCode::kCannotCreate:
    case ErrorCode::kCannotOpen:
    case ErrorCode::kWriteFailed:
    case ErrorCode::kCorruptTable:
    case ErrorCode::kReadFailed:
      return true;
    default:
      return false;
  }
}

// A table whose memo file is missing. Visual FoxPro writers keep the memos
// in a .fpt file of another layout, which is not read; say so when one is
// there, so that the user saves the table again instead of looking for it.
std::string missing_memo_text(const std::string& table, const std::string& memo) {
  // Builds the name of a Visual FoxPro memo file by dropping the last four characters of the memo
  // name and appending .fpt; the hint is added only when such a file actually exists next to the
  // table.
  std::string text = "memo file " + memo + " of " + table + " is missing";
  const std::string foxpro = memo.substr(0, memo.size() - 4) + ".fpt";
  if (files::exists(foxpro))
    text += "; " + foxpro + " is there, but a Visual FoxPro memo file is not read: save the table as dBASE III";
  return text;
}

}  // namespace

WorkArea::WorkArea(Alert& alert, const bool& unique_mode) : alert_(alert), unique_mode_(unique_mode) {}

// close() flushes files and raises alerts for any failures. Any exception thrown from those alerts
// is swallowed here, so destroying a work area never throws.
WorkArea::~WorkArea() {
  try {
    close();
  } catch (...) {
    // An abort while closing at the end of the run leaves nothing to do.
  }
}

// ---- alerts ----

void WorkArea::raise(int code, const std::string& where, const std::string& text, const std::string& place) {
  // Every alert of the area goes through here. The integer code is cast back to ErrorCode, and
  // is_io picks the alert kind from it.
  AlertInfo info;
  info.code = static_cast<ErrorCode>(code);
  info.kind = is_io(info.code) ? ErrorKind::kIO : ErrorKind::kRunTime;
  info.where = where;
  info.text = text;
  info.place = place;
  alert_.raise(info);
}

// Gives true when a table is open. Otherwise it raises kNoDatabase with a place such as "skip in
// work area 2 (orders.dbf was not found)". The area number is added only when positive, and the
// table name only after a silent failed open.
bool WorkArea::require_table(const char* operation) {
  if (table_) return true;
  std::string where = operation;
  if (number_ > 0) where += " in work area " + std::to_string(number_);
  // Name the table the area was asked to open, so the user knows which
  // input is missing.
  if (!missing_table_.empty()) where += " (" + missing_table_ + " was not found)";
  raise(static_cast<int>(ErrorCode::kNoDatabase), where, "No database opened", where);
  return false;
}

// Does nothing when no failure is recorded, so callers may call it after each file step without
// testing first.
void WorkArea::raise_file_error(const std::string& where, FileErrors& errors) {
  if (!errors.failed()) return;
  FileError error = errors.take();
  raise(static_cast<int>(error.code), where, error.text, where);
}

// Checks the table file and then the memo file, raising one alert for each that failed. The result
// is false if either failed; with no table open it is true.
bool WorkArea::check_files(const std::string& where) {
  if (!table_) return true;
  bool ok = true;
  if (table_->dbf().errors().failed()) {
    ok = false;
    raise_file_error(where, table_->dbf().errors());
  }
  if (table_ && table_->memo() != nullptr && table_->memo()->errors().failed()) {
    ok = false;
    raise_file_error(where, table_->memo()->errors());
  }
  return ok;
}

// Flushes both files and reads the table's error set when it failed or there is no memo, otherwise
// the memo's. Only an error-free write is committed. On any failure the write error, else the
// commit error, is raised, and the caller's shared pointer is emptied.
void WorkArea::commit_new_table(std::shared_ptr<TableFiles>& files, const std::string& where) {
  files->dbf->flush();
  if (files->memo != nullptr) files->memo->flush();
  FileErrors& written =
      files->dbf->errors().failed() || files->memo == nullptr ? files->dbf->errors() : files->memo->errors();
  FileErrors errors;
  if (!written.failed() && commit_table_files(*files, errors)) return;
  const FileError error = (written.failed() ? written : errors).take();
  files.reset();  // its files go
  raise(static_cast<int>(error.code), where, error.text, where);
}

// ---- the table ----

void WorkArea::open(std::string_view name) {
  // The current table is closed first, so an open that fails leaves the area empty. A table
  // already open elsewhere is shared through its path key instead of being opened a second time.
  close();
  const std::string file = with_extension(name, ".dbf");
  const std::string key = path_key(file);
  std::shared_ptr<TableFiles> files = find_open_table(key);
  if (!files) {
    const std::string where = "open " + file;
    FileErrors errors;
    bool missing = false;
    std::unique_ptr<DbfFile> dbf = DbfFile::open(key, file, errors, &missing);
    if (missing) {  // silent: the first operation on the area reports it
      // close() has just cleared missing_table_, so the name recorded here is the one
      // require_table will report.
      missing_table_ = file;
      return;
    }
    if (!dbf) {
      raise_file_error(where, errors);
      return;
    }
    files = std::make_shared<TableFiles>();
    files->key = key;
    files->dbf = std::move(dbf);
    raise_file_error(where, errors);  // a truncated table opens with its whole records
    // A memo file that cannot be found becomes a kCorruptTable alert with the explanatory text.
    // The table itself still opens.
    if (files->dbf->has_memo()) {
      const std::string memo = memo_name(file);
      bool memo_missing = false;
      files->memo = MemoFile::open(path_key(memo), memo, errors, &memo_missing);
      if (memo_missing) errors.set(ErrorCode::kCorruptTable, missing_memo_text(file, memo));
      raise_file_error(where, errors);
    }
    register_open_table(files);
  }
  // stand_on(1) puts the area on record 1. In an empty table that is 1 = count + 1, the end
  // position.
  table_ = std::make_unique<Table>(std::move(files), file);
  stand_on(1);
}

// The index is saved first, while table_ still exists, because save is tried only for a dirty
// index with an open table. Failures are gathered and raised at the very end, so the area is
// already fully closed when an alert is raised.
void WorkArea::close() {
  missing_table_.clear();
  std::vector<std::pair<std::string, FileError>> failures;
  if (index_) {
    FileErrors errors;
    if (index_->dirty && table_ && !index_->save(errors)) failures.push_back({"close " + index_->name(), errors.take()});
    index_.reset();
  }
  if (table_) {
    const std::string where = "close " + table_->name();
    DbfFile& dbf = table_->dbf();
    if (!dbf.flush() || dbf.errors().failed()) failures.push_back({where, dbf.errors().take()});
    MemoFile* memo = table_->memo();
    if (memo != nullptr && (!memo->flush() || memo->errors().failed())) failures.push_back({where, memo->errors().take()});
    table_.reset();
  }
  filter_ = nullptr;
  found_ = false;
  for (auto& [where, error] : failures) raise(static_cast<int>(error.code), where, error.text, where);
}

std::string WorkArea::table_name() const { return table_ ? table_->name() : std::string(); }

// The static empty list lets callers hold a reference even when no table is open.
const std::vector<FieldDef>& WorkArea::fields() const {
  static const std::vector<FieldDef> kNone;
  return table_ ? table_->dbf().fields() : kNone;
}

// The name is trimmed of blanks and its lower-case ASCII letters are mapped to upper case before
// comparing byte for byte. For example, " custno " matches CUSTNO. Stored names containing
// lower-case letters never match. Gives -1 when there is no table or no match.
int WorkArea::field_index(std::string_view name) const {
  if (!table_) return -1;
  name = text::trim(name);
  const std::vector<FieldDef>& fields = table_->dbf().fields();
  for (size_t i = 0; i < fields.size(); ++i) {
    const std::string& candidate = fields[i].name;
    if (candidate.size() != name.size()) continue;
    bool same = true;
    for (size_t c = 0; c < name.size() && same; ++c) {
      char letter = name[c];
      if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
      same = letter == candidate[c];
    }
    if (same) return static_cast<int>(i);
  }
  return -1;
}

// ---- movement ----

void WorkArea::stand_on(int64_t recno) {
  // Any number outside 1..count becomes count + 1, the end position: with 10 records, both 0 and
  // 11 give 11. release() drops the pinned record, so the next current_record() loads the new one.
  Table& t = *table_;
  const int64_t count = t.count();
  t.release();
  t.recno = recno < 1 || recno > count ? count + 1 : recno;
}

// Gives null at the end of the table. A record is loaded only once per position, and loading it
// clears the memo caches. When pinning fails, the error is raised and a blank record of the
// table's record length is returned, so callers still have bytes to read.
char* WorkArea::current_record() const {
  Table& t = *table_;
  if (t.recno > t.count()) return nullptr;
  if (t.loaded) return t.pin.bytes != nullptr ? t.pin.bytes : t.unreadable.data();
  for (Table::MemoCache& m : t.memos) m.recno = 0;
  t.loaded = true;
  if (t.dbf().pin(t.recno, &t.pin)) return t.pin.bytes;
  // Reported here; the record reads as blank.
  t.unreadable.assign(static_cast<size_t>(t.dbf().record_length()), ' ');
  FileError error = t.dbf().errors().take();
  AlertInfo info;
  info.kind = is_io(error.code) ? ErrorKind::kIO : ErrorKind::kRunTime;
  info.code = error.code;
  info.where = "read record " + std::to_string(t.recno) + " of " + t.name();
  info.text = error.text;
  info.place = "read " + t.name();
  alert_.raise(info);
  return t.unreadable.data();
}

void WorkArea::record_changed() { table_->dbf().changed(table_->pin); }

// An order cursor at its end maps to stand_on(0), which in turn becomes count + 1, the end of the
// table.
void WorkArea::stand_on_cursor() {
  const RecordIndex& order = index_->order();
  if (order.at_end(index_->cursor)) {
    stand_on(0);
  } else {
    stand_on(order.recno(index_->cursor));
  }
}

// Goes to the first entry of the order, or to record 1 without an index. It then moves on past
// records the filter hides, possibly reaching the end.
void WorkArea::top() {
  if (index_) {
    index_->cursor = index_->order().first();
    stand_on_cursor();
  } else {
    stand_on(1);
  }
  settle_forward();
}

// With an index, entries that traversed() rejects, such as repeated keys in unique mode, are
// passed over. Gives false once the end is reached.
bool WorkArea::step_forward() {
  if (index_) {
    RecordIndex& order = index_->order();
    order.next(index_->cursor);
    while (!order.at_end(index_->cursor) && !index_->traversed(index_->cursor)) order.next(index_->cursor);
    stand_on_cursor();
  } else {
    stand_on(table_->recno + 1);
  }
  return !eof();
}

// Steps back on a copy of the cursor, so the area stays where it was when no earlier traversed
// entry exists. Without an index, the end position steps to the last record: with 10 records, 11
// goes to 10. Record 1 and an empty table give false.
bool WorkArea::step_back() {
  if (index_) {
    const RecordIndex& order = index_->order();
    RecordIndex::Cursor c = index_->cursor;
    do {
      if (!order.prev(c)) return false;
    } while (!index_->traversed(c));
    index_->cursor = c;
    stand_on_cursor();
    return true;
  }
  if (table_->recno <= 1 || table_->count() == 0) return false;
  stand_on(std::min(table_->recno, table_->count() + 1) - 1);
  return true;
}

bool WorkArea::visible() const { return !filter_ || filter_(*this); }

void WorkArea::settle_forward() {
  while (!eof() && !visible()) step_forward();
}

void WorkArea::go_top() {
  if (!require_table("go top")) return;
  top();
}

// An out-of-range number leaves the area at the end, with the order cursor at its end. Otherwise
// the cursor is found from the record's key and number, so a later skip follows the order from
// this record. The filter is not applied.
void WorkArea::go_to(int64_t recno) {
  if (!require_table("go to")) return;
  stand_on(recno);
  if (!index_) return;
  if (eof()) {
    index_->cursor = index_->order().end();
    return;
  }
  std::string key(static_cast<size_t>(index_->key_width()), ' ');
  index_->make_key(current_record(), key.data());
  index_->cursor = index_->order().find(key.data(), static_cast<uint32_t>(recno));
}

// A count of zero stands on the same place again, which reloads the current record. Forward, each
// step also passes hidden records and stops at the end. Backward, when no earlier visible record
// exists, the area goes to the top: skip -5 from the third visible record lands on the first.
void WorkArea::skip(int64_t count) {
  if (!require_table("skip")) return;
  if (count == 0) {
    if (index_) {
      stand_on_cursor();
    } else {
      stand_on(table_->recno);
    }
    return;
  }
  for (int64_t i = 0; i < count && !eof(); ++i) {
    step_forward();
    settle_forward();
  }
  for (int64_t i = 0; i > count; --i) {
    bool moved = false;
    while (step_back()) {
      if (visible()) {
        moved = true;
        break;
      }
    }
    if (!moved) {  // before the first visible record: stay on it
      top();
      return;
    }
  }
}

// Without a table the area counts as being at the end, with zero records and record number 0.
bool WorkArea::eof() const { return !table_ || table_->recno > table_->count(); }
int64_t WorkArea::reccount() const { return table_ ? table_->count() : 0; }
int64_t WorkArea::recno() const { return table_ ? table_->recno : 0; }

// Gives an empty view without an index, at the end of the table, or when the order cursor is at
// its end. Otherwise the view covers the cursor's key_width bytes.
std::string_view WorkArea::key() const {
  if (!index_ || eof()) return {};
  const RecordIndex& order = index_->order();
  if (order.at_end(index_->cursor)) return {};
  return {order.key(index_->cursor), static_cast<size_t>(order.key_width())};
}

// ---- records ----

bool WorkArea::append_record(const char* where) {
  DbfFile& dbf = table_->dbf();
  char* bytes = dbf.append();
  if (bytes == nullptr) {
    check_files(where);
    return false;
  }
  std::memset(bytes, ' ', static_cast<size_t>(dbf.record_length()));
  stand_on(dbf.count());
  if (index_) {
    std::string key(static_cast<size_t>(index_->key_width()), ' ');
    index_->make_key(current_record(), key.data());
    index_->cursor = index_->order().insert(key.data(), static_cast<uint32_t>(table_->recno));
    index_->dirty = true;
  }
  return true;
}

void WorkArea::append_blank() {
  if (!require_table("append blank")) return;
  append_record("append blank");
}

// The message counts fields from 1, so field 5 is reported as "no field number 6".
bool WorkArea::valid_field(int field, const char* where) {
  if (field >= 0 && static_cast<size_t>(field) < table_->dbf().fields().size()) return true;
  const std::string text = "no field number " + std::to_string(field + 1) + " in " + table_->name();
  raise(static_cast<int>(ErrorCode::kFieldNotFound), where, text, std::string(where) + ", " + table_->name());
  return false;
}

void WorkArea::report_store(int result, int field, const char* where) {
  if (static_cast<StoreResult>(result) == StoreResult::kStored) return;
  const std::string at = "field " + table_->dbf().fields()[static_cast<size_t>(field)].name + " of " + table_->name();
  raise(static_cast<int>(ErrorCode::kValueTooWide), where,
        "value too wide for " + at + ", record " + std::to_string(table_->recno), std::string(where) + ", " + at);
}

// Requires a valid field and a current record. When the field is part of the key, the bytes must
// be copied between the two make_key calls. The entry is moved only when the key actually changes,
// by erasing the old key and record number and inserting the new key.
void WorkArea::put_bytes(int field, const char* bytes) {
  Table& t = *table_;
  DbfFile& dbf = t.dbf();
  const size_t offset = static_cast<size_t>(dbf.offset(field));
  const size_t width = static_cast<size_t>(dbf.fields()[static_cast<size_t>(field)].width);
  char* record = current_record();
  if (index_ && index_->uses_field(field)) {
    // The record moves to the place of its new key; a later skip goes on
    // from there.
    const size_t w = static_cast<size_t>(index_->key_width());
    std::string before(w, ' '), after(w, ' ');
    index_->make_key(record, before.data());
    std::memcpy(record + offset, bytes, width);
    index_->make_key(record, after.data());
    if (before != after) {
      RecordIndex& order = index_->order();
      order.erase(before.data(), static_cast<uint32_t>(t.recno));
      index_->cursor = order.insert(after.data(), static_cast<uint32_t>(t.recno));
      index_->dirty = true;
    }
  } else {
    std::memcpy(record + offset, bytes, width);
  }
  record_changed();
}

// Memo fields go to put_memo. For an indexed field, the value is first formatted into the table's
// scratch buffer, so the old key can still be built from the unchanged record. After a possible
// alert, the area is checked again before the cut or blanked value is stored.
void WorkArea::put_text(int field, std::string_view text, const char* where) {
  if (!require_table(where) || !valid_field(field, where) || eof()) return;
  const FieldDef& def = table_->dbf().fields()[static_cast<size_t>(field)];
  if (def.type == 'M') {
    put_memo(field, text, where);
    return;
  }
  if (!index_ || !index_->uses_field(field)) {
    // Straight into the record; a value too wide is reported once stored
    // (cut, or blank for a number).
    const StoreResult result = store_text(def, text, current_record() + table_->dbf().offset(field));
    record_changed();
    if (result != StoreResult::kStored) report_store(static_cast<int>(result), field, where);
    return;
  }
  std::string& bytes = table_->scratch;
  bytes.resize(static_cast<size_t>(def.width));
  const StoreResult result = store_text(def, text, bytes.data());
  if (result != StoreResult::kStored) report_store(static_cast<int>(result), field, where);
  if (table_ && !eof()) put_bytes(field, table_->scratch.data());
}

// Empty text stores blanks in the field, writing no memo block. Otherwise the text is written with
// the field's old block passed in, and block 0 means the write failed. The number of the new block
// is then put into the field, and a number too long for the field width is reported instead. The
// cache is filled so a following read needs no file access.
void WorkArea::put_memo(int field, std::string_view text, const char* where) {
  Table& t = *table_;
  MemoFile* memo = t.memo();
  if (memo == nullptr) {
    const std::string name = memo_name(t.name());
    raise(static_cast<int>(ErrorCode::kCannotOpen), where, "memo file " + name + " of " + t.name() + " is missing",
          std::string(where) + ", " + name);
    return;
  }
  const size_t offset = static_cast<size_t>(t.dbf().offset(field));
  const size_t width = static_cast<size_t>(t.dbf().fields()[static_cast<size_t>(field)].width);
  const uint64_t old_block = memo_block_in(std::string_view(current_record() + offset, width));
  std::string bytes(width, ' ');
  if (!text.empty()) {
    const uint32_t block = memo->write(old_block, text);
    if (block == 0) {
      raise_file_error(where, memo->errors());
      return;
    }
    if (!put_memo_block(bytes.data(), width, block)) {
      const std::string at = "field " + t.dbf().fields()[static_cast<size_t>(field)].name + " of " + t.name();
      raise(static_cast<int>(ErrorCode::kValueTooWide), where,
            "memo block " + std::to_string(block) + " does not fit " + at + " (" + std::to_string(width) +
                " characters), record " + std::to_string(t.recno),
            std::string(where) + ", " + at);
      return;
    }
  }
  put_bytes(field, bytes.data());
  t.memos[static_cast<size_t>(field)] = {t.recno, std::string(text)};
}

void WorkArea::put(int field, std::string_view text) { put_text(field, text, "field put"); }

// An unknown name is passed to get(), which raises the field-not-found alert.
void WorkArea::put(std::string_view field, std::string_view text) {
  if (!require_table("field put")) return;
  const int i = field_index(field);
  if (i < 0) {
    get(field);  // raises "field not found"
    return;
  }
  put_text(i, text, "field put");
}

// Fields of any type but N receive the number as text through put_text. N fields follow the same
// scratch-buffer path for indexed fields as put_text does.
void WorkArea::put_number(int field, double value) {
  const char* where = "field put";
  if (!require_table(where) || !valid_field(field, where) || eof()) return;
  const FieldDef& def = table_->dbf().fields()[static_cast<size_t>(field)];
  if (def.type != 'N') {
    put_text(field, number_as_text(value), where);
    return;
  }
  if (!index_ || !index_->uses_field(field)) {
    const StoreResult result = store_number(def, value, current_record() + table_->dbf().offset(field));
    record_changed();
    if (result != StoreResult::kStored) report_store(static_cast<int>(result), field, where);
    return;
  }
  std::string& bytes = table_->scratch;
  bytes.resize(static_cast<size_t>(def.width));
  const StoreResult result = store_number(def, value, bytes.data());
  if (result != StoreResult::kStored) report_store(static_cast<int>(result), field, where);
  if (table_ && !eof()) put_bytes(field, table_->scratch.data());
}

void WorkArea::put_number(std::string_view field, double value) {
  if (!require_table("field put")) return;
  const int i = field_index(field);
  if (i < 0) {
    get(field);
    return;
  }
  put_number(i, value);
}

// The record is loaded first because loading a new record clears the caches. Block 0 means an
// empty memo. A failed read is raised once, and the cache is still marked for this record, so
// later reads of the same record give empty text without another alert.
std::string_view WorkArea::memo_text(int field) const {
  Table& t = *table_;
  const char* record = current_record();  // loading the record clears the cache
  Table::MemoCache& cache = t.memos[static_cast<size_t>(field)];
  if (cache.recno == t.recno) return cache.text;
  cache.text.clear();
  const size_t offset = static_cast<size_t>(t.dbf().offset(field));
  const size_t width = static_cast<size_t>(t.dbf().fields()[static_cast<size_t>(field)].width);
  const uint64_t block = memo_block_in(std::string_view(record + offset, width));
  MemoFile* memo = t.memo();
  if (block != 0 && memo != nullptr && !memo->read(block, &cache.text)) {
    FileError error = memo->errors().take();
    const std::string where = "memo of record " + std::to_string(t.recno) + " of " + t.name();
    AlertInfo info;
    info.kind = is_io(error.code) ? ErrorKind::kIO : ErrorKind::kRunTime;
    info.code = error.code;
    info.where = where;
    info.text = error.text;
    info.place = "memo of " + t.name();
    alert_.raise(info);
    cache.text.clear();
  }
  cache.recno = t.recno;
  return cache.text;
}

int64_t WorkArea::read_ahead(int64_t first, char* out, size_t capacity) {
  return table_ ? table_->dbf().read_ahead(first, out, capacity) : 0;
}

int WorkArea::record_length() const { return table_ ? table_->dbf().record_length() : 0; }

// Gives -1 when no table is open or the field number is out of range.
int WorkArea::field_offset(int field) const {
  if (!table_ || field < 0 || static_cast<size_t>(field) >= table_->dbf().fields().size()) return -1;
  return table_->dbf().offset(field);
}

// Unlike the lookup by name, this raises nothing: at the end or for a bad number it gives an empty
// view. Character fields come back at full width, padding included.
std::string_view WorkArea::get(int field) const {
  if (eof() || field < 0 || static_cast<size_t>(field) >= table_->dbf().fields().size()) return {};
  const FieldDef& def = table_->dbf().fields()[static_cast<size_t>(field)];
  if (def.type == 'M') return memo_text(field);
  return std::string_view(current_record() + table_->dbf().offset(field), static_cast<size_t>(def.width));
}

// Gives a copy of the value. An unknown name raises kFieldNotFound, naming the field in upper
// case.
std::string WorkArea::get(std::string_view field) const {
  if (!table_) return {};
  const int i = field_index(field);
  if (i < 0) {
    AlertInfo info;
    info.kind = ErrorKind::kRunTime;
    info.code = ErrorCode::kFieldNotFound;
    info.where = "field " + text::upper(field);
    info.text = "field " + text::upper(field) + " not found in " + table_->name();
    info.place = info.text;
    alert_.raise(info);
    return {};
  }
  return std::string(get(i));
}

// Blank or non-numeric fields read as 0 through number_from_text.
double WorkArea::number(int field) const { return text::number_from_text(get(field)); }

double WorkArea::number(std::string_view field) const { return text::number_from_text(get(field)); }

std::string WorkArea::memo(std::string_view field) const { return get(field); }

// Visits each visible record in the active order, starting from the top. An update that changes a
// key field moves the cursor, and the walk goes on from the record's new place. The walk stops if
// an update leaves the area without a table.
void WorkArea::replace_all(const std::function<void(WorkArea&)>& update) {
  if (!require_table("replace")) return;
  top();
  while (table_ && !eof()) {
    update(*this);
    if (!table_) break;
    step_forward();
    settle_forward();
  }
}

// Only sets the flag byte to '*'; the record stays in the table and in the index, and deleted()
// reads the same byte back.
void WorkArea::delete_record() {
  if (!require_table("delete") || eof()) return;
  current_record()[0] = '*';
  record_changed();
}

bool WorkArea::deleted() const { return !eof() && current_record()[0] == '*'; }

}  // namespace tesmur
