#include "network/citation_joins.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "network/fields.h"
#include "platform/runtime.h"
#include "platform/text.h"

namespace tesmur::network {

uint32_t TextIds::intern(std::string_view text) {
  char stored[kPairTextWidth];
  const size_t n = std::min(text.size(), kPairTextWidth);
  std::memcpy(stored, text.data(), n);
  std::memset(stored + n, ' ', kPairTextWidth - n);
  const uint64_t hash = std::hash<std::string_view>()(std::string_view(stored, kPairTextWidth));
  const uint64_t tag = hash & 0xFFFFFFFF00000000ULL;
  if ((count_ + 1) * 2 > slots_.size()) grow();
  const size_t mask = slots_.size() - 1;
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const uint64_t entry = slots_[slot];
    if (entry == 0) {
      const uint32_t id = static_cast<uint32_t>(count_++);
      chars_.insert(chars_.end(), stored, stored + kPairTextWidth);
      slots_[slot] = tag | (static_cast<uint64_t>(id) + 1);
      return id;
    }
    const uint32_t id = static_cast<uint32_t>(entry) - 1;
    if ((entry & 0xFFFFFFFF00000000ULL) == tag &&
        std::memcmp(chars_.data() + static_cast<size_t>(id) * kPairTextWidth, stored, kPairTextWidth) == 0)
      return id;
  }
}

void TextIds::grow() {
  std::vector<uint64_t> old(std::max<size_t>(1024, slots_.size() * 2), 0);
  old.swap(slots_);
  const size_t mask = slots_.size() - 1;
  for (uint32_t id = 0; id < count_; ++id) {
    const uint64_t hash = std::hash<std::string_view>()(text(id));
    size_t slot = hash & mask;
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = (hash & 0xFFFFFFFF00000000ULL) | (static_cast<uint64_t>(id) + 1);
  }
}

uint32_t KeyIds::intern(std::string_view key) {
  auto found = ids_.find(key);
  if (found != ids_.end()) return found->second;
  const uint32_t id = static_cast<uint32_t>(keys_.size());
  keys_.emplace_back(key);
  ids_.emplace(keys_.back(), id);
  return id;
}

uint32_t KeyIds::find(std::string_view key) const {
  auto found = ids_.find(key);
  return found == ids_.end() ? kNone : found->second;
}

std::vector<uint32_t> TextIds::sorted() const {
  std::vector<uint32_t> order(count_);
  std::iota(order.begin(), order.end(), 0u);
  // memcmp compares unsigned bytes.
  std::sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) {
    return std::memcmp(chars_.data() + static_cast<size_t>(a) * kPairTextWidth,
                       chars_.data() + static_cast<size_t>(b) * kPairTextWidth, kPairTextWidth) < 0;
  });
  return order;
}

namespace {

// Group ids by key text, and the rows of each group in the order met.
class GroupBuilder {
 public:
  // The rows of one key mostly follow each other: the last key is kept.
  uint32_t group(std::string_view key) {
    if (last_id_ != kNone && key == last_key_) return last_id_;
    last_key_.assign(key);
    return last_id_ = keys_.intern(key);
  }
  uint32_t find(std::string_view key) const { return keys_.find(key); }
  void add(uint32_t group, uint32_t item) { rows_.push_back({group, item}); }

  // A stable counting sort: within a group the rows keep their order.
  Groups build() const {
    Groups groups;
    groups.begin.assign(keys_.size() + 1, 0);
    for (const auto& row : rows_) ++groups.begin[row.first + 1];
    for (size_t g = 0; g < keys_.size(); ++g) groups.begin[g + 1] += groups.begin[g];
    std::vector<uint32_t> next(groups.begin.begin(), groups.begin.end() - 1);
    groups.items.resize(rows_.size());
    for (const auto& row : rows_) groups.items[next[row.first]++] = row.second;
    return groups;
  }

 private:
  KeyIds keys_;
  std::string last_key_;
  uint32_t last_id_ = kNone;
  std::vector<std::pair<uint32_t, uint32_t>> rows_;
};

// The first 49 characters of the text without its trailing blanks: the
// same as the first 49 of the trimmed text, found without scanning the
// blanks of a wide field.
std::string_view first_49(std::string_view s) {
  return text::trim_right(s.substr(0, std::min(s.size(), kPairTextWidth)));
}

}  // namespace

CitationJoins read_citation_joins(Runtime& rt) {
  CitationJoins joins;

  // The article's rows of mh.dbf, by article key.
  GroupBuilder article_keys;
  WorkArea& mh = rt.db.select(5);
  mh.open("mh.dbf");
  mh.go_top();
  if (!mh.eof()) {
    const int nr = need_field(mh, "nr"), term = need_field(mh, "mh");
    for (; !mh.eof() && nr >= 0 && term >= 0; mh.skip())
      article_keys.add(article_keys.group(text::trim_right(mh.get(nr))),
                       joins.terms.intern(first_49(mh.get(term))));
  }
  joins.term_rows = article_keys.build();

  // The record's rows of cr.dbf, by record key. A journal that is empty or
  // begins below the blank (less than a blank by the prefix comparison) is
  // no journal; one that begins with blanks is one of its own.
  GroupBuilder record_keys;
  WorkArea& cr = rt.db.select(2);
  cr.open("cr.dbf");
  cr.go_top();
  if (!cr.eof()) {
    const int nr = need_field(cr, "nr"), ref = need_field(cr, "cr"), journal = need_field(cr, "journalcr");
    for (; !cr.eof() && nr >= 0 && ref >= 0 && journal >= 0; cr.skip()) {
      record_keys.add(record_keys.group(text::trim_right(cr.get(nr))),
                      static_cast<uint32_t>(joins.reference.size()));
      joins.reference.push_back(joins.references.intern(first_49(cr.get(ref))));
      std::string_view name = text::trim_right(cr.get(journal));
      joins.journal.push_back(text::compare_prefix(name, " ") < 0 ? kNone : joins.journals.intern(first_49(name)));
    }
  }
  joins.ref_rows = record_keys.build();

  // The Web of Science record of each PMID: the lowest-numbered.
  KeyIds pmids;
  std::vector<uint32_t> record_of_pmid;  // by PMID number
  WorkArea& core = rt.db.select(1);
  core.open("core.dbf");
  core.go_top();
  if (!core.eof()) {
    const int pmid = need_field(core, "pmid"), nr = need_field(core, "nr");
    for (; !core.eof() && pmid >= 0 && nr >= 0; core.skip()) {
      std::string_view key = text::trim_right(core.get(pmid));
      if (key.empty()) continue;
      if (pmids.intern(key) == record_of_pmid.size())
        record_of_pmid.push_back(record_keys.find(text::trim_right(core.get(nr))));
    }
  }

  WorkArea& ti = rt.db.select(4);
  ti.open("ti.dbf");
  joins.articles = ti.reccount();
  ti.go_top();
  if (!ti.eof()) {
    const int pmid = need_field(ti, "pmid"), nr = need_field(ti, "nr");
    for (; !ti.eof() && pmid >= 0 && nr >= 0; ti.skip()) {
      std::string_view key = text::trim_right(ti.get(pmid));
      joins.pmids.emplace_back(key);
      joins.term_group.push_back(article_keys.find(text::trim_right(ti.get(nr))));
      const uint32_t pmid_number = key.empty() ? kNone : pmids.find(key);
      joins.record_group.push_back(pmid_number == kNone ? kNone : record_of_pmid[pmid_number]);
    }
  }
  // Articles whose fields could not be read take part in nothing.
  joins.pmids.resize(static_cast<size_t>(joins.articles));
  joins.term_group.resize(static_cast<size_t>(joins.articles), kNone);
  joins.record_group.resize(static_cast<size_t>(joins.articles), kNone);
  return joins;
}

// ---- pair counts ----

namespace {
inline uint64_t mix(uint64_t key) {
  key ^= key >> 33;
  key *= 0xff51afd7ed558ccdULL;
  key ^= key >> 33;
  return key;
}
}  // namespace

size_t PairCounts::slot_of(uint32_t left, uint32_t right) const {
  return mix((static_cast<uint64_t>(left) << 32) | right) & (slots_.size() - 1);
}

void PairCounts::reserve(size_t pairs) {
  rows_.reserve(pairs);
  if (pairs * 2 > slots_.size()) grow(pairs);
}

void PairCounts::add(uint32_t left, const uint32_t* right, size_t n) {
  // The slots of a batch are fetched from memory together before any is
  // probed; the probes then run one after another, so the rows keep the
  // order of first meeting.
  constexpr size_t kBatch = 32;
  size_t slot[kBatch];
  for (size_t done = 0; done < n; done += kBatch) {
    const size_t m = std::min(kBatch, n - done);
    if ((rows_.size() + m) * 2 > slots_.size()) grow(rows_.size() + m);
    for (size_t i = 0; i < m; ++i) {
      slot[i] = slot_of(left, right[done + i]);
      __builtin_prefetch(&slots_[slot[i]]);
    }
    for (size_t i = 0; i < m; ++i) {
      const uint32_t row = slots_[slot[i]];
      if (row != 0) __builtin_prefetch(&rows_[row - 1]);
    }
    for (size_t i = 0; i < m; ++i) add_one(left, right[done + i], slot[i]);
  }
}

void PairCounts::add_one(uint32_t left, uint32_t right, size_t slot) {
  const size_t mask = slots_.size() - 1;
  for (;; slot = (slot + 1) & mask) {
    const uint32_t row = slots_[slot];
    if (row == 0) {
      rows_.push_back({left, right, 1});
      slots_[slot] = static_cast<uint32_t>(rows_.size());
      return;
    }
    Row& r = rows_[row - 1];
    if (r.left == left && r.right == right) {
      if (r.count != 0xFFFFFFFF) ++r.count;
      return;
    }
  }
}

void PairCounts::grow(size_t pairs) {
  size_t size = 1024;
  while (size < pairs * 2) size <<= 1;
  if (size < slots_.size() * 2) size = slots_.size() * 2;
  std::vector<uint32_t>().swap(slots_);
  slots_.assign(size, 0);
  const size_t mask = size - 1;
  for (size_t row = 0; row < rows_.size(); ++row) {
    size_t slot = slot_of(rows_[row].left, rows_[row].right);
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = static_cast<uint32_t>(row + 1);
  }
}

namespace {

VertexSide vertices(const PairCounts& pairs, const TextIds& texts, bool left) {
  VertexSide side;
  std::vector<uint32_t> first(texts.size(), kNone);
  for (size_t row = pairs.size(); row-- > 0;) first[left ? pairs.left(row) : pairs.right(row)] = static_cast<uint32_t>(row);
  side.vertex.assign(texts.size(), 0);
  for (uint32_t id : texts.sorted()) {
    if (first[id] == kNone) continue;
    side.ids.push_back(id);
    side.first_row.push_back(first[id]);
    side.vertex[id] = static_cast<uint32_t>(side.ids.size());
  }
  return side;
}

}  // namespace

VertexSide left_vertices(const PairCounts& pairs, const TextIds& texts) { return vertices(pairs, texts, true); }
VertexSide right_vertices(const PairCounts& pairs, const TextIds& texts) { return vertices(pairs, texts, false); }

}  // namespace tesmur::network
