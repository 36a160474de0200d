// batch.txt: one line per core.dbf record naming it by source, year, volume,
// first page, first author and record key; the second half of the category
// step.
#pragma once

namespace tesmur {
struct Runtime;
}

namespace tesmur::import {

void write_record_summary(Runtime& rt);

}  // namespace tesmur::import
