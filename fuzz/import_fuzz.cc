// Fuzz target for the import: arbitrary bytes as data.txt, then every step of
// the import after its dialogue, in a working folder of its own. The alert
// ignores every failure, so a run goes through every step.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_folder.h"
#include "import/yoq.h"
#include "platform/alert.h"
#include "platform/console.h"
#include "platform/runtime.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tesmur::fuzz::make_folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tesmur;
  const fuzz::InFolder in_folder;
  fuzz::write_file("data.txt", std::string_view(reinterpret_cast<const char*>(data), size));
  {
    StringKeys keys("");
    Console console(keys, nullptr);
    CountingAlert alert;
    Runtime rt(console, alert);
    import::import_export(rt);
    rt.clear_all();
    rt.out.detach_printer();
  }
  return 0;
}
