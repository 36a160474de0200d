#include "support/temp_dir.h"

#include <stdlib.h>

#include <stdexcept>
#include <string>
#include <system_error>

namespace tesmur::test {

TempDir::TempDir() : previous_(std::filesystem::current_path()) {
  std::string name = (std::filesystem::temp_directory_path() / "tesmur-test-XXXXXX").string();
  if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
  path_ = name;
  std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
  // Never throw from here: a failed clean-up must not hide the test's result.
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace tesmur::test
