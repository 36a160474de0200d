#include "network/journal_network.h"

#include "network/pair_tables.h"
#include "platform/runtime.h"

namespace tesmur::network {

JournalTermVertices write_journal_network(Runtime& rt, const CitationJoins& joins) {
  WorkArea& table = create_pair_table(rt, "mh_jcr.dbf", "jcr", "cojj");

  // Each triple of an article, a reference of its record with a journal and
  // a term of the article counts once for its (journal, term) pair. Counted
  // in memory, the rows come out as the table of one row per triple does
  // after its merge and pack: one row per pair where the pair first
  // occurred, holding the number of its triples.
  PairCounts pairs;
  for (size_t k = 0; k < static_cast<size_t>(joins.articles); ++k) {
    const uint32_t record = joins.record_group[k], article = joins.term_group[k];
    const size_t terms = joins.term_rows.size(article);
    if (terms == 0) continue;
    const uint32_t* term = joins.term_rows.first(article);
    const uint32_t* row = joins.ref_rows.first(record);
    for (size_t r = 0; r < joins.ref_rows.size(record); ++r) {
      const uint32_t journal = joins.journal[row[r]];
      if (journal == kNone) continue;  // no journal, or one beginning below the blank
      for (size_t t = 0; t < terms; ++t) pairs.add(journal, term[t]);
    }
  }
  append_pairs(table, pairs, joins.journals, joins.terms);
  table.index_on({{"jcr", "mh"}}, "index7.idx");

  JournalTermVertices vertices{left_vertices(pairs, joins.journals), right_vertices(pairs, joins.terms)};
  rt.db.select(7);
  table.clear_orders();
  WorkArea& journals = write_vertex_table(rt, table, 2, vertices.journals, "jcr3.dbf");
  write_vertex_table(rt, table, 3, vertices.terms, "mh3.dbf");
  rt.db.select(2);
  journals.index_on({{"jcr"}}, "cr.idx");
  WorkArea& core = rt.db.select(1);
  core.open("core.dbf");
  core.index_on({{"pmid"}}, "pmid1.idx");
  write_pair_network(rt, "jcr_mh.net", pairs, joins.journals, vertices.journals, joins.terms, vertices.terms);
  rt.db.close_all();
  return vertices;
}

}  // namespace tesmur::network
