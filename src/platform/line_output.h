// The print-a-line operation and its channels: the screen while console echo
// is on, the attached text file (line break LF) and the attached printer file
// (line break CR LF), each with its own switch. The line break comes first,
// so a file written this way begins with an empty line and its last line has
// no terminator.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace tesmur {

class Alert;
class Console;

class LineOutput {
 public:
  LineOutput(Console& console, Alert& alert) : console_(console), alert_(alert) {}
  ~LineOutput();
  LineOutput(const LineOutput&) = delete;
  LineOutput& operator=(const LineOutput&) = delete;

  bool echo() const { return echo_; }
  void set_echo(bool on) { echo_ = on; }

  // Attaching creates or empties the file; a name without extension gets
  // ".txt" (text file) or ".prn" (printer file). A file that cannot be
  // created raises the alert. Attaching over an attached file closes that
  // one first and leaves the switch as it was.
  void attach_text(std::string_view name);
  void set_text_on(bool on) { text_on_ = on; }
  // Closes the text file with nothing added and switches it off.
  void detach_text();

  void attach_printer(std::string_view name);
  void set_printer_on(bool on) { printer_on_ = on; }
  void detach_printer();

  // Writes the line break and then `line`, whole, to every channel that is on.
  void print(std::string_view line);

 private:
  FILE* attach(std::string_view name, const char* default_ext, const char* what);
  void write(FILE* file, std::string_view bytes, const std::string& name);
  // Closes an attached file; a failed close (a full disk) raises the alert.
  void close_channel(FILE*& channel, const std::string& name, const char* what);

  Console& console_;
  Alert& alert_;
  bool echo_ = true;
  FILE* text_ = nullptr;
  std::string text_name_;
  bool text_on_ = false;
  FILE* printer_ = nullptr;
  std::string printer_name_;
  bool printer_on_ = false;
};

}  // namespace tesmur
