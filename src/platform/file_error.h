// The failure of a file-level operation, kept where it arose so that the work
// area can raise the alert with the operation's own words around it.
#pragma once

#include <fcntl.h>

#include <cerrno>
#include <string>
#include <utility>

#include "platform/alert.h"

namespace tesmur {

struct FileError {
  ErrorCode code = ErrorCode::kReadFailed;
  std::string text;  // e.g. "cannot write cs.dbf: No space left on device"
};

// Collects the first failure of a run of file operations.
class FileErrors {
 public:
  bool failed() const { return failed_; }
  void set(ErrorCode code, std::string text) {
    if (failed_) return;
    failed_ = true;
    error_ = {code, std::move(text)};
  }
  // Hands the failure over and forgets it.
  FileError take() {
    failed_ = false;
    return std::move(error_);
  }

 private:
  bool failed_ = false;
  FileError error_;
};

// Opens an existing file for reading and writing, or for reading alone when
// writing is not allowed. Returns -1 with errno set on failure; `missing`
// tells a file that is not there from one that cannot be opened.
inline int open_existing(const std::string& path, bool* missing) {
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  *missing = fd < 0 && errno == ENOENT;
  return fd;
}

}  // namespace tesmur
