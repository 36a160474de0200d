// Reads a text file as bytes, a line at a time, in large blocks: the file may
// be of any size. A line ends at an LF byte; the CR, LF and 0x1A bytes at its
// end are cut (a CR inside the line stays). After the last LF, what remains
// is a line only when it holds something besides those bytes, so a closing
// end-of-file mark gives no line (unless keep_bare_last_line() is set).
#pragma once

#include <string>

namespace tesmur {

class LineReader {
 public:
  LineReader() = default;
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  bool open(const std::string& path);  // false when it cannot be opened
  // The next line into `line`; false at the end of the file or on failure.
  bool next(std::string* line);
  bool failed() const { return failed_; }
  // Makes any bytes after the last LF a line, also when they are only CR and
  // 0x1A bytes (a blank line then), instead of taking them for an end mark.
  void keep_bare_last_line() { keep_bare_last_line_ = true; }

 private:
  bool fill();  // reads the next block; false at the end

  int fd_ = -1;
  std::string buffer_;
  size_t start_ = 0;  // first byte of buffer_ not yet handed out
  bool at_end_ = false;
  bool failed_ = false;
  bool keep_bare_last_line_ = false;
};

}  // namespace tesmur
