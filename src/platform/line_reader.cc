/*
 * Reads a file line by line. next() searches the buffer for a line feed and, finding none, calls
 * fill(), which drops the consumed bytes and appends another block. Trailing line-end bytes are
 * cut from each line.
 */
#include "platform/line_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tesmur {
namespace {

constexpr size_t kBlock = 256 * 1024;

bool is_line_end_byte(char c) { return c == '\r' || c == '\n' || c == 0x1A; }

void cut_line_end(std::string* line) {
  size_t end = line->size();
  while (end > 0 && is_line_end_byte((*line)[end - 1])) --end;
  line->resize(end);
}

}  // namespace

LineReader::~LineReader() {
  if (fd_ >= 0) ::close(fd_);
}

bool LineReader::open(const std::string& path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  return fd_ >= 0;
}

bool LineReader::fill() {
  if (at_end_ || fd_ < 0) return false;
  buffer_.erase(0, start_);
  start_ = 0;
  const size_t old = buffer_.size();
  buffer_.resize(old + kBlock);
  ssize_t got;
  do {
    got = ::read(fd_, buffer_.data() + old, kBlock);
  } while (got < 0 && errno == EINTR);
  // A read error and the end of the file both stop reading for good; only the error sets failed_.
  if (got < 0) failed_ = true;
  if (got <= 0) {
    buffer_.resize(old);
    at_end_ = true;
    return false;
  }
  buffer_.resize(old + static_cast<size_t>(got));
  return true;
}

bool LineReader::next(std::string* line) {
  size_t searched = start_;
  for (;;) {
    const size_t lf = buffer_.find('\n', searched);
    if (lf != std::string::npos) {
      line->assign(buffer_, start_, lf - start_);
      start_ = lf + 1;
      cut_line_end(line);
      return true;
    }
    searched = buffer_.size() - start_;  // relative to the start after fill()
    if (!fill()) break;
  }
  // The tail after the last line feed is the last line. If it holds only line-end bytes it comes
  // back empty, and only when bare last lines are kept.
  if (start_ >= buffer_.size()) return false;
  line->assign(buffer_, start_, std::string::npos);
  start_ = buffer_.size();
  cut_line_end(line);
  return keep_bare_last_line_ || !line->empty();
}

}  // namespace tesmur
