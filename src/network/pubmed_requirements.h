// What the outputs need of the PubMed tables, checked before the first step
// that changes ti.dbf or mh.dbf, so that an Abort leaves both as they were.
#pragma once

namespace tesmur {
struct Runtime;
}

namespace tesmur::network {

// The fields that the steps read as text (nr and cr of ti.dbf, nr and mh of
// mh.dbf) must be character fields, and the article keys nr must be equally
// wide in both tables, since the occurrence matrix compares them as stored.
// A table that is not there or cannot be read, or a field that is not
// there, is passed over here: the step that first needs it reports it. The
// PMIDs of ti.dbf are checked where the Web of Science query reads them,
// before this.
void check_pubmed_tables(Runtime& rt);

}  // namespace tesmur::network
