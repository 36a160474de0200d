// The MeSH term table mh1.dbf: one record per distinct cleaned term of
// mh.dbf, with its number (vrecno) and frequency (freq); tc and c_p start 0.
#pragma once

#include <cstdint>

namespace tesmur {
struct Runtime;
}

namespace tesmur::network {

// Keeps the one-time copy mh_orig.dbf, removes every "*" and "'" from the
// terms of mh.dbf, and builds mh1.dbf through mh.txt. Leaves core.dbf open in
// work area 4 ordered by pmid.idx, mh1 in area 2 ordered by cr2.idx and
// mh.dbf in area 3 ordered by cr3.idx. Returns the number of terms.
int64_t build_term_table(Runtime& rt);

// The last step of a run: vrecno of mh1.dbf becomes each row's number.
void renumber_terms(Runtime& rt);

}  // namespace tesmur::network
