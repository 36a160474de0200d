// The program's entry: runs one whole session on the console, closes every
// table at the end, and exits with 0, or with 2 when the user aborted at the
// run-time error alert.
#include <cstdio>
#include <exception>

#include "run/tesmur.h"
#include "platform/alert.h"
#include "platform/console.h"
#include "platform/runtime.h"

int main() {
  tesmur::StdConsole io;
  tesmur::ConsoleAlert alert(*io.console);
  alert.set_echo_to_stderr(!io.output_is_terminal);
  tesmur::Runtime rt(*io.console, alert);
  int exit_code = 0;
  try {
    tesmur::run::tesmur(rt);
  } catch (const tesmur::AbortRun&) {
    exit_code = 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tesmur: %s\n", e.what());
    exit_code = 2;
  }
  try {
    rt.db.close_all();
    rt.out.detach_text();
    rt.out.detach_printer();
  } catch (const std::exception&) {
    exit_code = 2;  // a table that cannot be written back at the end
  }
  return exit_code;
}
