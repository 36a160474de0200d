#include "platform/record_index.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace tesmur {
namespace {

constexpr size_t kChunkMax = 512;   // entries; a full chunk splits in two
constexpr size_t kChunkFill = 384;  // entries per chunk after a build

// The first eight bytes of an entry as one number, for a fast first compare
// while sorting.
uint64_t leading_bytes(const char* entry, size_t width) {
  unsigned char b[8] = {};
  std::memcpy(b, entry, std::min<size_t>(8, width));
  uint64_t v = 0;
  for (unsigned char c : b) v = v << 8 | c;
  return v;
}

}  // namespace

RecordIndex::RecordIndex(int key_width)
    : key_width_(key_width), entry_width_(static_cast<size_t>(key_width) + 4) {}

void RecordIndex::make_entry(const char* key, uint32_t recno, char* out) const {
  std::memcpy(out, key, static_cast<size_t>(key_width_));
  unsigned char* r = reinterpret_cast<unsigned char*>(out + key_width_);
  r[0] = static_cast<unsigned char>(recno >> 24);
  r[1] = static_cast<unsigned char>(recno >> 16);
  r[2] = static_cast<unsigned char>(recno >> 8);
  r[3] = static_cast<unsigned char>(recno);
}

uint32_t RecordIndex::recno(const Cursor& c) const {
  const unsigned char* r = reinterpret_cast<const unsigned char*>(entry(c) + key_width_);
  return static_cast<uint32_t>(r[0]) << 24 | static_cast<uint32_t>(r[1]) << 16 | static_cast<uint32_t>(r[2]) << 8 |
         static_cast<uint32_t>(r[3]);
}

void RecordIndex::build(std::vector<char> entries) {
  const size_t count = entries.size() / entry_width_;
  struct Item {
    uint64_t lead;
    uint32_t at;
  };
  std::vector<Item> items(count);
  for (size_t i = 0; i < count; ++i) items[i] = {leading_bytes(entries.data() + i * entry_width_, entry_width_),
                                                 static_cast<uint32_t>(i)};
  const char* base = entries.data();
  const size_t width = entry_width_;
  std::sort(items.begin(), items.end(), [base, width](const Item& a, const Item& b) {
    if (a.lead != b.lead) return a.lead < b.lead;
    if (width <= 8) return false;
    return std::memcmp(base + a.at * width + 8, base + b.at * width + 8, width - 8) < 0;
  });
  chunks_.clear();
  size_ = static_cast<int64_t>(count);
  for (size_t i = 0; i < count; i += kChunkFill) {
    const size_t n = std::min(kChunkFill, count - i);
    std::vector<char> chunk;
    chunk.reserve(kChunkMax * entry_width_);
    chunk.resize(n * entry_width_);
    for (size_t j = 0; j < n; ++j)
      std::memcpy(chunk.data() + j * entry_width_, base + items[i + j].at * width, width);
    chunks_.push_back(std::move(chunk));
  }
}

bool RecordIndex::load_sorted(const char* entries, int64_t count) {
  for (int64_t i = 1; i < count; ++i) {
    if (std::memcmp(entries + (i - 1) * entry_width_, entries + i * entry_width_, entry_width_) >= 0) return false;
  }
  take_sorted(entries, count);
  return true;
}

void RecordIndex::take_sorted(const char* entries, int64_t count) {
  chunks_.clear();
  size_ = count;
  for (int64_t i = 0; i < count; i += static_cast<int64_t>(kChunkFill)) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(kChunkFill, count - i));
    std::vector<char> chunk;
    chunk.reserve(kChunkMax * entry_width_);
    chunk.assign(entries + i * static_cast<int64_t>(entry_width_), entries + (i + static_cast<int64_t>(n)) * static_cast<int64_t>(entry_width_));
    chunks_.push_back(std::move(chunk));
  }
}

void RecordIndex::next(Cursor& c) const {
  if (at_end(c)) return;
  if (++c.at >= entries_in(c.chunk)) {
    ++c.chunk;
    c.at = 0;
  }
}

bool RecordIndex::prev(Cursor& c) const {
  if (at_end(c)) {
    if (chunks_.empty()) return false;
    c.chunk = chunks_.size() - 1;
    c.at = entries_in(c.chunk) - 1;
    return true;
  }
  if (c.at > 0) {
    --c.at;
    return true;
  }
  if (c.chunk == 0) return false;
  --c.chunk;
  c.at = entries_in(c.chunk) - 1;
  return true;
}

RecordIndex::Cursor RecordIndex::lower_bound(std::string_view prefix) const {
  const size_t len = std::min(prefix.size(), static_cast<size_t>(key_width_));
  const char* p = prefix.data();
  auto below = [p, len](const char* entry) { return len > 0 && std::memcmp(entry, p, len) < 0; };
  // The first chunk whose last entry is not below the prefix holds the answer.
  size_t lo = 0, hi = chunks_.size();
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (below(chunks_[mid].data() + (entries_in(mid) - 1) * entry_width_)) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (lo == chunks_.size()) return end();
  size_t a = 0, b = entries_in(lo);
  while (a < b) {
    const size_t mid = a + (b - a) / 2;
    if (below(chunks_[lo].data() + mid * entry_width_)) {
      a = mid + 1;
    } else {
      b = mid;
    }
  }
  return {lo, a};
}

RecordIndex::Cursor RecordIndex::lower_bound_entry(const char* probe) const {
  const size_t w = entry_width_;
  size_t lo = 0, hi = chunks_.size();
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (std::memcmp(chunks_[mid].data() + (entries_in(mid) - 1) * w, probe, w) < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (lo == chunks_.size()) return end();
  size_t a = 0, b = entries_in(lo);
  while (a < b) {
    const size_t mid = a + (b - a) / 2;
    if (std::memcmp(chunks_[lo].data() + mid * w, probe, w) < 0) {
      a = mid + 1;
    } else {
      b = mid;
    }
  }
  return {lo, a};
}

RecordIndex::Cursor RecordIndex::find(const char* key, uint32_t recno) const {
  std::vector<char> probe(entry_width_);
  make_entry(key, recno, probe.data());
  Cursor c = lower_bound_entry(probe.data());
  if (at_end(c) || std::memcmp(entry(c), probe.data(), entry_width_) != 0) return end();
  return c;
}

RecordIndex::Cursor RecordIndex::insert(const char* key, uint32_t recno) {
  std::vector<char> probe(entry_width_);
  make_entry(key, recno, probe.data());
  Cursor c = lower_bound_entry(probe.data());
  if (chunks_.empty()) {
    chunks_.emplace_back();
    chunks_.back().reserve(kChunkMax * entry_width_);
    c = {0, 0};
  } else if (at_end(c)) {
    c = {chunks_.size() - 1, entries_in(chunks_.size() - 1)};  // after the last entry
  }
  std::vector<char>& chunk = chunks_[c.chunk];
  chunk.insert(chunk.begin() + static_cast<std::ptrdiff_t>(c.at * entry_width_), probe.begin(), probe.end());
  ++size_;
  if (entries_in(c.chunk) > kChunkMax) {
    const size_t half = entries_in(c.chunk) / 2;
    std::vector<char> upper;
    upper.reserve(kChunkMax * entry_width_);
    upper.assign(chunk.begin() + static_cast<std::ptrdiff_t>(half * entry_width_), chunk.end());
    chunk.resize(half * entry_width_);
    chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(c.chunk) + 1, std::move(upper));
    if (c.at >= half) {
      ++c.chunk;
      c.at -= half;
    }
  }
  return c;
}

void RecordIndex::erase(const char* key, uint32_t recno) {
  Cursor c = find(key, recno);
  if (at_end(c)) return;
  std::vector<char>& chunk = chunks_[c.chunk];
  const std::ptrdiff_t from = static_cast<std::ptrdiff_t>(c.at * entry_width_);
  chunk.erase(chunk.begin() + from, chunk.begin() + from + static_cast<std::ptrdiff_t>(entry_width_));
  --size_;
  if (chunk.empty()) chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(c.chunk));
}

}  // namespace tesmur
