// A fresh temporary folder that is the working folder for the life of the
// object: made and entered on construction, left and removed on destruction.
#pragma once

#include <filesystem>

namespace tesmur::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::filesystem::path path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

}  // namespace tesmur::test
