// The PMID query strings: string.wos, the Web of Science query for the
// articles of ti.dbf, and string.pubmed, the PubMed query for the records of
// core.dbf. Both list the present PMIDs joined by " OR ".
#pragma once

namespace tesmur {
struct Runtime;
}

namespace tesmur::network {

// Ends with ti.dbf closed and string.wos detached. A missing ti.dbf gives
// only the first and last lines, without an alert.
void write_wos_query(Runtime& rt);

// Ends with every table closed and string.pubmed still attached with its
// output on; the clear-everything step after the times-cited sums detaches it.
void write_pubmed_query(Runtime& rt);

}  // namespace tesmur::network
