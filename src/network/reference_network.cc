#include "network/reference_network.h"

#include "network/citation_joins.h"
#include "network/pair_tables.h"
#include "platform/runtime.h"

namespace tesmur::network {

void write_reference_network(Runtime& rt, const CitationJoins& joins) {
  WorkArea& table = create_pair_table(rt, "mh_cr.dbf", "cr", "coocc");

  // Every (article, reference row, term row) triple counts once for its
  // pair: articles in record order, within an article its record's
  // references in the order of cr.dbf, within a reference the article's
  // terms in the order of mh.dbf. The pairs are counted in memory and keep
  // the order in which the walk first meets them, the order in which a walk
  // that looks each pair up in the table and appends the new ones leaves its
  // rows.
  PairCounts pairs;
  size_t triples = 0;
  for (size_t k = 0; k < static_cast<size_t>(joins.articles); ++k)
    triples += joins.ref_rows.size(joins.record_group[k]) * joins.term_rows.size(joins.term_group[k]);
  pairs.reserve(triples);
  for (size_t k = 0; k < static_cast<size_t>(joins.articles); ++k) {
    const uint32_t record = joins.record_group[k], article = joins.term_group[k];
    const size_t terms = joins.term_rows.size(article);
    if (terms == 0) continue;
    const uint32_t* term = joins.term_rows.first(article);
    const uint32_t* row = joins.ref_rows.first(record);
    for (size_t r = 0; r < joins.ref_rows.size(record); ++r) pairs.add(joins.reference[row[r]], term, terms);
  }
  append_pairs(table, pairs, joins.references, joins.terms);

  // Vertex tables: one row per distinct reference and per distinct term, in
  // ascending order, each a copy of the first pair row that holds it.
  VertexSide references = left_vertices(pairs, joins.references);
  VertexSide terms = right_vertices(pairs, joins.terms);
  write_vertex_table(rt, table, 2, references, "cr3.dbf", pairs, joins.references, joins.terms);
  write_vertex_table(rt, table, 3, terms, "mh3.dbf", pairs, joins.references, joins.terms);
  write_pair_network(rt, "cr_mh.net", pairs, joins.references, references, joins.terms, terms);
  rt.db.close_all();
}

}  // namespace tesmur::network
