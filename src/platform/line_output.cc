// The print-a-line operation. A file channel is a stdio stream; its failures
// (a file that cannot be created, a full disk) surface as the alert, naming
// the file, where they are found: at the write that spills the stream's
// buffer, or at the close that writes its rest.
#include "platform/line_output.h"

#include <cerrno>
#include <cstring>

#include "platform/alert.h"
#include "platform/console.h"

namespace tesmur {
namespace {

// The file name as attached: an extension is added when the last path
// component has none.
std::string with_default_ext(std::string_view name, const char* ext) {
  std::string full(name);
  size_t base = full.find_last_of('/');
  base = base == std::string::npos ? 0 : base + 1;
  if (full.find('.', base) == std::string::npos) full += ext;
  return full;
}

AlertInfo io_alert(ErrorCode code, const std::string& where, const std::string& text) {
  AlertInfo info;
  info.kind = ErrorKind::kIO;
  info.code = code;
  info.where = where;
  info.text = text;
  info.place = where;
  return info;
}

// Closes a channel's stream; false when its last bytes could not be written.
bool close_stream(FILE* file) { return std::fclose(file) == 0; }

}  // namespace

LineOutput::~LineOutput() {
  // No alert from here: the run is over, and the alert may throw.
  if (text_ != nullptr) std::fclose(text_);
  if (printer_ != nullptr) std::fclose(printer_);
}

FILE* LineOutput::attach(std::string_view name, const char* default_ext, const char* what) {
  std::string full = with_default_ext(name, default_ext);
  FILE* file = std::fopen(full.c_str(), "wb");
  if (file == nullptr) {
    int error = errno;
    alert_.raise(io_alert(ErrorCode::kCannotCreate, std::string("attach ") + what + " " + full,
                          "The " + std::string(what) + " " + full + " cannot be created: " +
                              std::strerror(error) + "."));
  }
  return file;
}

void LineOutput::attach_text(std::string_view name) {
  // A file attached over another takes its place; the switch stays as set.
  bool on = text_on_;
  detach_text();
  text_on_ = on;
  text_name_ = with_default_ext(name, ".txt");
  text_ = attach(name, ".txt", "text file");
}

void LineOutput::detach_text() {
  text_on_ = false;
  close_channel(text_, text_name_, "text file");
}

void LineOutput::close_channel(FILE*& channel, const std::string& name, const char* what) {
  if (channel == nullptr) return;
  FILE* file = channel;
  channel = nullptr;
  if (!close_stream(file)) {
    int error = errno;
    alert_.raise(io_alert(ErrorCode::kWriteFailed, std::string("close ") + what + " " + name,
                          std::string("The ") + what + " " + name + " cannot be written: " +
                              std::strerror(error) + "."));
  }
}

void LineOutput::attach_printer(std::string_view name) {
  detach_printer();
  printer_name_ = with_default_ext(name, ".prn");
  printer_ = attach(name, ".prn", "printer file");
}

void LineOutput::detach_printer() { close_channel(printer_, printer_name_, "printer file"); }

void LineOutput::print(std::string_view line) {
  if (echo_) console_.print_line(line);
  if (text_ != nullptr && text_on_) {
    std::string bytes = "\n";
    bytes += line;
    write(text_, bytes, text_name_);
  }
  if (printer_ != nullptr && printer_on_) {
    std::string bytes = "\r\n";
    bytes += line;
    write(printer_, bytes, printer_name_);
  }
}

void LineOutput::write(FILE* file, std::string_view bytes, const std::string& name) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && !std::ferror(file)) {
    return;
  }
  int error = errno;
  // Clear the mark so that a later failure is reported afresh.
  std::clearerr(file);
  alert_.raise(io_alert(ErrorCode::kWriteFailed, "print to " + name,
                        "The file " + name + " cannot be written: " + std::strerror(error) + "."));
}

}  // namespace tesmur
