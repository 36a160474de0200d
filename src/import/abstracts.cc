#include "import/passes.h"

#include "platform/runtime.h"

namespace tesmur::import {

// Not built yet.
void export_abstracts(Runtime&) {}

}  // namespace tesmur::import
