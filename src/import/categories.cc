#include "import/passes.h"

#include "platform/runtime.h"

namespace tesmur::import {

// Not built yet.
void category_step(Runtime& rt) { rt.clear_all(); }

}  // namespace tesmur::import
