#include "import/passes.h"

#include "platform/runtime.h"

namespace tesmur::import {

// Not built yet.
void text_author_pass(Runtime&) {}

}  // namespace tesmur::import
