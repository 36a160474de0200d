#include "network/citation_joins.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <numeric>

#include "platform/fields.h"
#include "platform/runtime.h"
#include "platform/text.h"

namespace tesmur::network {

uint32_t TextIds::intern(std::string_view text) {
  char stored[kPairTextWidth];
  const size_t n = std::min(text.size(), kPairTextWidth);
  if (n != 0) std::memcpy(stored, text.data(), n);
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
  if (mh.is_open()) mh.go_top();
  if (mh.is_open() && !mh.eof()) {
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
  if (cr.is_open()) cr.go_top();
  if (cr.is_open() && !cr.eof()) {
    // A missing text field reads as empty after its alert, which the step
    // that reads it raises; the rows still take part.
    const int nr = need_field(cr, "nr"), ref = cr.field_index("cr"), journal = cr.field_index("journalcr");
    joins.reference_field_missing = ref < 0;
    joins.journal_field_missing = journal < 0;
    for (; !cr.eof() && nr >= 0; cr.skip()) {
      record_keys.add(record_keys.group(text::trim_right(cr.get(nr))),
                      static_cast<uint32_t>(joins.reference.size()));
      joins.reference.push_back(joins.references.intern(ref < 0 ? std::string_view() : first_49(cr.get(ref))));
      std::string_view name = journal < 0 ? std::string_view() : text::trim_right(cr.get(journal));
      joins.journal.push_back(text::compare_prefix(name, " ") < 0 ? kNone : joins.journals.intern(first_49(name)));
    }
  }
  joins.ref_rows = record_keys.build();

  // The Web of Science record of each PMID: the lowest-numbered.
  KeyIds pmids;
  std::vector<uint32_t> record_of_pmid;  // by PMID number
  WorkArea& core = rt.db.select(1);
  core.open("core.dbf");
  if (core.is_open()) core.go_top();
  if (core.is_open() && !core.eof()) {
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
  if (ti.is_open()) ti.go_top();
  if (ti.is_open() && !ti.eof()) {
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

bool CitationJoins::reaches_reference_row(bool with_terms) const {
  for (size_t k = 0; k < record_group.size(); ++k)
    if (ref_rows.size(record_group[k]) != 0 && (!with_terms || term_rows.size(term_group[k]) != 0)) return true;
  return false;
}

void raise_missing_cited_field(Runtime& rt, const char* field) {
  WorkArea& core = rt.db.select(1);
  core.open("core.dbf");
  core.index_on({{"pmid"}}, "pmid1.idx");
  WorkArea& cr = rt.db.select(2);
  cr.open("cr.dbf");
  cr.index_on({{"nr"}}, "nr3.idx");
  rt.db.select(4).open("ti.dbf");
  WorkArea& mh = rt.db.select(5);
  mh.open("mh.dbf");
  mh.index_on({{"nr"}}, "nr5.idx");
  rt.db.select(2);
  need_field(cr, field);
}

// ---- pair counts ----

// The walk meets its triples in a fixed order, so each has a number: the
// pair's first triple fixes its row's place. The triples are visited left
// value by left value instead, each left value's reference rows in walk
// order, so that the counts of one left value's pairs fit a small table by
// term; a bit per triple marks the first triple of each pair, and the rank
// of that bit among the marked ones is the pair's row. Two visits: the
// first marks, the second writes each row in its place. The result does
// not depend on how the left values are shared out among threads.
PairCounts PairCounts::count(const CitationJoins& joins, const std::vector<uint32_t>& left_of_row, size_t lefts) {
  // One block per reference row that takes part, with its article's terms:
  // the triples numbered base .. base + terms - 1.
  struct Block {
    uint64_t base;
    uint32_t term_group;
  };
  // Both visits take the blocks in the same order: article, then reference row.
  const size_t articles = static_cast<size_t>(joins.articles);
  auto each_block = [&](auto&& take) {
    for (size_t k = 0; k < articles; ++k) {
      const uint32_t group = joins.term_group[k], record = joins.record_group[k];
      const size_t terms = joins.term_rows.size(group);
      if (terms == 0) continue;
      const uint32_t* row = joins.ref_rows.first(record);
      for (size_t r = 0; r < joins.ref_rows.size(record); ++r) {
        const uint32_t left = left_of_row[row[r]];
        if (left != kNone) take(left, group, terms);
      }
    }
  };
  std::vector<uint32_t> start(lefts + 1, 0);
  uint64_t triples = 0;
  each_block([&](uint32_t left, uint32_t, size_t terms) {
    ++start[left + 1];
    triples += terms;
  });
  for (size_t l = 0; l < lefts; ++l) start[l + 1] += start[l];
  std::vector<Block> blocks(start[lefts]);
  {
    std::vector<uint32_t> next(start.begin(), start.end() - 1);
    uint64_t base = 0;
    each_block([&](uint32_t left, uint32_t group, size_t terms) {
      blocks[next[left]++] = {base, group};
      base += terms;
    });
  }

  // The left values are shared out among a few threads in ranges of about
  // equal triples; each range has its own table by term. Marks are set with
  // an atomic or, rows are written to places no other range writes.
  const size_t term_count = joins.terms.size();
  std::vector<uint64_t> marks((triples + 63) / 64, 0);
  std::vector<uint64_t> rank;  // marked bits before each word
  PairCounts result;
  const size_t workers = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4);
  std::vector<size_t> bounds{0};
  {
    uint64_t seen = 0;
    for (size_t l = 0; l < lefts; ++l) {
      for (uint32_t b = start[l]; b < start[l + 1]; ++b) seen += joins.term_rows.size(blocks[b].term_group);
      if (seen * workers >= triples * bounds.size() && bounds.size() < workers) bounds.push_back(l + 1);
    }
    bounds.push_back(lefts);
  }

  auto visit = [&](int pass, size_t from, size_t to) {
    std::vector<uint32_t> stamp(term_count, kNone), counted(term_count, 0);
    std::vector<uint64_t> first(term_count, 0);
    std::vector<uint32_t> met;  // the terms of the current left value
    for (size_t l = from; l < to; ++l) {
      met.clear();
      for (uint32_t b = start[l]; b < start[l + 1]; ++b) {
        const Block& block = blocks[b];
        const uint32_t* term = joins.term_rows.first(block.term_group);
        const size_t terms = joins.term_rows.size(block.term_group);
        for (size_t j = 0; j < terms; ++j) {
          const uint32_t t = term[j];
          if (stamp[t] != l) {
            stamp[t] = static_cast<uint32_t>(l);
            first[t] = block.base + j;
            counted[t] = 0;
            met.push_back(t);
          }
          if (counted[t] != 0xFFFFFFFF) ++counted[t];
        }
      }
      for (uint32_t t : met) {
        const uint64_t n = first[t];
        const uint64_t bit = uint64_t{1} << (n % 64);
        if (pass == 0) {
          std::atomic_ref<uint64_t>(marks[n / 64]).fetch_or(bit, std::memory_order_relaxed);
        } else {
          const uint64_t place = rank[n / 64] + static_cast<uint64_t>(__builtin_popcountll(marks[n / 64] & (bit - 1)));
          result.rows_[place] = {static_cast<uint32_t>(l), t, counted[t]};
        }
      }
    }
  };

  for (int pass = 0; pass < 2; ++pass) {
    std::vector<std::thread> threads;
    for (size_t w = 1; w + 1 < bounds.size(); ++w) threads.emplace_back(visit, pass, bounds[w], bounds[w + 1]);
    visit(pass, bounds[0], bounds[1]);
    for (std::thread& thread : threads) thread.join();
    if (pass == 0) {
      rank.resize(marks.size());
      uint64_t before = 0;
      for (size_t w = 0; w < marks.size(); ++w) {
        rank[w] = before;
        before += static_cast<uint64_t>(__builtin_popcountll(marks[w]));
      }
      result.rows_.resize(before);
    }
  }
  return result;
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
