#include "import/passes.h"

#include "platform/runtime.h"

namespace tesmur::import {

// Not built yet.
void load_line_table(Runtime&) {}

}  // namespace tesmur::import
