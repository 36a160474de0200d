// Pack: drops the marked records in place, closing the gaps in one pass, and
// writes the memos of the records kept into a new, compact memo file.

#include <cstdio>
#include <cstring>

#include "platform/alert.h"
#include "platform/engine.h"
#include "platform/table.h"
#include "platform/table_index.h"
#include "platform/text.h"

namespace tesmur {

void WorkArea::pack() {
  if (!require_table("pack")) return;
  Table& t = *table_;
  const std::string where = "pack " + t.name();
  if (t.shared()) {
    raise(static_cast<int>(ErrorCode::kCannotOpen), where,
          "cannot pack " + t.name() + " while another work area holds it", where);
    return;
  }
  t.release();  // the records move under the area's feet
  DbfFile& dbf = t.dbf();
  const std::vector<FieldDef>& fields = dbf.fields();
  const size_t length = static_cast<size_t>(dbf.record_length());

  // The new memo file is written beside the old one and then takes its name.
  MemoFile* old_memo = t.memo();
  std::unique_ptr<MemoFile> new_memo;
  std::string new_memo_path;
  if (old_memo != nullptr) {
    new_memo_path = path_key(memo_name(t.name())) + ".pack";
    FileErrors errors;
    new_memo = MemoFile::create(new_memo_path, old_memo->name(), errors);
    if (!new_memo) {
      raise_file_error(where, errors);
      return;
    }
  }

  auto width_of = [&fields](int f) { return static_cast<size_t>(fields[static_cast<size_t>(f)].width); };
  std::vector<int> memo_fields;
  for (size_t f = 0; f < fields.size(); ++f)
    if (fields[f].type == 'M') memo_fields.push_back(static_cast<int>(f));

  // First the memos of the records kept go to the new memo file, their new
  // block numbers noted; the records are not touched until every memo is
  // safely written, so a failed write (a full disk) leaves the table as it was.
  std::vector<uint32_t> moved_blocks;
  std::string memo;
  const int64_t count = dbf.count();
  bool ok = true;
  if (new_memo) {
    for (int64_t r = 1; r <= count && ok; ++r) {
      const char* bytes = dbf.read(r);
      if (bytes == nullptr) {
        ok = false;
        break;
      }
      if (bytes[0] == '*') continue;
      for (int f : memo_fields) {
        const uint64_t block = memo_block_in(std::string_view(bytes + dbf.offset(f), width_of(f)));
        uint32_t moved = 0;
        if (block != 0 && old_memo->read(block, &memo) && !memo.empty()) {
          moved = new_memo->write(0, memo);
          if (moved == 0) ok = false;
          if (ok && std::to_string(moved).size() > width_of(f)) {
            // Packing must not lose the memo: the table stays as it was.
            new_memo->errors().set(ErrorCode::kWriteFailed,
                                   "memo block " + std::to_string(moved) + " does not fit field " +
                                       fields[static_cast<size_t>(f)].name + " of " + t.name() + " (" +
                                       std::to_string(width_of(f)) + " characters)");
            ok = false;
          }
        }
        old_memo->errors().take();  // an unreadable memo is dropped
        moved_blocks.push_back(moved);
      }
    }
    if (!ok) {
      if (!new_memo->errors().failed()) new_memo->errors().set(ErrorCode::kReadFailed, "cannot read " + t.name());
      raise_file_error(where, new_memo->errors());
      new_memo.reset();
      std::remove(new_memo_path.c_str());
      check_files(where);
      if (table_) top();
      return;
    }
  }

  std::vector<char> record(length);
  int64_t kept = 0;
  size_t next_block = 0;
  for (int64_t r = 1; r <= count && ok; ++r) {
    const char* bytes = dbf.read(r);
    if (bytes == nullptr) {
      ok = false;
      break;
    }
    if (bytes[0] == '*') continue;
    ++kept;
    if (kept == r && !new_memo) continue;  // nothing to move yet
    std::memcpy(record.data(), bytes, length);
    if (new_memo) {
      for (int f : memo_fields) {
        put_memo_block(record.data() + dbf.offset(f), width_of(f), moved_blocks[next_block++]);
      }
    }
    char* stored = dbf.modify(kept);
    if (stored == nullptr) {
      ok = false;
      break;
    }
    std::memcpy(stored, record.data(), length);
  }
  if (ok) ok = dbf.truncate(kept) && dbf.flush();
  if (new_memo) {
    if (ok && new_memo->flush() && std::rename(new_memo_path.c_str(), path_key(memo_name(t.name())).c_str()) == 0) {
      t.files().memo = std::move(new_memo);
    } else {
      if (!new_memo->errors().failed()) new_memo->errors().set(ErrorCode::kWriteFailed, "cannot replace " + old_memo->name());
      raise_file_error(where, new_memo->errors());
      new_memo.reset();
      std::remove(new_memo_path.c_str());
    }
  }
  check_files(where);
  if (!table_) return;
  if (index_) {
    if (index_->build(table_->dbf())) {
      FileErrors errors;
      index_->save(errors);
      raise_file_error(where, errors);
    } else {
      check_files(where);
    }
  }
  if (table_) top();
}

}  // namespace tesmur
