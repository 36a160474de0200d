#include "network/journal_network.h"

#include <cstring>

#include "network/pair_tables.h"
#include "platform/runtime.h"

namespace tesmur::network {

namespace {

// The record numbers of the pair rows in the order of their vertices: a
// counting sort by term vertex, then a stable one by journal vertex.
std::vector<uint32_t> pair_order(const PairCounts& pairs, const JournalTermVertices& vertices) {
  auto by = [](const std::vector<uint32_t>& rows, size_t vertex_count, auto vertex_of) {
    std::vector<uint32_t> start(vertex_count + 2, 0);
    for (uint32_t row : rows) ++start[vertex_of(row) + 1];
    for (size_t v = 1; v < start.size(); ++v) start[v] += start[v - 1];
    std::vector<uint32_t> sorted(rows.size());
    for (uint32_t row : rows) sorted[start[vertex_of(row)]++] = row;
    return sorted;
  };
  std::vector<uint32_t> rows(pairs.size());
  for (size_t row = 0; row < rows.size(); ++row) rows[row] = static_cast<uint32_t>(row);
  rows = by(rows, vertices.terms.ids.size(), [&](uint32_t row) { return vertices.terms.vertex[pairs.right(row)]; });
  rows = by(rows, vertices.journals.ids.size(),
            [&](uint32_t row) { return vertices.journals.vertex[pairs.left(row)]; });
  for (uint32_t& row : rows) ++row;  // record numbers
  return rows;
}

}  // namespace

PairCounts count_journal_pairs(const CitationJoins& joins) {
  // Each triple of an article, a reference of its record with a journal
  // (references without one take no part) and a term of the article counts
  // once for its (journal, term) pair. Counted in memory, the rows come out
  // as the table of one row per triple does after its merge and pack: one
  // row per pair where the pair first occurred, holding the number of its
  // triples.
  return PairCounts::count(joins, joins.journal, joins.journals.size());
}

JournalTermVertices write_journal_network(Runtime& rt, const CitationJoins& joins, const PairCounts& pairs) {
  WorkArea& table = create_pair_table(rt, "mh_jcr.dbf", "jcr", "cojj");
  // The walk reads the journal of every reference row it reaches.
  if (joins.journal_field_missing && joins.reaches_reference_row(false)) {
    raise_missing_cited_field(rt, "journalcr");
    rt.db.select(7);
  }
  JournalTermVertices vertices{left_vertices(pairs, joins.journals), right_vertices(pairs, joins.terms)};
  PairNetworkWriter network(rt, "jcr_mh.net", pairs, joins.journals, vertices.journals, joins.terms, vertices.terms);
  append_pairs(table, pairs, joins.journals, joins.terms);

  // The pair index: the key is the journal and the term, each padded to 49,
  // so its order is that of the pairs by journal vertex, then term vertex
  // (vertex numbers follow the byte order of the values), and no two rows
  // share a key. That order is known without comparing texts.
  rt.db.select(7);
  table.write_index_in_order({{"jcr", "mh"}}, "index7.idx", pair_order(pairs, vertices),
                             [&](uint32_t recno, char* key) {
                               // The row's journal and term as stored, from memory.
                               const std::string_view journal = joins.journals.text(pairs.left(recno - 1));
                               const std::string_view term = joins.terms.text(pairs.right(recno - 1));
                               std::memcpy(key, journal.data(), journal.size());
                               std::memcpy(key + journal.size(), term.data(), term.size());
                             });
  WorkArea& journals =
      write_vertex_table(rt, table, 2, vertices.journals, "jcr3.dbf", pairs, joins.journals, joins.terms);
  write_vertex_table(rt, table, 3, vertices.terms, "mh3.dbf", pairs, joins.journals, joins.terms);
  rt.db.select(2);
  journals.index_on({{"jcr"}}, "cr.idx");
  WorkArea& core = rt.db.select(1);
  core.open("core.dbf");
  core.index_on({{"pmid"}}, "pmid1.idx");
  network.finish();
  rt.db.close_all();
  return vertices;
}

}  // namespace tesmur::network
