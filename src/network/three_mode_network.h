// jcr_mh_a.net: the articles of ti.dbf, the journals of jcr3.dbf and the
// terms of mh3.dbf, with an edge from each article to each of its terms and
// to the journal of each reference its Web of Science record cites.
#pragma once

namespace tesmur {
struct Runtime;
}

namespace tesmur::network {

struct CitationJoins;
struct JournalTermVertices;

// Ends with every table closed and no text file attached.
void write_three_mode_network(Runtime& rt, const CitationJoins& joins, const JournalTermVertices& vertices);

}  // namespace tesmur::network
