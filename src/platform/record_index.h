// The ordered entries of an index, held in memory: fixed-width entries of the
// key bytes followed by the record number in four big-endian bytes, so that
// the byte order of whole entries is the index order (key, then record).
// Entries live in sorted chunks of a few hundred, which keeps a bulk build a
// single sort and an insert or delete a move within one chunk.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tesmur {

class RecordIndex {
 public:
  // A place in the order; `chunk == chunk_count()` is the end.
  struct Cursor {
    size_t chunk = 0;
    size_t at = 0;
  };

  explicit RecordIndex(int key_width);

  int key_width() const { return key_width_; }
  int entry_width() const { return entry_width_; }
  int64_t size() const { return size_; }

  // Replaces the entries by `entries` (entry_width() bytes each, any order).
  void build(std::vector<char> entries);
  // Replaces the entries by ones already in order (as read back from a file);
  // false when they are not in order.
  bool load_sorted(const char* entries, int64_t count);

  Cursor first() const { return {}; }
  Cursor end() const { return {chunks_.size(), 0}; }
  bool at_end(const Cursor& c) const { return c.chunk >= chunks_.size(); }
  // Steps one entry; at the end next() stays at the end. prev() returns false
  // and keeps the cursor at the first entry.
  void next(Cursor& c) const;
  bool prev(Cursor& c) const;

  const char* key(const Cursor& c) const { return entry(c); }
  uint32_t recno(const Cursor& c) const;

  // The first entry whose key, looked at over the length of `prefix` (cut to
  // the key width), is not below `prefix`.
  Cursor lower_bound(std::string_view prefix) const;
  // The entry of exactly this key and record, or the end.
  Cursor find(const char* key, uint32_t recno) const;
  Cursor insert(const char* key, uint32_t recno);
  void erase(const char* key, uint32_t recno);

  // Calls `out(bytes, n)` for the entries in order, a chunk at a time.
  template <typename Out>
  void for_each_run(Out out) const {
    for (const std::vector<char>& chunk : chunks_) out(chunk.data(), chunk.size() / entry_width_);
  }

 private:
  const char* entry(const Cursor& c) const { return chunks_[c.chunk].data() + c.at * entry_width_; }
  size_t entries_in(size_t chunk) const { return chunks_[chunk].size() / entry_width_; }
  void make_entry(const char* key, uint32_t recno, char* out) const;
  // First entry not below the whole entry `probe`.
  Cursor lower_bound_entry(const char* probe) const;
  void take_sorted(const char* entries, int64_t count);

  int key_width_;
  size_t entry_width_;
  int64_t size_ = 0;
  std::vector<std::vector<char>> chunks_;
};

}  // namespace tesmur
