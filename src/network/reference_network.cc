#include "network/reference_network.h"

#include "network/citation_joins.h"
#include "network/pair_tables.h"
#include "platform/runtime.h"

namespace tesmur::network {

void start_reference_network(Runtime& rt) {
  WorkArea& table = create_pair_table(rt, "mh_cr.dbf", "cr", "coocc");
  table.index_on({{"cr", "mh"}}, "index7.idx");
  // The pairs are counted in memory and laid into the table at once; the
  // empty table's index is left on disk, as the later step rebuilds it.
  table.clear_orders();
  WorkArea& core = rt.db.select(1);
  core.open("core.dbf");
  core.index_on({{"pmid"}}, "pmid1.idx");
  WorkArea& cr = rt.db.select(2);
  cr.open("cr.dbf");
  WorkArea& ti = rt.db.select(4);
  ti.open("ti.dbf");
  WorkArea& mh = rt.db.select(5);
  mh.open("mh.dbf");
  // The joins are read from memory and need neither article-key index; only
  // a missing table makes the builds show, by their alert.
  if (cr.is_open() && mh.is_open() && ti.is_open()) return;
  rt.db.select(2);
  cr.index_on({{"nr"}}, "nr3.idx");
  rt.db.select(5);
  mh.index_on({{"nr"}}, "nr5.idx");
  rt.db.select(4);
  ti.go_top();
}

void write_reference_network(Runtime& rt, const CitationJoins& joins) {
  // The first pair of the walk reads the reference text.
  if (joins.reference_field_missing && joins.reaches_reference_row(true)) raise_missing_cited_field(rt, "cr");
  WorkArea& table = rt.db.select(7);

  // Every (article, reference row, term row) triple counts once for its
  // pair. The pairs are counted in memory and keep the order in which the
  // walk first meets them, the order in which a walk that looks each pair
  // up in the table and appends the new ones leaves its rows.
  PairCounts pairs = PairCounts::count(joins, joins.reference, joins.references.size());
  pairs.added_one_at_a_time = true;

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
