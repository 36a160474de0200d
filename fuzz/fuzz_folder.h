// A working folder of its own for a fuzz target: made once, entered and
// emptied for every input and left after it (so that the fuzzer's own paths
// stay relative to where it was started), removed when the process ends.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace tesmur::fuzz {

inline std::filesystem::path& folder() {
  static std::filesystem::path path;
  return path;
}

inline void make_folder() {
  std::string name = (std::filesystem::temp_directory_path() / "tesmur-fuzz-XXXXXX").string();
  if (mkdtemp(name.data()) == nullptr) {
    std::perror("tesmur fuzz: cannot make a working folder");
    std::abort();
  }
  folder() = name;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(folder(), ignored);
  });
}

// The folder, emptied, is the working folder while this lives.
class InFolder {
 public:
  InFolder() : previous_(std::filesystem::current_path()) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder(), ignored))
      std::filesystem::remove_all(entry.path(), ignored);
    std::filesystem::current_path(folder());
  }
  ~InFolder() { std::filesystem::current_path(previous_); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  std::filesystem::path previous_;
};

inline void write_file(const char* name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace tesmur::fuzz
