// dBASE III table file layout (all numbers little-endian).
//
// Header, 32 bytes:
//   offset size
//        0    1  version: 0x03; 0x83 when the table has a memo field
//        1    3  date of the last update: year - 1900, month, day
//        4    4  record count
//        8    2  header length: 32 + 32 * fields + 1 (other writers may pad the
//                header with zeros after the terminator, and count them too)
//       10    2  record length: 1 + the sum of the field widths
//       12   17  reserved, zero
//       29    1  code page of the texts (0x03 Windows-1252), 0 when not known
//       30    2  reserved, zero
// Field descriptor, 32 bytes each, from offset 32, in field order:
//        0   11  field name, upper case, NUL padded
//       11    1  type: C text, N number, M memo, L logical, D date
//       12    4  reserved, zero
//       16    1  width (M: 10, the block number in the memo file)
//       17    1  decimals (N only)
//       18   14  reserved, zero
// Terminator: one byte 0x0D after the last descriptor, within the header
// length; any bytes after it up to the header length are zeros. A header
// length that stops short of the terminator, takes in other bytes, or (in a
// table with records) does not lead to the first record's deletion flag is
// damage: the records would be read out of place.
// A new table gets this header with the code page of the table it copies, or
// 0. An update writes back only the date and the record count: the version,
// the code page, reserved bytes and descriptors of another writer stay as the
// file has them, so that its readers still decode the texts.
// Records from the header length on, record r at header + (r - 1) * length:
// the deletion flag (blank, or "*" when marked) and then the field texts,
// C padded with blanks, N right-aligned. No end-of-file byte is written;
// readers accept a trailing 0x1A and any other bytes past the last record,
// and leave them in place; whole records there that the count leaves out
// are reported as damage.

#include "platform/dbf_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/text.h"

namespace tesmur {
namespace {

constexpr int kHeaderSize = 32;
constexpr int kDescriptorSize = 32;
constexpr int kMaxFields = 2046;  // the header length must fit 16 bits
constexpr int64_t kMaxHeaderRead = 65536;  // more than any header length
// Records are cached in small pages, so that a lookup that lands anywhere in
// a large table reads little; reading forward fetches runs of pages at once.
constexpr int64_t kPageBytes = 4 * 1024;
constexpr size_t kMaxPages = 512;    // 2 MiB of records per open table
constexpr int64_t kRunPages = 16;    // 64 KiB read or written at once

uint32_t get32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t get16(const unsigned char* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
void put32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void put16(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

void put_today(unsigned char* p) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  p[0] = static_cast<unsigned char>(local.tm_year);  // years since 1900
  p[1] = static_cast<unsigned char>(local.tm_mon + 1);
  p[2] = static_cast<unsigned char>(local.tm_mday);
}

std::string system_error() { return std::strerror(errno); }

bool read_all(int fd, char* bytes, size_t n, int64_t offset) {
  while (n > 0) {
    ssize_t got = ::pread(fd, bytes, n, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got;
    n -= static_cast<size_t>(got);
    offset += got;
  }
  return true;
}

// Reads into the parts in order, as few reads as it takes.
bool read_parts(int fd, std::vector<iovec> parts, int64_t offset) {
  size_t i = 0;
  while (i < parts.size()) {
    const int count = static_cast<int>(std::min<size_t>(parts.size() - i, IOV_MAX));
    ssize_t got = ::preadv(fd, parts.data() + i, count, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    offset += got;
    size_t n = static_cast<size_t>(got);
    while (i < parts.size() && n >= parts[i].iov_len) n -= parts[i++].iov_len;
    if (n > 0) {
      parts[i].iov_base = static_cast<char*>(parts[i].iov_base) + n;
      parts[i].iov_len -= n;
    }
  }
  return true;
}

}  // namespace

std::unique_ptr<DbfFile> DbfFile::open(const std::string& path, const std::string& name,
                                       FileErrors& errors, bool* missing) {
  int fd = open_existing(path, missing);
  if (fd < 0) {
    if (!*missing) errors.set(ErrorCode::kCannotOpen, "cannot open " + name + ": " + system_error());
    return nullptr;
  }
  std::unique_ptr<DbfFile> file(new DbfFile(fd, name));
  struct stat st{};
  if (::fstat(fd, &st) != 0) {
    errors.set(ErrorCode::kReadFailed, "cannot read " + name + ": " + system_error());
    return nullptr;
  }
  const int64_t size = st.st_size;
  if (size < kHeaderSize) {
    errors.set(ErrorCode::kCorruptTable, "table " + name + " is damaged: the file is too short for a table header");
    return nullptr;
  }
  const size_t header_bytes = static_cast<size_t>(std::min<int64_t>(size, kMaxHeaderRead));
  std::vector<unsigned char> header(header_bytes);
  if (!read_all(fd, reinterpret_cast<char*>(header.data()), header_bytes, 0)) {
    errors.set(ErrorCode::kReadFailed, "cannot read " + name + ": " + system_error());
    return nullptr;
  }
  if (!file->parse_header(header.data(), size)) {
    errors.set(ErrorCode::kCorruptTable, file->errors_.take().text);
    return nullptr;
  }
  file->file_size_ = size;
  const int64_t whole = (size - file->header_length_) / file->record_length_;
  if (whole < file->count_) {
    errors.set(ErrorCode::kCorruptTable,
               "table " + name + " is truncated: its header gives " + std::to_string(file->count_) +
                   " records, the file holds " + std::to_string(whole));
    file->count_ = whole;  // never read past the end
  } else if (whole > file->count_) {
    // Whole records past the last one counted (an append cut short, a
    // careless writer): read as the header says and left alone on disk.
    // Bytes that do not begin with a deletion flag (an end-of-file mark,
    // zero padding) hold no records.
    char flag = 0;
    const int64_t end = file->header_length_ + file->count_ * file->record_length_;
    if (read_all(fd, &flag, 1, end) && (flag == ' ' || flag == '*')) {
      errors.set(ErrorCode::kCorruptTable, "table " + name + " is damaged: its header gives " +
                                               std::to_string(file->count_) + " records, but the file holds " +
                                               std::to_string(whole));
    }
  }
  file->setup_pages();
  return file;
}

bool DbfFile::parse_header(const unsigned char* header, int64_t file_size) {
  auto damaged = [this](const std::string& why) {
    errors_.set(ErrorCode::kCorruptTable, "table " + name_ + " is damaged: " + why);
    return false;
  };
  code_page_ = header[29];
  count_ = get32(header + 4);
  header_length_ = get16(header + 8);
  record_length_ = get16(header + 10);
  if (header_length_ < kHeaderSize + 1)
    return damaged("its header gives a header length of " + std::to_string(header_length_) +
                   " bytes, too short for any field");
  if (header_length_ > file_size)
    return damaged("the file ends inside its list of fields (the header takes " + std::to_string(header_length_) +
                   " bytes, the file holds " + std::to_string(file_size) + ")");
  if (record_length_ < 2)
    return damaged("its header gives a record length of " + std::to_string(record_length_) +
                   " bytes, too short for any field");
  int offset = 1;
  int end = kHeaderSize;  // where the list of fields ends: its terminator
  for (; end + kDescriptorSize <= header_length_ && header[end] != 0x0D; end += kDescriptorSize) {
    if (static_cast<int>(fields_.size()) == kMaxFields) return damaged("too many fields");
    const unsigned char* d = header + end;
    const std::string number = "field " + std::to_string(fields_.size() + 1);
    FieldDef field;
    size_t len = 0;
    while (len < 11 && d[len] != 0) ++len;
    field.name = text::upper(std::string_view(reinterpret_cast<const char*>(d), len));
    field.type = static_cast<char>(text::upper(std::string(1, static_cast<char>(d[11])))[0]);
    field.width = d[16];
    field.decimals = d[17];
    // Wide text fields of some writers keep the high byte of the width in
    // the decimals byte.
    if (field.type == 'C' && field.decimals != 0) {
      field.width += 256 * field.decimals;
      field.decimals = 0;
    }
    if (field.name.empty()) return damaged(number + " has no name");
    // Other writers have more types than these, all of them letters or signs.
    if (d[11] <= ' ' || d[11] >= 0x7F) return damaged(number + " (" + field.name + ") has no valid type");
    if (field.width == 0) return damaged(number + " (" + field.name + ") has a width of 0");
    if (field.type == 'M') has_memo_ = true;
    offsets_.push_back(offset);
    offset += field.width;
    fields_.push_back(std::move(field));
  }
  if (fields_.empty()) return damaged("it has no fields");
  // The records start at the header length: one byte off and every record
  // is read out of place. So the header length must take in the terminator,
  // and what lies after it can only be zeros (the padding of some writers).
  const std::string header_gives = "its header gives a header length of " + std::to_string(header_length_);
  if (end >= header_length_ || header[end] != 0x0D) {
    if (end < std::min(file_size, kMaxHeaderRead) && header[end] == 0x0D)
      return damaged("its list of fields takes " + std::to_string(end + 1) + " bytes, " + header_gives);
    return damaged("its list of fields has no terminator (0x0D) within the header length of " +
                   std::to_string(header_length_) + " bytes");
  }
  for (int pad = end + 1; pad < header_length_; ++pad) {
    if (header[pad] != 0)
      return damaged("its list of fields takes " + std::to_string(end + 1) + " bytes, " + header_gives +
                     ", and the bytes after the list are not zeros");
  }
  if (offset != record_length_)
    return damaged("its fields take " + std::to_string(offset) + " bytes a record, its header gives " +
                   std::to_string(record_length_));
  // Within zero padding a header length short by a byte or more still ends
  // in zeros; the first record's deletion flag shows where the records start.
  if (count_ > 0 && header_length_ < file_size && header[header_length_] != ' ' && header[header_length_] != '*')
    return damaged("its list of fields takes " + std::to_string(end + 1) + " bytes, " + header_gives +
                   ", and no record starts there");
  return true;
}

std::unique_ptr<DbfFile> DbfFile::create(const std::string& path, const std::string& name,
                                         const std::vector<FieldDef>& fields, FileErrors& errors,
                                         unsigned char code_page) {
  if (fields.empty() || fields.size() > static_cast<size_t>(kMaxFields)) {
    errors.set(ErrorCode::kBadStructure, "cannot create " + name + ": no fields");
    return nullptr;
  }
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    errors.set(ErrorCode::kCannotCreate, "cannot create " + name + ": " + system_error());
    return nullptr;
  }
  std::unique_ptr<DbfFile> file(new DbfFile(fd, name));
  int offset = 1;
  for (const FieldDef& field : fields) {
    file->offsets_.push_back(offset);
    offset += field.width;
    if (field.type == 'M') file->has_memo_ = true;
  }
  if (offset > 65535) {
    errors.set(ErrorCode::kBadStructure, "cannot create " + name + ": records longer than 65535 bytes");
    return nullptr;
  }
  file->fields_ = fields;
  file->record_length_ = offset;
  file->header_length_ = kHeaderSize + kDescriptorSize * static_cast<int>(fields.size()) + 1;
  file->code_page_ = code_page;
  file->count_ = 0;
  if (!file->write_new_header()) {
    FileError error = file->errors_.take();
    errors.set(error.code, std::move(error.text));
    return nullptr;
  }
  file->setup_pages();
  return file;
}

DbfFile::~DbfFile() {
  if (fd_ >= 0) {
    flush();
    ::close(fd_);
  }
}

void DbfFile::setup_pages() {
  per_page_ = std::max<int64_t>(1, kPageBytes / record_length_);
  pages_.reserve(kMaxPages);  // pointers into pages_ stay valid
  run_end_ = 0;
}

bool DbfFile::write_all(const char* bytes, size_t n, int64_t offset) {
  while (n > 0) {
    ssize_t put = ::pwrite(fd_, bytes, n, offset);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      errors_.set(ErrorCode::kWriteFailed, "cannot write " + name_ + ": " +
                                               (put == 0 ? std::string("nothing written") : system_error()));
      return false;
    }
    bytes += put;
    n -= static_cast<size_t>(put);
    offset += put;
  }
  return true;
}

bool DbfFile::write_new_header() {
  std::vector<unsigned char> header(static_cast<size_t>(header_length_), 0);
  header[0] = has_memo_ ? 0x83 : 0x03;
  put_today(header.data() + 1);
  put32(header.data() + 4, static_cast<uint32_t>(count_));
  put16(header.data() + 8, static_cast<uint32_t>(header_length_));
  put16(header.data() + 10, static_cast<uint32_t>(record_length_));
  header[29] = code_page_;
  for (size_t i = 0; i < fields_.size(); ++i) {
    unsigned char* d = header.data() + kHeaderSize + kDescriptorSize * i;
    const FieldDef& field = fields_[i];
    std::memcpy(d, field.name.data(), std::min<size_t>(field.name.size(), 10));
    d[11] = static_cast<unsigned char>(field.type);
    d[16] = static_cast<unsigned char>(field.width & 0xFF);
    d[17] = static_cast<unsigned char>(field.type == 'C' ? field.width >> 8 : field.decimals);
  }
  header.back() = 0x0D;
  return write_all(reinterpret_cast<const char*>(header.data()), header.size(), 0);
}

bool DbfFile::update_header() {
  unsigned char changed[7];
  put_today(changed);
  put32(changed + 3, static_cast<uint32_t>(count_));
  return write_all(reinterpret_cast<const char*>(changed), sizeof changed, 1);
}

DbfFile::Page* DbfFile::cached(int64_t number) {
  auto found = slot_of_page_.find(number);
  return found == slot_of_page_.end() ? nullptr : &pages_[found->second];
}

DbfFile::Page* DbfFile::page(int64_t number) {
  if (last_ != nullptr && last_->number == number) return last_;
  Page* p = cached(number);
  if (p == nullptr) {
    p = free_slot();
    if (p == nullptr || !load(p, number)) return nullptr;
  }
  p->referenced = true;
  last_ = p;
  return p;
}

DbfFile::Page* DbfFile::free_slot() {
  if (pages_.size() < kMaxPages) {
    pages_.emplace_back();
    pages_.back().bytes.resize(static_cast<size_t>(per_page_ * record_length_));
    return &pages_.back();
  }
  for (;;) {
    Page& p = pages_[hand_];
    hand_ = (hand_ + 1) % pages_.size();
    if (p.loading || p.pins > 0) continue;
    if (p.referenced && p.number >= 0) {
      p.referenced = false;
      continue;
    }
    if (p.number >= 0) {
      if (p.dirty && !write_run(p)) return nullptr;
      slot_of_page_.erase(p.number);
      if (last_ == &p) last_ = nullptr;
      p.number = -1;
    }
    return &p;
  }
}

bool DbfFile::load(Page* first, int64_t number) {
  auto existing = [this](int64_t page_number) {
    return std::clamp<int64_t>(count_ - page_number * per_page_, 0, per_page_);
  };
  // Reading forward: the pages that follow, up to the first one cached.
  std::vector<Page*> run = {first};
  if (number == run_end_) {
    for (int64_t next = number + 1; next < number + kRunPages && existing(next) == per_page_; ++next) {
      if (cached(next) != nullptr) break;
      run.push_back(nullptr);
    }
  }
  first->number = number;
  first->loading = true;  // keeps the clock away while more slots are found
  for (size_t i = 1; i < run.size(); ++i) {
    Page* p = free_slot();
    if (p == nullptr) {
      run.resize(i);
      break;
    }
    p->number = number + static_cast<int64_t>(i);
    p->loading = true;
    run[i] = p;
  }
  for (Page* p : run) {
    p->loading = false;
    p->referenced = true;
  }
  // Straight into the pages, in one read.
  int64_t records = 0;
  std::vector<iovec> parts;
  for (size_t i = 0; i < run.size(); ++i) {
    const int64_t n = existing(number + static_cast<int64_t>(i));
    if (n > 0) parts.push_back({run[i]->bytes.data(), static_cast<size_t>(n * record_length_)});
    records += n;
  }
  const int64_t offset = header_length_ + number * per_page_ * record_length_;
  if (records > 0 && !read_parts(fd_, std::move(parts), offset)) {
    errors_.set(ErrorCode::kCorruptTable, "cannot read records " + std::to_string(number * per_page_ + 1) + " to " +
                                              std::to_string(number * per_page_ + records) + " of " + name_ +
                                              ": the file ends before them");
    for (Page* p : run) p->number = -1;
    return false;
  }
  for (Page* p : run) {
    p->records = existing(p->number);
    p->dirty = false;
    slot_of_page_[p->number] = static_cast<size_t>(p - pages_.data());
  }
  run_end_ = number + static_cast<int64_t>(run.size());
  return true;
}

bool DbfFile::write_run(Page& page) {
  // Appends leave long runs of changed pages; they go out together.
  std::vector<Page*> run = {&page};
  for (int64_t n = page.number - 1; n >= 0 && static_cast<int64_t>(run.size()) < kRunPages; --n) {
    Page* p = cached(n);
    if (p == nullptr || !p->dirty) break;
    run.insert(run.begin(), p);
  }
  for (int64_t n = page.number + 1; static_cast<int64_t>(run.size()) < 2 * kRunPages; ++n) {
    if (run.back()->records < per_page_) break;
    Page* p = cached(n);
    if (p == nullptr || !p->dirty) break;
    run.push_back(p);
  }
  return write_pages(run);
}

bool DbfFile::write_pages(const std::vector<Page*>& run) {
  // One gathering write from the pages themselves.
  std::vector<iovec> parts;
  size_t total = 0;
  for (Page* p : run) {
    const size_t n = static_cast<size_t>(p->records * record_length_);
    if (n > 0) parts.push_back({p->bytes.data(), n});
    total += n;
    p->dirty = false;
  }
  if (total == 0) return true;
  const int64_t offset = header_length_ + run.front()->number * per_page_ * record_length_;
  ssize_t put;
  do {
    put = ::pwritev(fd_, parts.data(), static_cast<int>(parts.size()), offset);
  } while (put < 0 && errno == EINTR);
  bool ok = put == static_cast<ssize_t>(total);
  if (!ok && put >= 0) {
    // A short write: the rest goes out byte-exact from a copy.
    run_.clear();
    for (const iovec& part : parts) run_.insert(run_.end(), static_cast<char*>(part.iov_base),
                                                static_cast<char*>(part.iov_base) + part.iov_len);
    ok = write_all(run_.data() + put, total - static_cast<size_t>(put), offset + put);
  } else if (!ok) {
    errors_.set(ErrorCode::kWriteFailed, "cannot write " + name_ + ": " + system_error());
  }
  if (!ok) {
    for (Page* p : run) p->dirty = true;
    return false;
  }
  file_size_ = std::max<int64_t>(file_size_, offset + static_cast<int64_t>(total));
  return true;
}

bool DbfFile::pin(int64_t recno, Pin* pin) {
  unpin(pin);
  if (recno < 1 || recno > count_) return false;
  Page* p = page((recno - 1) / per_page_);
  if (p == nullptr) return false;
  ++p->pins;
  pin->page = p;
  pin->bytes = p->bytes.data() + ((recno - 1) % per_page_) * record_length_;
  return true;
}

void DbfFile::unpin(Pin* pin) {
  if (pin->page != nullptr) --pin->page->pins;
  pin->page = nullptr;
  pin->bytes = nullptr;
}

void DbfFile::changed(const Pin& pin) {
  if (pin.page == nullptr) return;
  pin.page->dirty = true;
  changed_ = true;
}

const char* DbfFile::read(int64_t recno) {
  if (recno < 1 || recno > count_) return nullptr;
  Page* p = page((recno - 1) / per_page_);
  if (p == nullptr) return nullptr;
  return p->bytes.data() + ((recno - 1) % per_page_) * record_length_;
}

char* DbfFile::modify(int64_t recno) {
  if (recno < 1 || recno > count_) return nullptr;
  Page* p = page((recno - 1) / per_page_);
  if (p == nullptr) return nullptr;
  p->dirty = true;
  changed_ = true;
  return p->bytes.data() + ((recno - 1) % per_page_) * record_length_;
}

char* DbfFile::append() {
  const int64_t recno = count_ + 1;
  if (recno > 0xFFFFFFFFLL) {
    errors_.set(ErrorCode::kWriteFailed, "cannot append to " + name_ + ": the table is full");
    return nullptr;
  }
  Page* p = page((recno - 1) / per_page_);
  if (p == nullptr) return nullptr;
  const int64_t slot = (recno - 1) % per_page_;
  p->records = slot + 1;
  p->dirty = true;
  count_ = recno;
  changed_ = true;
  return p->bytes.data() + slot * record_length_;
}

bool DbfFile::truncate(int64_t count) {
  count = std::min(count, count_);
  if (count == count_ && file_size_ <= header_length_ + count_ * record_length_) return true;
  bool ok = true;
  for (Page& p : pages_) {
    if (p.number < 0) continue;
    const int64_t first = p.number * per_page_ + 1;
    if (first <= count) {
      p.records = std::min<int64_t>(p.records, count - first + 1);
      if (p.dirty && !write_pages({&p})) ok = false;
    }
    p.number = -1;
    p.dirty = false;
    p.referenced = false;
  }
  slot_of_page_.clear();
  last_ = nullptr;
  count_ = count;
  changed_ = true;
  const int64_t size = header_length_ + count_ * record_length_;
  if (::ftruncate(fd_, size) != 0) {
    errors_.set(ErrorCode::kWriteFailed, "cannot shorten " + name_ + ": " + system_error());
    return false;
  }
  file_size_ = size;
  return ok;
}

int64_t DbfFile::read_ahead(int64_t first, char* out, size_t capacity) {
  if (first < 1 || first > count_ || record_length_ <= 0) return 0;
  if (changed_ && !flush()) return 0;
  const int64_t n = std::min<int64_t>(count_ - first + 1, static_cast<int64_t>(capacity) / record_length_);
  const size_t want = static_cast<size_t>(n * record_length_);
  const off_t at = static_cast<off_t>(header_length_ + (first - 1) * record_length_);
  size_t done = 0;
  while (done < want) {
    const ssize_t got = ::pread(fd_, out + done, want - done, at + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<int64_t>(done) / record_length_;
}

bool DbfFile::flush() {
  if (!changed_) return true;
  // Changed pages go out in file order, consecutive ones in one write.
  std::vector<Page*> dirty;
  for (Page& p : pages_) {
    if (p.number >= 0 && p.dirty) dirty.push_back(&p);
  }
  std::sort(dirty.begin(), dirty.end(), [](const Page* a, const Page* b) { return a->number < b->number; });
  bool ok = true;
  std::vector<Page*> run;
  for (size_t i = 0; i < dirty.size(); ++i) {
    run.push_back(dirty[i]);
    const bool joins = i + 1 < dirty.size() && dirty[i + 1]->number == dirty[i]->number + 1 &&
                       dirty[i]->records == per_page_ && static_cast<int64_t>(run.size()) < 4 * kRunPages;
    if (!joins) {
      ok = write_pages(run) && ok;
      run.clear();
    }
  }
  ok = update_header() && ok;
  // Bytes past the last record (an end-of-file mark of another writer, or
  // records that its header does not count) stay as they are: only pack
  // shortens a table file.
  if (ok) changed_ = false;
  return ok;
}

}  // namespace tesmur
