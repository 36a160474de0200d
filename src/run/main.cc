// The program's entry: runs one whole session on the console, closes every
// table at the end, and exits with 0, or with 2 when the user aborted at the
// run-time error alert. One run works in a folder at a time: a second one
// started there says so and exits with 2 before it shows or writes anything.
#include <cstdio>
#include <exception>

#include "run/tesmur.h"
#include "platform/alert.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/runtime.h"

namespace {

// Runs the session and closes its tables; the exit code.
int run_session() {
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

}  // namespace

int main() {
  // Two runs in one folder would rewrite each other's tables. A folder that
  // cannot be locked at all (a file system without locks) is worked in
  // without the lock rather than refused.
  const int folder_lock = tesmur::files::lock_folder();
  if (folder_lock == tesmur::files::kFolderBusy) {
    std::fprintf(stderr, "tesmur: another run is working in this folder; this one stops and changes nothing.\n");
    return 2;
  }
  const int exit_code = run_session();
  tesmur::files::close(folder_lock);
  return exit_code;
}
