// Low-level files on POSIX descriptors. Nothing here raises the alert: the
// callers test the handles and counts themselves.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace tesmur::files {
namespace {

// "*" matches any run of characters, "?" any one; everything else itself.
bool wildcard_match(std::string_view pattern, std::string_view name) {
  size_t p = 0, n = 0;
  size_t star = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

int open_read(std::string_view name) {
  return ::open(std::string(name).c_str(), O_RDONLY | O_CLOEXEC);
}

int create(std::string_view name) {
  return ::open(std::string(name).c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

// A read error after some bytes gives the count so far; with none, 0, as at
// the end of the file.
int read(int handle, std::string& buffer, int n) {
  int ignored = 0;
  return read(handle, buffer, n, ignored);
}

int read(int handle, std::string& buffer, int n, int& error) {
  error = 0;
  if (n < 0 || buffer.size() < static_cast<size_t>(n)) return -1;
  int total = 0;
  while (total < n) {
    ssize_t got = ::read(handle, buffer.data() + total, static_cast<size_t>(n - total));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) error = errno;
    if (got <= 0) break;
    total += static_cast<int>(got);
  }
  return total;
}

int write(int handle, std::string_view bytes, int count) {
  size_t want = bytes.size();
  if (count >= 0 && static_cast<size_t>(count) < want) want = static_cast<size_t>(count);
  size_t total = 0;
  while (total < want) {
    ssize_t put = ::write(handle, bytes.data() + total, want - total);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    total += static_cast<size_t>(put);
  }
  return static_cast<int>(total);
}

void close(int handle) {
  if (handle >= 0) ::close(handle);
}

void erase(std::string_view name) { ::unlink(std::string(name).c_str()); }

bool exists(std::string_view name) {
  struct stat info;
  return ::stat(std::string(name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void erase_matching(std::string_view pattern) {
  // Names first, erasing after: a folder changed while it is read may list
  // an entry twice or not at all.
  std::vector<std::string> doomed;
  DIR* folder = ::opendir(".");
  if (folder == nullptr) return;
  while (struct dirent* entry = ::readdir(folder)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (wildcard_match(pattern, name) && exists(name)) doomed.emplace_back(name);
  }
  ::closedir(folder);
  for (const std::string& name : doomed) erase(name);
}

// flock on the folder's own handle: nothing is written, and the lock goes
// with the process however it ends.
int lock_folder() {
  const int handle = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0) return -1;
  int result;
  while ((result = ::flock(handle, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (result == 0) return handle;
  const bool busy = errno == EWOULDBLOCK;
  ::close(handle);
  return busy ? kFolderBusy : -1;
}

std::string current_dir() {
  std::vector<char> buffer(256);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return std::string();
    buffer.resize(buffer.size() * 2);
  }
  std::string path = buffer.data();
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace tesmur::files
