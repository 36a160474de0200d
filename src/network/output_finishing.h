// Copies a capture in temp.txt to its final name without the leading line
// break that the print-a-line operation put before the first line.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace tesmur {
class Alert;
}

namespace tesmur::network {

// The caller has detached temp.txt. Every 0x1A byte is dropped on the way;
// temp.txt stays as it was. Nothing is reported: a capture that cannot be
// opened leaves the final file empty.
void finish_output(std::string_view final_name);


// An output written straight to its final name, with the bytes that its
// capture in temp.txt and the finishing would leave there: no leading line
// break, lines separated by LF, no 0x1A byte. For the outputs whose capture
// a later one replaces in temp.txt within the same run, so that temp.txt
// ends the run as it would; it saves writing, reading and copying each
// output twice. A final file that cannot be created stays unwritten, without
// a message, as in the finishing; a failed write raises the alert.
class DirectOutput {
 public:
  // A deferred output may be written on another thread: a failed write is
  // kept and its alert raised by close(), on the thread that calls it.
  DirectOutput(Alert& alert, std::string_view final_name, bool deferred = false);
  ~DirectOutput();
  DirectOutput(const DirectOutput&) = delete;
  DirectOutput& operator=(const DirectOutput&) = delete;

  void print(std::string_view line);
  void close();

 private:
  void write(std::string_view bytes);
  void raise_write_failed(const std::string& text);

  Alert& alert_;
  std::string name_;
  FILE* file_ = nullptr;
  bool first_ = true;
  bool deferred_ = false;
  std::string failure_;  // the text of a deferred failure's alert
  std::string clean_;  // a line less its 0x1A bytes
};

}  // namespace tesmur::network
