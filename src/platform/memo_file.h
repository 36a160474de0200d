// The memo file (.dbt) of a table with memo fields: texts of any length kept
// in 512-byte blocks. The block rules are written down at the top of
// memo_file.cc.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_error.h"

namespace tesmur {

class MemoFile {
 public:
  static constexpr int kBlockSize = 512;

  // Returns null with `*missing` set when no such file exists, and null with
  // an error in `errors` when it cannot be opened or is damaged.
  static std::unique_ptr<MemoFile> open(const std::string& path, const std::string& name,
                                        FileErrors& errors, bool* missing);
  // Creates (or empties) the file: block 0 only, next free block 1.
  static std::unique_ptr<MemoFile> create(const std::string& path, const std::string& name,
                                          FileErrors& errors);
  ~MemoFile();
  MemoFile(const MemoFile&) = delete;
  MemoFile& operator=(const MemoFile&) = delete;

  const std::string& name() const { return name_; }

  // Reads the memo that starts at `block` into `text`; a block outside the
  // file is reported as damage.
  bool read(uint64_t block, std::string* text);
  // Stores `text` as the new value of the memo at `old_block` (0: none) and
  // returns its block: the old one when it still fits its blocks, else fresh
  // blocks at the end. Returns 0 on failure.
  uint32_t write(uint64_t old_block, std::string_view text);
  bool flush();  // writes the next free block into block 0

  FileErrors& errors() { return errors_; }

 private:
  MemoFile(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  // Blocks taken by the memo at `block` with the end it has: a doubled end
  // mark, a single one, or none when it runs to the end of the file.
  int64_t blocks_taken(uint64_t block);
  bool write_all(const char* bytes, size_t n, int64_t offset);
  // Ends a last memo that runs to the end of the file without an end mark.
  bool close_tail();

  int fd_ = -1;
  std::string name_;
  uint32_t next_free_ = 1;
  int64_t file_size_ = 0;
  bool changed_ = false;
  bool tail_checked_ = false;
  FileErrors errors_;
};

// The block number in a record's memo field of any width: right-aligned
// digits, blank for no memo. A field with other characters reads as no memo;
// a number too large for any memo file reads as UINT64_MAX, which no file
// holds.
uint64_t memo_block_in(std::string_view field);
// Writes `block` right-aligned into a memo field of `width` characters, or
// blanks for 0. A number too long for the field leaves it blank and gives
// false.
bool put_memo_block(char* field, size_t width, uint64_t block);

// Blocks that a memo of `length` bytes takes as written, with its end mark
// 0x1A 0x1A.
inline int64_t memo_blocks(size_t length) {
  return static_cast<int64_t>((length + 2 + MemoFile::kBlockSize - 1) / MemoFile::kBlockSize);
}

}  // namespace tesmur
