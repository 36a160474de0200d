// The times-cited sum (tc) and the citations per occurrence (c_p) of every
// term of the term table mh1.dbf.
#pragma once

namespace tesmur {
struct Runtime;
}

namespace tesmur::network {

// Sums into tc the times cited of every Web of Science record over the term
// rows of the article that its PMID finds. Begins with no table open; the
// caller runs the clear-everything step after it.
void sum_times_cited(Runtime& rt);

// c_p := tc / freq (0 for a freq of 0), with three decimals. Closes mh1.
void compute_citations_per_occurrence(Runtime& rt);

}  // namespace tesmur::network
