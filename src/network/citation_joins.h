// The joins that the co-occurrence and three-mode networks walk, read once
// into memory: every article of ti.dbf with its term rows of mh.dbf and the
// reference rows of its Web of Science record in cr.dbf. Texts are interned
// to numbers, so a walk over millions of (article, reference, term) triples
// compares numbers, not texts.
//
// The joins are exact: an article reaches the Web of Science record whose
// PMID equals its own (trailing blanks aside), the lowest-numbered of
// several; a blank PMID reaches none, and a PMID never reaches a longer one
// that begins with it. Rows belong to an article or record when their key,
// trailing blanks removed, equals its key exactly; they come in record order.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tesmur {
struct Runtime;
}

namespace tesmur::network {

// Width of the reference, journal and term columns of the pair tables.
inline constexpr size_t kPairTextWidth = 49;

inline constexpr uint32_t kNone = 0xFFFFFFFF;

// Texts interned to numbers 0, 1, ... in the order first met. Each is kept as
// stored in a pair table: padded with blanks to 49 characters, so that two
// texts are one exactly when their stored values are equal.
class TextIds {
 public:
  uint32_t intern(std::string_view text);  // text is cut or padded to 49
  std::string_view text(uint32_t id) const {
    return {chars_.data() + static_cast<size_t>(id) * kPairTextWidth, kPairTextWidth};
  }
  size_t size() const { return count_; }
  // The ids in ascending byte order of their stored texts.
  std::vector<uint32_t> sorted() const;

 private:
  void grow();
  // Open addressing over the stored texts, which lie side by side: each
  // slot holds the upper half of the text's hash and its id + 1, 0 when free.
  std::vector<char> chars_;
  std::vector<uint64_t> slots_;
  size_t count_ = 0;
};

// Numbers for keys (article and record keys) in the order first met.
class KeyIds {
 public:
  uint32_t intern(std::string_view key);
  uint32_t find(std::string_view key) const;  // kNone when never met
  size_t size() const { return keys_.size(); }

 private:
  std::deque<std::string> keys_;
  std::unordered_map<std::string_view, uint32_t> ids_;  // views into keys_
};

// Rows grouped by a key: the rows of group g are items [begin[g], begin[g+1]).
struct Groups {
  std::vector<uint32_t> begin{0};
  std::vector<uint32_t> items;
  size_t size(uint32_t g) const { return g == kNone ? 0 : begin[g + 1] - begin[g]; }
  const uint32_t* first(uint32_t g) const { return items.data() + (g == kNone ? 0 : begin[g]); }
};

struct CitationJoins {
  int64_t articles = 0;               // A: ti.dbf's record count, marked records included
  std::vector<std::string> pmids;     // each article's PMID, trailing blanks removed
  std::vector<uint32_t> term_group;   // each article's term rows, or kNone
  std::vector<uint32_t> record_group; // its Web of Science record's reference rows, or kNone

  Groups term_rows;  // items: term ids, in the order of mh.dbf
  Groups ref_rows;   // items: reference rows of cr.dbf (0-based), in its order
  std::vector<uint32_t> reference;  // per reference row: its reference id
  std::vector<uint32_t> journal;    // per reference row: its journal id, kNone when blank

  TextIds terms;       // first 49 characters of mh, trailing blanks removed
  TextIds references;  // first 49 characters of cr, trailing blanks removed
  TextIds journals;    // journalcr, trailing blanks removed

  // cr.dbf lacks its field cr or journalcr: its rows are read with an empty
  // reference or without a journal, and the step that first reads the
  // field raises the alert (raise_missing_cited_field).
  bool reference_field_missing = false;
  bool journal_field_missing = false;

  // Whether the walk reaches a reference row of some article; with
  // `with_terms`, one of an article that has term rows too.
  bool reaches_reference_row(bool with_terms) const;
};

// Opens the tables of the walk with the indexes it builds, in work areas 1
// (core.dbf), 2 (cr.dbf), 4 (ti.dbf) and 5 (mh.dbf), and raises the alert for
// the field of cr.dbf that its first reference row lacks.
void raise_missing_cited_field(Runtime& rt, const char* field);

// Opens core.dbf (area 1), cr.dbf (2), ti.dbf (4) and mh.dbf (5), reads the
// joins and leaves the tables open. A missing table contributes nothing; its
// alert has been raised where the reference network meets it first.
CitationJoins read_citation_joins(Runtime& rt);

// The (left, term) pairs of the walk over the articles with their counts,
// one row per pair in the order the walk first meets it: articles in record
// order, within an article its record's reference rows in order, within a
// reference row the article's term rows in order. The left value of a
// reference row is given per row (its reference or its journal, kNone for
// a row that takes no part).
class PairCounts {
 public:
  static PairCounts count(const CitationJoins& joins, const std::vector<uint32_t>& left_of_row, size_t lefts);

  size_t size() const { return rows_.size(); }
  uint32_t left(size_t row) const { return rows_[row].left; }
  uint32_t right(size_t row) const { return rows_[row].right; }
  uint64_t count(size_t row) const { return rows_[row].count; }

  // How a count too wide for the table's field of 8 digits is stored. The
  // reference table adds its triples one at a time: each addition that
  // reaches 100,000,000 raises the alert and, after Ignore, leaves the field
  // blank, which the next addition reads as 0. The journal table stores each
  // pair's count once, and a count too wide stays blank.
  bool added_one_at_a_time = false;
  static constexpr uint64_t kFieldLimit = 100000000;
  // The stored count, or -1 for a blank field.
  int64_t stored(size_t row) const {
    const uint64_t n = count(row);
    if (n < kFieldLimit) return static_cast<int64_t>(n);
    if (!added_one_at_a_time || n % kFieldLimit == 0) return -1;
    return static_cast<int64_t>(n % kFieldLimit);
  }
  // The alerts that storing the count raises.
  uint64_t alerts(size_t row) const {
    return count(row) < kFieldLimit ? 0 : added_one_at_a_time ? count(row) / kFieldLimit : 1;
  }

 private:
  struct Row {
    uint32_t left, right;
    uint32_t count;  // held at its largest value rather than wrapping
  };
  std::vector<Row> rows_;
};

// The vertices of one side of a pair table: the distinct values in
// ascending byte order, each with the first pair row that holds it. The
// vertex number of a value is its place in that order, from 1.
struct VertexSide {
  std::vector<uint32_t> ids;        // by vertex number - 1
  std::vector<uint32_t> first_row;  // by vertex number - 1
  std::vector<uint32_t> vertex;     // by id: vertex number, 0 when no vertex
};
VertexSide left_vertices(const PairCounts& pairs, const TextIds& texts);
VertexSide right_vertices(const PairCounts& pairs, const TextIds& texts);

}  // namespace tesmur::network
