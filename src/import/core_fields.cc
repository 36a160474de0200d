#include "import/passes.h"

#include "platform/runtime.h"

namespace tesmur::import {

// Not built yet.
void core_field_pass(Runtime&) {}

}  // namespace tesmur::import
