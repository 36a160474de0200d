// dBASE III memo file (.dbt) layout.
//
// The file is a run of 512-byte blocks, numbered from 0.
// Block 0, the header:
//   offset size
//        0    4  next free block, little-endian: where the next new memo goes
//        4   12  zero
//       16    1  0x03 (dBASE III)
//       17  495  zero
// Readers take the next free block to be the end of the file, whatever block
// 0 says.
// A memo starts at the beginning of a block and runs over as many blocks as
// it needs: its text, then the end mark 0x1A 0x1A, then zeros up to the end
// of its last block; so it takes ceil((length + 2) / 512) blocks, and a memo
// of 511 bytes takes two. (Some readers stop only at a doubled 0x1A and take
// the padding and the memos after a single one for part of the memo.)
// Reading stops at the first 0x1A, so the single end mark of other writers
// and of older tables reads as well; a memo without any end mark stops at
// the end of the file.
// The record's memo field holds the first block's number right-aligned in 10
// characters, blank when the record has no memo.
// A rewritten memo that still fits the blocks of its old text stays there;
// a longer one goes to fresh blocks at the end, and the old blocks stay
// unused until the table is packed (pack writes a new, compact file). The
// old text's blocks are counted by the end it has: ceil((length + 2) / 512)
// with a doubled mark, ceil((length + 1) / 512) with a single one, and the
// blocks it fills without one; so a rewrite never runs into the next memo.
// Before the first new memo goes to the end of a file whose last memo runs to
// the end of the file without an end mark, 0x1A 0x1A is added there, so that
// the old memo does not run on into the new one.

#include "platform/memo_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tesmur {
namespace {

constexpr char kEndMark = 0x1A;
constexpr char kEndMarks[2] = {kEndMark, kEndMark};  // how our memos end
constexpr size_t kReadStep = 8 * MemoFile::kBlockSize;

std::string system_error() { return std::strerror(errno); }

// Reads up to n bytes; returns the count read, or -1 on failure.
ssize_t read_some(int fd, char* bytes, size_t n, int64_t offset) {
  size_t done = 0;
  while (done < n) {
    ssize_t got = ::pread(fd, bytes + done, n - done, offset + static_cast<int64_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

}  // namespace

uint64_t memo_block_in(std::string_view field) {
  uint64_t block = 0;
  for (char c : field) {
    if (c == ' ') continue;
    if (c < '0' || c > '9') return 0;
    if (block > (UINT64_MAX - 9) / 10) return UINT64_MAX;
    block = block * 10 + static_cast<uint64_t>(c - '0');
  }
  return block;
}

bool put_memo_block(char* field, size_t width, uint64_t block) {
  std::memset(field, ' ', width);
  if (block == 0) return true;
  const std::string digits = std::to_string(block);
  if (digits.size() > width) return false;
  std::memcpy(field + width - digits.size(), digits.data(), digits.size());
  return true;
}

std::unique_ptr<MemoFile> MemoFile::open(const std::string& path, const std::string& name, FileErrors& errors,
                                         bool* missing) {
  int fd = open_existing(path, missing);
  if (fd < 0) {
    if (!*missing) errors.set(ErrorCode::kCannotOpen, "cannot open memo file " + name + ": " + system_error());
    return nullptr;
  }
  std::unique_ptr<MemoFile> file(new MemoFile(fd, name));
  struct stat st{};
  unsigned char header[4];
  if (::fstat(fd, &st) != 0 || read_some(fd, reinterpret_cast<char*>(header), 4, 0) != 4) {
    errors.set(ErrorCode::kCorruptTable, "memo file " + name + " is damaged: too short for its header");
    return nullptr;
  }
  file->file_size_ = st.st_size;
  // New memos go to the end of the file, whatever block 0 says: a next free
  // block short of the end would let them overwrite old ones, and one beyond
  // it (a damaged header) would put them far out in a huge sparse file.
  const int64_t blocks_in_file = (st.st_size + kBlockSize - 1) / kBlockSize;
  file->next_free_ = static_cast<uint32_t>(std::clamp<int64_t>(blocks_in_file, 1, 0xFFFFFFFFLL));
  return file;
}

std::unique_ptr<MemoFile> MemoFile::create(const std::string& path, const std::string& name, FileErrors& errors) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    errors.set(ErrorCode::kCannotCreate, "cannot create memo file " + name + ": " + system_error());
    return nullptr;
  }
  std::unique_ptr<MemoFile> file(new MemoFile(fd, name));
  file->next_free_ = 1;
  file->changed_ = true;
  if (!file->flush()) {
    FileError error = file->errors_.take();
    errors.set(error.code, std::move(error.text));
    return nullptr;
  }
  return file;
}

MemoFile::~MemoFile() {
  if (fd_ >= 0) {
    flush();
    ::close(fd_);
  }
}

bool MemoFile::write_all(const char* bytes, size_t n, int64_t offset) {
  const int64_t end = offset + static_cast<int64_t>(n);
  while (n > 0) {
    ssize_t put = ::pwrite(fd_, bytes, n, offset);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      errors_.set(ErrorCode::kWriteFailed, "cannot write memo file " + name_ + ": " +
                                               (put == 0 ? std::string("nothing written") : system_error()));
      return false;
    }
    bytes += put;
    n -= static_cast<size_t>(put);
    offset += put;
  }
  file_size_ = std::max(file_size_, end);
  return true;
}

bool MemoFile::read(uint64_t block, std::string* text) {
  text->clear();
  // Compared in blocks: a block number from a damaged field may be too large
  // to turn into a byte offset.
  const uint64_t blocks_in_file = static_cast<uint64_t>((file_size_ + kBlockSize - 1) / kBlockSize);
  if (block == 0 || block >= blocks_in_file) {
    errors_.set(ErrorCode::kCorruptTable, "memo file " + name_ + " is damaged: memo block " + std::to_string(block) +
                                              " lies outside the file");
    return false;
  }
  int64_t offset = static_cast<int64_t>(block) * kBlockSize;
  std::vector<char> buffer(kReadStep);
  while (offset < file_size_) {
    const size_t want = static_cast<size_t>(std::min<int64_t>(kReadStep, file_size_ - offset));
    ssize_t got = read_some(fd_, buffer.data(), want, offset);
    if (got < 0) {
      errors_.set(ErrorCode::kReadFailed, "cannot read memo file " + name_ + ": " + system_error());
      return false;
    }
    if (got == 0) break;
    const char* end = static_cast<const char*>(std::memchr(buffer.data(), kEndMark, static_cast<size_t>(got)));
    if (end != nullptr) {
      text->append(buffer.data(), static_cast<size_t>(end - buffer.data()));
      return true;
    }
    text->append(buffer.data(), static_cast<size_t>(got));
    offset += got;
  }
  return true;
}

int64_t MemoFile::blocks_taken(uint64_t block) {
  std::string text;
  if (!read(block, &text)) return 0;
  const int64_t length = static_cast<int64_t>(text.size());
  const int64_t mark = static_cast<int64_t>(block) * kBlockSize + length;
  // No end mark: the text fills its blocks up to the end of the file.
  if (mark >= file_size_) return std::max<int64_t>(1, (length + kBlockSize - 1) / kBlockSize);
  // A single end mark may fill its block to the last byte, with the next
  // memo right after it: the byte after the mark counts only when it is a
  // second mark.
  char next = 0;
  const bool doubled = mark + 1 < file_size_ && read_some(fd_, &next, 1, mark + 1) == 1 && next == kEndMark;
  return doubled ? memo_blocks(text.size()) : (length + 1 + kBlockSize - 1) / kBlockSize;
}

bool MemoFile::close_tail() {
  if (tail_checked_) return true;
  tail_checked_ = true;
  if (file_size_ <= kBlockSize) return true;
  char last = 0;
  if (read_some(fd_, &last, 1, file_size_ - 1) != 1) {
    errors_.set(ErrorCode::kReadFailed, "cannot read memo file " + name_ + ": " + system_error());
    return false;
  }
  // Our memos end with their end marks and zero padding; a last memo of
  // another writer may stop at the end of the file without any.
  if (last == kEndMark || last == '\0') return true;
  if (!write_all(kEndMarks, sizeof kEndMarks, file_size_)) return false;
  next_free_ = static_cast<uint32_t>(std::max<int64_t>(next_free_, (file_size_ + kBlockSize - 1) / kBlockSize));
  return true;
}

uint32_t MemoFile::write(uint64_t old_block, std::string_view text) {
  const int64_t needed = memo_blocks(text.size());
  uint32_t block = 0;
  if (old_block != 0 && old_block < next_free_) {
    const bool failed_before = errors_.failed();
    const int64_t taken = blocks_taken(old_block);
    if (!failed_before && errors_.failed()) errors_.take();  // an unreadable old memo is simply replaced
    if (taken >= needed) block = static_cast<uint32_t>(old_block);
  }
  if (block == 0) {
    if (!close_tail()) return 0;
    if (static_cast<int64_t>(next_free_) + needed > 0xFFFFFFFFLL) {
      errors_.set(ErrorCode::kWriteFailed, "memo file " + name_ + " is full");
      return 0;
    }
    block = next_free_;
    next_free_ += static_cast<uint32_t>(needed);
    changed_ = true;
  }
  std::string bytes(static_cast<size_t>(needed * kBlockSize), '\0');
  if (!text.empty()) std::memcpy(bytes.data(), text.data(), text.size());
  std::memcpy(bytes.data() + text.size(), kEndMarks, sizeof kEndMarks);
  if (!write_all(bytes.data(), bytes.size(), static_cast<int64_t>(block) * kBlockSize)) return 0;
  return block;
}

bool MemoFile::flush() {
  if (!changed_) return true;
  unsigned char header[kBlockSize] = {};
  for (int i = 0; i < 4; ++i) header[i] = static_cast<unsigned char>(next_free_ >> (8 * i));
  header[16] = 0x03;
  if (!write_all(reinterpret_cast<const char*>(header), kBlockSize, 0)) return false;
  changed_ = false;
  return true;
}

}  // namespace tesmur
