// The ordered entries of an index, held in memory: fixed-width entries of the
// key bytes followed by the record number in four big-endian bytes, so that
// the byte order of whole entries is the index order (key, then record).
// Entries live in sorted chunks of a few hundred, which keeps a bulk build a
// single sort and an insert or delete a move within one chunk. A lookup first
// searches a compact copy of each chunk's last entry, then the chunk. Both
// are runs that keep, beside their entries, the key prefix all of them share
// and, as two numbers per entry, the sixteen key bytes after it: a search
// compares numbers in a small array and reads the entries only on a tie.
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
  int entry_width() const { return static_cast<int>(entry_width_); }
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
    for (const Run& chunk : chunks_) out(chunk.entries.data(), chunk.leads.size());
  }

 private:
  // Sixteen key bytes as two numbers that compare as the bytes do.
  struct Lead {
    uint64_t high = 0;
    uint64_t low = 0;
  };
  struct Run {
    std::vector<char> entries;
    size_t shared = 0;          // key bytes that every entry here begins with
    std::vector<Lead> leads;    // the sixteen key bytes after them, per entry
    std::vector<Lead> samples;  // every sixteenth lead: where to look closer
    size_t size() const { return leads.size(); }
  };

  const char* entry(const Cursor& c) const { return chunks_[c.chunk].entries.data() + c.at * entry_width_; }
  size_t entries_in(size_t chunk) const { return chunks_[chunk].size(); }
  void make_entry(const char* key, uint32_t recno, char* out) const;
  Lead lead_of(const char* entry, size_t shared) const;

  Run make_run(const char* entries, size_t n) const;
  void set_shared(Run& run, size_t shared) const;
  static void take_samples(Run& run);
  // Changes that keep the run in order; `entry` is entry_width() bytes.
  void run_insert(Run& run, size_t at, const char* entry) const;
  void run_erase(Run& run, size_t at) const;
  void run_replace(Run& run, size_t at, const char* entry) const;
  // After a change at either end the shared prefix may have shrunk.
  void check_ends(Run& run) const;
  // The first entry of the run not below `probe`, compared over `length`
  // bytes: a key prefix, or a whole entry (key and record number). With
  // `shares_prefix` the caller knows the probe begins with the run's shared
  // prefix.
  size_t run_lower(const Run& run, const char* probe, size_t length, bool shares_prefix = false) const;
  Cursor search(const char* probe, size_t length) const;
  const char* last_of(size_t chunk) const {
    return chunks_[chunk].entries.data() + (chunks_[chunk].size() - 1) * entry_width_;
  }

  int key_width_;
  size_t entry_width_;
  int64_t size_ = 0;
  std::vector<Run> chunks_;
  Run fences_;  // the last entry of each chunk, in chunk order
};

}  // namespace tesmur
