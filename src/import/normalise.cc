#include "import/passes.h"

#include "platform/runtime.h"

namespace tesmur::import {

// Not built yet.
void normalise_export(Runtime&) {}

}  // namespace tesmur::import
