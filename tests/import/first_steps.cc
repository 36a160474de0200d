/*
 * Runs the pre-pass, then, unless stopping there, table creation and the line table, plus the core
 * field pass only for kCoreFields; returns the alert count and last alert.
 */
#include "first_steps.h"

#include "import/generate.h"
#include "import/passes.h"
#include "platform/runtime.h"

namespace tesmur::test {

StepsResult run_first_steps(UpTo last) {
  StringKeys keys("");
  Console console(keys, nullptr);
  CountingAlert alert;
  Runtime rt(console, alert);
  import::normalise_export(rt);
  if (last != UpTo::kPrePass) {
    import::generate(rt);
    import::load_line_table(rt);
    if (last == UpTo::kCoreFields) import::core_field_pass(rt);
  }
  rt.clear_all();
  return {alert.count, alert.last};
}

}  // namespace tesmur::test
