#include "import/passes.h"

#include "platform/runtime.h"

namespace tesmur::import {

// Not built yet.
void own_reference_string(Runtime&) {}

}  // namespace tesmur::import
