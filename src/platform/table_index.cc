// Index file (.idx) layout, this engine's own (all numbers little-endian
// unless said otherwise):
//   offset size
//        0    8  magic "TSMRIDX1"
//        8    4  key width w: the sum of the key field widths
//       12    4  flags: bit 0 built in unique mode, bit 1 key upper-cased
//       16    8  entry count n: one per record of the table, marked ones too
//       24    2  key field count k
//       26    6  zero
//       32 16*k  key fields in key order: name (11 bytes, upper case, NUL
//                padded), width (2 bytes), 3 zero bytes
// followed by the n entries in index order, w + 4 bytes each: the key bytes,
// then the record number in 4 big-endian bytes (so entries sort as bytes).

#include "platform/table_index.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/dbf_file.h"
#include "platform/text.h"

namespace tesmur {
namespace {

// Eight bytes with no terminating NUL, always compared with memcmp over sizeof kMagic.
constexpr char kMagic[8] = {'T', 'S', 'M', 'R', 'I', 'D', 'X', '1'};
// Two key fields give a 64-byte header before the first entry: 32 fixed bytes plus 16 per field.
constexpr size_t kFixedHeader = 32;
constexpr size_t kFieldEntry = 16;
// Entries gather in memory and go to the file once 1 MiB has built up.
constexpr size_t kWriteBuffer = 1 << 20;

// Key fields of widths 10 and 8 give a key width of 18 and entries of 22 bytes.
int key_width_of(const std::vector<Index::KeyField>& key) {
  int w = 0;
  for (const Index::KeyField& k : key) w += k.width;
  return w;
}

// Byte i holds bits 8i to 8i+7; get_le reads back from the highest byte down, so bytes 0x34 0x12
// give 0x1234.
void put_le(unsigned char* p, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
uint64_t get_le(const unsigned char* p, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

// An entry's record number follows its key, most significant byte first, so
// that equal keys compare in record order.
void put_recno(char* at, uint32_t recno) {
  // Record 258 becomes 0,0,1,2, which sorts after record 257's 0,0,1,1.
  at[0] = static_cast<char>(recno >> 24);
  at[1] = static_cast<char>(recno >> 16);
  at[2] = static_cast<char>(recno >> 8);
  at[3] = static_cast<char>(recno);
}

std::string system_error() { return std::strerror(errno); }

// Short writes are continued and EINTR retried; a write of zero bytes counts as failure so the
// loop cannot spin.
bool write_all(int fd, const char* bytes, size_t n) {
  while (n > 0) {
    ssize_t put = ::write(fd, bytes, n);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes += put;
    n -= static_cast<size_t>(put);
  }
  return true;
}

}  // namespace

Index::Index(std::string path, std::string name, std::vector<KeyField> key, bool unique, bool upper)
    : path_(std::move(path)),
      name_(std::move(name)),
      key_(std::move(key)),
      unique_(unique),
      upper_(upper),
      order_(key_width_of(key_)) {}

bool Index::uses_field(int field) const {
  for (const KeyField& k : key_) {
    if (k.field == field) return true;
  }
  return false;
}

// Key field bytes are copied end to end in key order; upper-casing touches only ASCII a to z, so
// other bytes compare as stored.
void Index::make_key(const char* record, char* key) const {
  char* out = key;
  for (const KeyField& k : key_) {
    std::memcpy(out, record + k.offset, static_cast<size_t>(k.width));
    out += k.width;
  }
  if (upper_) make_upper(key, static_cast<size_t>(out - key));
}

void Index::make_upper(char* key, size_t width) {
  for (char* p = key; p < key + width; ++p) {
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  }
}

// Every record from 1 to count gets an entry; a read failure returns false before order_ is
// touched, so the old order stays.
bool Index::build(DbfFile& table) {
  const int64_t count = table.count();
  const size_t entry = static_cast<size_t>(order_.entry_width());
  const size_t width = static_cast<size_t>(order_.key_width());
  std::vector<char> entries(static_cast<size_t>(count) * entry);
  for (int64_t r = 1; r <= count; ++r) {
    const char* record = table.read(r);
    if (record == nullptr) return false;
    char* e = entries.data() + static_cast<size_t>(r - 1) * entry;
    make_key(record, e);
    put_recno(e + width, static_cast<uint32_t>(r));
  }
  // Entries are laid out in record order and sorted by order_.build(); dirty then asks for a save.
  order_.build(std::move(entries));
  cursor = order_.first();
  dirty = true;
  return true;
}

// In unique mode only the first entry of each run of equal keys counts, and since equal keys sort
// by record number that is the lowest record: with A/3, A/7, B/2 the entry A/7 is passed over.
bool Index::traversed(const RecordIndex::Cursor& c) const {
  if (!unique_ || order_.at_end(c)) return true;
  RecordIndex::Cursor before = c;
  if (!order_.prev(before)) return true;
  return std::memcmp(order_.key(before), order_.key(c), static_cast<size_t>(order_.key_width())) != 0;
}

std::string Index::header(int64_t count) const {
  // The zero-filled buffer supplies the padding and zero fields; a name is cut to 10 bytes, so
  // each 11-byte slot keeps a NUL.
  std::string buffer(kFixedHeader + kFieldEntry * key_.size(), '\0');
  unsigned char* h = reinterpret_cast<unsigned char*>(buffer.data());
  std::memcpy(h, kMagic, sizeof kMagic);
  put_le(h + 8, static_cast<uint64_t>(order_.key_width()), 4);
  put_le(h + 12, (unique_ ? 1u : 0u) | (upper_ ? 2u : 0u), 4);
  put_le(h + 16, static_cast<uint64_t>(count), 8);
  put_le(h + 24, key_.size(), 2);
  for (size_t i = 0; i < key_.size(); ++i) {
    unsigned char* f = h + kFixedHeader + kFieldEntry * i;
    std::memcpy(f, key_[i].name.data(), std::min<size_t>(key_[i].name.size(), 10));
    put_le(f + 11, static_cast<uint64_t>(key_[i].width), 2);
  }
  return buffer;
}

// Writes the file straight from record numbers the caller gives in index order, without building
// order_ or clearing dirty. Each entry must be strictly above the one before and name a record of
// the table, else the write stops with *in_order false. `key_of`, when set, supplies key bytes
// instead of a table read, so upper-casing is applied here.
bool Index::save_in_order(DbfFile& table, const std::vector<uint32_t>& recnos,
                          const std::function<void(uint32_t, char*)>& key_of, FileErrors& errors, bool* in_order) {
  *in_order = false;
  // A list whose length differs from the record count is turned down before the file is opened.
  if (static_cast<int64_t>(recnos.size()) != table.count()) return false;
  int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    errors.set(ErrorCode::kCannotCreate, "cannot create index " + name_ + ": " + system_error());
    return false;
  }
  const size_t entry = static_cast<size_t>(order_.entry_width());
  const size_t width = static_cast<size_t>(order_.key_width());
  std::string buffer = header(static_cast<int64_t>(recnos.size()));
  buffer.reserve(kWriteBuffer + entry);
  // previous and current are swapped rather than copied; after the swap previous holds the entry
  // just made.
  std::string previous(entry, '\0'), current(entry, '\0');
  bool ok = true;
  *in_order = true;
  for (size_t i = 0; i < recnos.size() && ok; ++i) {
    const uint32_t recno = recnos[i];
    if (recno < 1 || recno > table.count()) {
      *in_order = false;
      ok = false;
      break;
    }
    if (key_of) {
      key_of(recno, current.data());
      if (upper_) make_upper(current.data(), width);
    } else {
      const char* record = table.read(recno);
      if (record == nullptr) {
        ok = false;  // a read failure, reported by the table
        break;
      }
      make_key(record, current.data());
    }
    put_recno(current.data() + width, recno);
    // Whole entries are compared, record number included, so an equal key is in order only with a
    // higher record number.
    if (i > 0 && std::memcmp(previous.data(), current.data(), entry) >= 0) {
      *in_order = false;
      ok = false;
      break;
    }
    previous.swap(current);
    buffer.append(previous);
    // The extra entry reserved lets the append before this check stay within capacity.
    if (buffer.size() >= kWriteBuffer) {
      ok = write_all(fd, buffer.data(), buffer.size());
      buffer.clear();
    }
  }
  if (ok) ok = write_all(fd, buffer.data(), buffer.size());
  if (!ok && *in_order && !table.errors().failed())
    errors.set(ErrorCode::kWriteFailed, "cannot write index " + name_ + ": " + system_error());
  // A close failure is recorded only when nothing failed before, so one error is reported.
  if (::close(fd) != 0 && ok) {
    errors.set(ErrorCode::kWriteFailed, "cannot write index " + name_ + ": " + system_error());
    ok = false;
  }
  return ok;
}

bool Index::save(FileErrors& errors) {
  int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    errors.set(ErrorCode::kCannotCreate, "cannot create index " + name_ + ": " + system_error());
    return false;
  }
  // The count comes from order_.size(); chunks are appended whole, flushing first when one would
  // overflow, so a chunk above 1 MiB still goes in one piece.
  std::string buffer = header(order_.size());
  bool ok = true;
  buffer.reserve(kWriteBuffer + static_cast<size_t>(order_.entry_width()));
  order_.for_each_run([&](const char* bytes, size_t n) {
    const size_t len = n * static_cast<size_t>(order_.entry_width());
    if (buffer.size() + len > kWriteBuffer) {
      // After a failed write ok stays false and later writes are skipped, but the buffer is still
      // cleared.
      ok = ok && write_all(fd, buffer.data(), buffer.size());
      buffer.clear();
    }
    buffer.append(bytes, len);
  });
  ok = ok && write_all(fd, buffer.data(), buffer.size());
  if (!ok) errors.set(ErrorCode::kWriteFailed, "cannot write index " + name_ + ": " + system_error());
  if (::close(fd) != 0 && ok) {
    errors.set(ErrorCode::kWriteFailed, "cannot write index " + name_ + ": " + system_error());
    ok = false;
  }
  // dirty is cleared only when every byte was written and the file closed.
  if (ok) dirty = false;
  return ok;
}

// Reads the whole file at its fstat size, checks the header against the length, then hands the
// entries to order_, which turns down any out of order. Key field numbers and offsets stay unset
// until resolve().
std::unique_ptr<Index> Index::load(const std::string& path, const std::string& name, FileErrors& errors) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    errors.set(ErrorCode::kCannotOpen, "cannot open index " + name + ": " + system_error());
    return nullptr;
  }
  struct stat st{};
  std::vector<char> bytes;
  bool read_ok = ::fstat(fd, &st) == 0;
  if (read_ok) {
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    // Short reads are continued and EINTR retried; reaching the end early, as when the file
    // shrank, is a read failure.
    while (read_ok && done < bytes.size()) {
      ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) read_ok = false;
      else done += static_cast<size_t>(got);
    }
  }
  ::close(fd);
  if (!read_ok) {
    errors.set(ErrorCode::kReadFailed, "cannot read index " + name);
    return nullptr;
  }
  auto damaged = [&errors, &name]() {
    errors.set(ErrorCode::kCorruptTable, "index " + name + " is damaged or not an index file");
    return nullptr;
  };
  if (bytes.size() < kFixedHeader || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return damaged();
  const unsigned char* h = reinterpret_cast<const unsigned char*>(bytes.data());
  const uint64_t width = get_le(h + 8, 4);
  const uint64_t flags = get_le(h + 12, 4);
  const uint64_t count = get_le(h + 16, 8);
  const uint64_t fields = get_le(h + 24, 2);
  const uint64_t header = kFixedHeader + kFieldEntry * fields;
  // The length must match exactly: width 18, two fields and 100 entries need 64 + 100 × 22 = 2264
  // bytes.
  if (fields == 0 || width == 0 || width > 65535 || header > bytes.size() ||
      (bytes.size() - header) / (width + 4) != count || (bytes.size() - header) % (width + 4) != 0)
    return damaged();
  std::vector<KeyField> key;
  for (uint64_t i = 0; i < fields; ++i) {
    const unsigned char* f = h + kFixedHeader + kFieldEntry * i;
    KeyField k;
    size_t len = 0;
    while (len < 11 && f[len] != 0) ++len;
    k.name.assign(reinterpret_cast<const char*>(f), len);
    k.width = static_cast<int>(get_le(f + 11, 2));
    key.push_back(std::move(k));
  }
  // The stated key width must equal the sum of the field widths read back.
  if (static_cast<uint64_t>(key_width_of(key)) != width) return damaged();
  auto index = std::make_unique<Index>(path, name, std::move(key), (flags & 1) != 0, (flags & 2) != 0);
  if (!index->order_.load_sorted(bytes.data() + header, static_cast<int64_t>(count))) return damaged();
  return index;
}

// Binds each key field by name to a table field of the same width and records its offset, which
// make_key() reads; with two fields of one name the later wins. The reason for a failure goes to
// *why.
bool Index::resolve(const DbfFile& table, std::string* why) {
  const std::vector<FieldDef>& fields = table.fields();
  for (KeyField& k : key_) {
    k.field = -1;
    for (size_t i = 0; i < fields.size(); ++i) {
      if (fields[i].name == k.name) k.field = static_cast<int>(i);
    }
    if (k.field < 0) {
      *why = "index " + name_ + " uses field " + k.name + ", which " + table.name() + " lacks";
      return false;
    }
    if (fields[static_cast<size_t>(k.field)].width != k.width) {
      *why = "index " + name_ + " does not fit field " + k.name + " of " + table.name();
      return false;
    }
    k.offset = table.offset(k.field);
  }
  // Every entry must name a record of the table.
  bool fits = true;
  order_.for_each_run([&](const char* bytes, size_t n) {
    for (size_t i = 0; i < n && fits; ++i) {
      const unsigned char* r = reinterpret_cast<const unsigned char*>(bytes) +
                               i * static_cast<size_t>(order_.entry_width()) + static_cast<size_t>(order_.key_width());
      // Read big-endian to match put_recno(); get_le(r, 1) is just r[0].
      const int64_t recno = static_cast<int64_t>(get_le(r, 1)) << 24 | static_cast<int64_t>(r[1]) << 16 |
                            static_cast<int64_t>(r[2]) << 8 | r[3];
      if (recno < 1 || recno > table.count()) fits = false;
    }
  });
  // Beyond the range check, the entry count must equal the record count, one entry per record.
  if (!fits || order_.size() != table.count()) {
    *why = "index " + name_ + " does not match the records of " + table.name();
    return false;
  }
  cursor = order_.first();
  return true;
}

}  // namespace tesmur
