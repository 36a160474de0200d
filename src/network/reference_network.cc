#include "network/reference_network.h"

#include "network/citation_joins.h"
#include "network/pair_tables.h"
#include "platform/runtime.h"

namespace tesmur::network {

void write_reference_network(Runtime& rt, const CitationJoins& joins) {
  WorkArea& table = create_pair_table(rt, "mh_cr.dbf", "cr", "coocc");

  // Every (article, reference row, term row) triple counts once for its
  // pair. The pairs are counted in memory and keep the order in which the
  // walk first meets them, the order in which a walk that looks each pair
  // up in the table and appends the new ones leaves its rows.
  const PairCounts pairs = PairCounts::count(joins, joins.reference, joins.references.size());

  // Vertex tables: one row per distinct reference and per distinct term, in
  // ascending order, each a copy of the first pair row that holds it. The
  // network goes to its file meanwhile.
  const VertexSide references = left_vertices(pairs, joins.references);
  const VertexSide terms = right_vertices(pairs, joins.terms);
  PairNetworkWriter network(rt, "cr_mh.net", pairs, joins.references, references, joins.terms, terms);
  append_pairs(table, pairs, joins.references, joins.terms);
  write_vertex_table(rt, table, 2, references, "cr3.dbf", pairs, joins.references, joins.terms);
  write_vertex_table(rt, table, 3, terms, "mh3.dbf", pairs, joins.references, joins.terms);
  network.finish();
  rt.db.close_all();
}

}  // namespace tesmur::network
