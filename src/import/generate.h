// The empty tables that the import's passes fill, created afresh each run
// from their field lists through the structure table temp.dbf.
#pragma once

namespace tesmur {
struct Runtime;
}

namespace tesmur::import {

// Creates data, au, af, em, cs, cr, core (with core.dbt) and csau; erases
// temp.dbf afterwards. Ends with the clear-everything step.
void generate(Runtime& rt);

}  // namespace tesmur::import
