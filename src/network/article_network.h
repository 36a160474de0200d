// mtrx.net: the two-mode Pajek network of the articles of ti.dbf and the
// terms of mh1, one edge per row of mh.dbf. Also writes each article's times
// cited into tc of ti.dbf.
#pragma once

#include <cstdint>

namespace tesmur {
struct Runtime;
}

namespace tesmur::network {

// Follows the term table within the same stretch: core.dbf is open in work
// area 4 ordered by pmid.idx, mh1 in area 2. Ends with the clear-everything
// step.
void write_article_network(Runtime& rt, int64_t term_count);

}  // namespace tesmur::network
