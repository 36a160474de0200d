/*
 * Keeps an index as a sorted list of fixed-width entries, each a key followed by its record number
 * in four big-endian bytes, so memcmp over a whole entry orders by key, then by record. The list
 * is cut into chunks of at most 512 entries, and fences_ is one more run holding each chunk's last
 * entry: a search finds the chunk in the fences, then the place inside it. Each run keeps the
 * prefix its keys share, a lead per entry (the next sixteen key bytes as two numbers) and every
 * sixteenth lead as a sample. insert and erase keep chunks, fences and size_ in step.
 */
#include "platform/record_index.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace tesmur {
namespace {

// A chunk that reaches 513 entries is split into halves of 256 and 257.
constexpr size_t kChunkMax = 512;   // entries; a full chunk splits in two
// Filled to 384 of 512 after a build, a chunk takes 128 inserts before it splits.
constexpr size_t kChunkFill = 384;  // entries per chunk after a build
// A search halves the samples first and then at most sixteen leads between two of them.
constexpr size_t kSampleStep = 16;  // leads per sample

// The first bytes (at most eight) of a text as one number, zeros after them,
// so that numbers compare as the bytes do.
uint64_t leading_bytes(const char* bytes, size_t n) {
  // Bytes go in high first, so "AB" gives 0x4142000000000000; a shorter text is padded with zeros.
  unsigned char b[8] = {};
  if (n > 0) std::memcpy(b, bytes, std::min<size_t>(8, n));
  uint64_t v = 0;
  for (unsigned char c : b) v = v << 8 | c;
  return v;
}

size_t common_prefix(const char* a, const char* b, size_t n) {
  size_t i = 0;
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

}  // namespace

RecordIndex::RecordIndex(int key_width)
    : key_width_(key_width), entry_width_(static_cast<size_t>(key_width) + 4) {}

// The record number goes high byte first, so 258 is stored as 00 00 01 02 and entries with equal
// keys sort by record number under memcmp.
void RecordIndex::make_entry(const char* key, uint32_t recno, char* out) const {
  std::memcpy(out, key, static_cast<size_t>(key_width_));
  unsigned char* r = reinterpret_cast<unsigned char*>(out + key_width_);
  r[0] = static_cast<unsigned char>(recno >> 24);
  r[1] = static_cast<unsigned char>(recno >> 16);
  r[2] = static_cast<unsigned char>(recno >> 8);
  r[3] = static_cast<unsigned char>(recno);
}

// Reads back the four bytes that make_entry wrote after the key.
uint32_t RecordIndex::recno(const Cursor& c) const {
  const unsigned char* r = reinterpret_cast<const unsigned char*>(entry(c) + key_width_);
  return static_cast<uint32_t>(r[0]) << 24 | static_cast<uint32_t>(r[1]) << 16 | static_cast<uint32_t>(r[2]) << 8 |
         static_cast<uint32_t>(r[3]);
}

// ---- runs ----

RecordIndex::Lead RecordIndex::lead_of(const char* entry, size_t shared) const {
  // Only key bytes after the shared prefix count; the record number never enters a lead. With a
  // key width of 10 and 4 shared bytes, high holds the 6 remaining bytes and low is 0.
  const size_t rest = static_cast<size_t>(key_width_) - shared;
  const char* bytes = entry + shared;
  return {leading_bytes(bytes, rest), rest > 8 ? leading_bytes(bytes + 8, rest - 8) : 0};
}

void RecordIndex::take_samples(Run& run) {
  run.samples.clear();
  // Sample k is the lead at k * 16; the list is rebuilt in full after each insert or erase.
  for (size_t i = 0; i < run.leads.size(); i += kSampleStep) run.samples.push_back(run.leads[i]);
}

// Every lead depends on the prefix length, so a new length recomputes all of them.
void RecordIndex::set_shared(Run& run, size_t shared) const {
  run.shared = shared;
  const size_t n = run.entries.size() / entry_width_;
  run.leads.resize(n);
  for (size_t i = 0; i < n; ++i) run.leads[i] = lead_of(run.entries.data() + i * entry_width_, shared);
  take_samples(run);
}

RecordIndex::Run RecordIndex::make_run(const char* entries, size_t n) const {
  Run run;
  // Capacity for kChunkMax entries is reserved, so a chunk does not reallocate while it grows to
  // that size.
  run.entries.reserve(kChunkMax * entry_width_);
  run.entries.assign(entries, entries + n * entry_width_);
  run.leads.reserve(kChunkMax);
  // In order, the first and last keys share what all of them share.
  const size_t shared = n == 0 ? static_cast<size_t>(key_width_)
                               : common_prefix(entries, entries + (n - 1) * entry_width_,
                                               static_cast<size_t>(key_width_));
  set_shared(run, shared);
  return run;
}

// Called after a change at either end, where the new first or last key may share less; the min
// means the prefix only shrinks here, and a shorter one recomputes every lead.
void RecordIndex::check_ends(Run& run) const {
  const size_t n = run.size();
  if (n == 0) return;
  const size_t shared = std::min(run.shared, common_prefix(run.entries.data(), run.entries.data() + (n - 1) * entry_width_,
                                                           static_cast<size_t>(key_width_)));
  if (shared != run.shared) set_shared(run, shared);
}

// An entry inside the run lies between its first and last keys and so shares their prefix; only an
// insert at an end needs check_ends. An empty run takes the whole key as its prefix, giving its
// one entry a zero lead.
void RecordIndex::run_insert(Run& run, size_t at, const char* entry) const {
  const size_t n = run.size();
  run.entries.insert(run.entries.begin() + static_cast<std::ptrdiff_t>(at * entry_width_), entry, entry + entry_width_);
  if (n == 0) {
    set_shared(run, static_cast<size_t>(key_width_));
    return;
  }
  run.leads.insert(run.leads.begin() + static_cast<std::ptrdiff_t>(at), lead_of(entry, run.shared));
  take_samples(run);
  if (at == 0 || at == n) check_ends(run);
}

void RecordIndex::run_erase(Run& run, size_t at) const {
  // What all the entries shared, the rest still share.
  const std::ptrdiff_t from = static_cast<std::ptrdiff_t>(at * entry_width_);
  run.entries.erase(run.entries.begin() + from, run.entries.begin() + from + static_cast<std::ptrdiff_t>(entry_width_));
  run.leads.erase(run.leads.begin() + static_cast<std::ptrdiff_t>(at));
  take_samples(run);
}

// A replacement inside the run must keep the run's order and prefix, since only the ends are
// checked; a sample is the same lead as its entry, so it is patched in place.
void RecordIndex::run_replace(Run& run, size_t at, const char* entry) const {
  std::memcpy(run.entries.data() + at * entry_width_, entry, entry_width_);
  run.leads[at] = lead_of(entry, run.shared);
  if (at % kSampleStep == 0) run.samples[at / kSampleStep] = run.leads[at];
  if (at == 0 || at + 1 == run.size()) check_ends(run);
}

// Returns the first position whose entry is not below the probe's first length bytes, or n when
// all are below. With shares_prefix the caller has shown the probe starts with the run's prefix,
// so the first entry is not read.
size_t RecordIndex::run_lower(const Run& run, const char* probe, size_t length, bool shares_prefix) const {
  const size_t n = run.size();
  const char* first = run.entries.data();
  // Over the shared prefix the probe stands before, after or level with the
  // whole run.
  if (!shares_prefix) {
    const size_t shared = std::min(run.shared, length);
    const int c = shared == 0 ? 0 : std::memcmp(first, probe, shared);
    if (c < 0) return n;
    if (c > 0) return 0;
  }
  // A probe no longer than the prefix and equal to it there is not above any entry.
  if (length <= run.shared) return 0;
  // Leads compare over the probe's next bytes, sixteen at most: the high
  // number over up to eight of them, the low one over the rest.
  const size_t lead_length = std::min<size_t>({16, static_cast<size_t>(key_width_) - run.shared, length - run.shared});
  const size_t high_length = std::min<size_t>(8, lead_length);
  const size_t low_length = lead_length - high_length;
  // cut keeps the top n bytes of a lead: with n = 3 it shifts by 40, so leads compare only over as
  // many bytes as the probe has there.
  auto cut = [](uint64_t v, size_t n) { return n == 0 ? 0 : v >> (8 * (8 - n)); };
  const char* wanted_bytes = probe + run.shared;
  const uint64_t wanted_high = cut(leading_bytes(wanted_bytes, high_length), high_length);
  const uint64_t wanted_low = low_length == 0 ? 0 : cut(leading_bytes(wanted_bytes + 8, low_length), low_length);
  const size_t rest = run.shared + lead_length;
  auto below = [&](const Lead& lead, size_t at) {
    const uint64_t high = cut(lead.high, high_length);
    if (high != wanted_high) return high < wanted_high;
    const uint64_t low = cut(lead.low, low_length);
    if (low != wanted_low) return low < wanted_low;
    // Past the lead the entry's own bytes decide, up to the probe's length; a full-entry probe
    // from find or insert reaches the record number here.
    return length > rest && std::memcmp(first + at * entry_width_ + rest, probe + rest, length - rest) < 0;
  };
  // First the samples, then the sixteen leads between two of them.
  size_t s = 0, t = run.samples.size();
  while (s < t) {
    const size_t mid = s + (t - s) / 2;
    if (below(run.samples[mid], mid * kSampleStep)) {
      s = mid + 1;
    } else {
      t = mid;
    }
  }
  // Sample s-1 is below and sample s is not, so the answer lies in ((s-1)*16, s*16]: with samples
  // below at 0 and 16 but not at 32, a and b are 17 and 32. With s = 0 both are 0.
  size_t a = s == 0 ? 0 : (s - 1) * kSampleStep + 1;
  size_t b = std::min(n, s * kSampleStep);
  while (a < b) {
    const size_t mid = a + (b - a) / 2;
    if (below(run.leads[mid], mid)) {
      a = mid + 1;
    } else {
      b = mid;
    }
  }
  return a;
}

// ---- the index ----

void RecordIndex::build(std::vector<char> entries) {
  const size_t count = entries.size() / entry_width_;
  // Sorted on the first sixteen bytes as numbers; the rest only on a tie.
  struct Item {
    uint64_t high;
    uint64_t low;
    uint32_t at;
  };
  const size_t width = entry_width_;
  std::vector<Item> items(count);
  for (size_t i = 0; i < count; ++i) {
    const char* e = entries.data() + i * width;
    items[i] = {leading_bytes(e, width), width > 8 ? leading_bytes(e + 8, width - 8) : 0, static_cast<uint32_t>(i)};
  }
  const char* base = entries.data();
  // The comparison gives the order memcmp gives over the whole entry; for keys of twelve bytes or
  // fewer the record number lies inside the sixteen bytes compared as numbers.
  std::sort(items.begin(), items.end(), [base, width](const Item& a, const Item& b) {
    if (a.high != b.high) return a.high < b.high;
    if (a.low != b.low) return a.low < b.low;
    if (width <= 16) return false;
    return std::memcmp(base + a.at * width + 16, base + b.at * width + 16, width - 16) < 0;
  });
  std::vector<char> sorted(count * width);
  for (size_t i = 0; i < count; ++i) std::memcpy(sorted.data() + i * width, base + items[i].at * width, width);
  // The unsorted entries and the items are released before the chunks are built, so only the
  // sorted copy and the chunks remain.
  entries = std::vector<char>();
  items = std::vector<Item>();
  load_sorted(sorted.data(), static_cast<int64_t>(count));
}

// Returns false, leaving the index as it was, unless each entry is strictly above the one before.
// 1000 entries give chunks of 384, 384 and 232, and three fences.
bool RecordIndex::load_sorted(const char* entries, int64_t count) {
  for (int64_t i = 1; i < count; ++i) {
    if (std::memcmp(entries + (i - 1) * entry_width_, entries + i * entry_width_, entry_width_) >= 0) return false;
  }
  chunks_.clear();
  size_ = count;
  std::vector<char> lasts;
  for (int64_t i = 0; i < count; i += static_cast<int64_t>(kChunkFill)) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(kChunkFill, count - i));
    chunks_.push_back(make_run(entries + i * static_cast<int64_t>(entry_width_), n));
    const char* last = last_of(chunks_.size() - 1);
    lasts.insert(lasts.end(), last, last + entry_width_);
  }
  fences_ = make_run(lasts.data(), chunks_.size());
  return true;
}

void RecordIndex::next(Cursor& c) const {
  if (at_end(c)) return;
  // Past a chunk's last entry the cursor moves to entry 0 of the next chunk; after the last chunk
  // its chunk number equals chunks_.size().
  if (++c.at >= entries_in(c.chunk)) {
    ++c.chunk;
    c.at = 0;
  }
}

// From the end it goes to the very last entry; it returns false, with the cursor unchanged, only
// on an empty index or at the first entry.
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

// Returns the first entry not below the probe's first length bytes, or end() when every entry is
// below it.
RecordIndex::Cursor RecordIndex::search(const char* probe, size_t length) const {
  // The first chunk whose last entry is not below the probe holds the answer.
  const size_t chunk = run_lower(fences_, probe, length);
  if (chunk == chunks_.size()) return end();
  // The probe lies above the last entry of the chunk before and not above
  // that of this one, so it begins with what those two share; when that
  // covers the chunk's shared prefix, the chunk's first entry need not be read.
  const Run& run = chunks_[chunk];
  bool shares_prefix = false;
  if (chunk > 0) {
    const char* low = fences_.entries.data() + (chunk - 1) * entry_width_;
    const char* high = low + entry_width_;
    shares_prefix = common_prefix(low, high, std::min(run.shared, length)) >= std::min(run.shared, length);
  }
  return {chunk, run_lower(run, probe, length, shares_prefix)};
}

// A prefix longer than the key is cut to the key width, and an empty one gives the first entry.
// "SM" lands on the first key that starts with "SM", or on the first key above them.
RecordIndex::Cursor RecordIndex::lower_bound(std::string_view prefix) const {
  const size_t length = std::min(prefix.size(), static_cast<size_t>(key_width_));
  if (chunks_.empty()) return end();
  if (length == 0) return first();
  return search(prefix.data(), length);
}

// A full entry as probe makes the search stop on that exact key and record; any other entry there
// means it is absent.
RecordIndex::Cursor RecordIndex::find(const char* key, uint32_t recno) const {
  std::vector<char> probe(entry_width_);
  make_entry(key, recno, probe.data());
  Cursor c = search(probe.data(), entry_width_);
  if (at_end(c) || std::memcmp(entry(c), probe.data(), entry_width_) != 0) return end();
  return c;
}

RecordIndex::Cursor RecordIndex::insert(const char* key, uint32_t recno) {
  std::vector<char> probe(entry_width_);
  make_entry(key, recno, probe.data());
  Cursor c = search(probe.data(), entry_width_);
  // On an empty index one chunk and its fence are made from the new entry.
  if (chunks_.empty()) {
    chunks_.push_back(make_run(probe.data(), 0));
    c = {0, 0};
    run_insert(chunks_[0], 0, probe.data());
    run_insert(fences_, 0, probe.data());
    ++size_;
    return c;
  }
  // Above every fence, the entry goes after the last entry of the last chunk, and that chunk's
  // fence is raised below.
  if (at_end(c)) c = {chunks_.size() - 1, entries_in(chunks_.size() - 1)};  // after the last entry
  Run& chunk = chunks_[c.chunk];
  run_insert(chunk, c.at, probe.data());
  ++size_;
  // upper is built before chunk is replaced, since both copy from chunk's entries, and chunk is
  // not used after chunks_.insert, which may move the vector's elements. The cursor follows its
  // entry into the upper half.
  if (chunk.size() > kChunkMax) {
    const size_t half = chunk.size() / 2;
    Run upper = make_run(chunk.entries.data() + half * entry_width_, chunk.size() - half);
    chunk = make_run(chunk.entries.data(), half);
    chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(c.chunk) + 1, std::move(upper));
    run_replace(fences_, c.chunk, last_of(c.chunk));
    run_insert(fences_, c.chunk + 1, last_of(c.chunk + 1));
    if (c.at >= half) {
      ++c.chunk;
      c.at -= half;
    }
  } else if (c.at + 1 == chunk.size()) {
    run_replace(fences_, c.chunk, last_of(c.chunk));
  }
  return c;
}

// Does nothing when the key and record are not in the index.
void RecordIndex::erase(const char* key, uint32_t recno) {
  Cursor c = find(key, recno);
  if (at_end(c)) return;
  Run& chunk = chunks_[c.chunk];
  run_erase(chunk, c.at);
  --size_;
  // An emptied chunk goes together with its fence; removing a chunk's last entry lowers its fence
  // to the new last one; a removal elsewhere leaves the fence alone.
  if (chunk.size() == 0) {
    chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(c.chunk));
    run_erase(fences_, c.chunk);
  } else if (c.at == chunk.size()) {
    run_replace(fences_, c.chunk, last_of(c.chunk));
  }
}

}  // namespace tesmur
