// jcr_mh.net: how often the journal of a cited reference meets a MeSH term
// in one article, kept in mh_jcr.dbf with the vertex tables jcr3.dbf and
// mh3.dbf, which the three-mode network numbers its vertices by.
#pragma once

#include <cstdint>

#include "network/citation_joins.h"

namespace tesmur {
struct Runtime;
}

namespace tesmur::network {

// The vertices that jcr3.dbf and mh3.dbf hold, in their record order.
struct JournalTermVertices {
  VertexSide journals;
  VertexSide terms;
};

// The (journal, term) pairs of the walk; read-only on the joins, so it may
// run while the reference network is written.
PairCounts count_journal_pairs(const CitationJoins& joins);

// Ends with every table closed and no text file attached.
JournalTermVertices write_journal_network(Runtime& rt, const CitationJoins& joins, const PairCounts& pairs);

}  // namespace tesmur::network
