// cr_mh.net: how often each cited reference of a Web of Science record meets
// each MeSH term of the article with the same PMID, kept in mh_cr.dbf with
// the vertex tables cr3.dbf and mh3.dbf.
#pragma once

namespace tesmur {
struct Runtime;
}

namespace tesmur::network {

struct CitationJoins;

// Ends with every table closed and no text file attached.
void write_reference_network(Runtime& rt, const CitationJoins& joins);

}  // namespace tesmur::network
