// cr_mh.net: how often each cited reference of a Web of Science record meets
// each MeSH term of the article with the same PMID, kept in mh_cr.dbf with
// the vertex tables cr3.dbf and mh3.dbf.
#pragma once

namespace tesmur {
struct Runtime;
}

namespace tesmur::network {

struct CitationJoins;

// The start of the step as far as it shows in the folder: temp.dbf and the
// empty mh_cr.dbf (open in work area 7) with index7.idx, core.dbf with
// pmid1.idx; a missing cr.dbf, mh.dbf or ti.dbf raises its alert here, at the
// index build or the first positioning that meets it, so that an Abort
// leaves the folder as the step has it then. The missing table then stays
// closed and its joins are read as empty, without a second alert.
void start_reference_network(Runtime& rt);

// Ends with every table closed and no text file attached.
void write_reference_network(Runtime& rt, const CitationJoins& joins);

}  // namespace tesmur::network
