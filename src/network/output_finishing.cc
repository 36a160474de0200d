/*
 * Copies a capture to its final name, or writes the same bytes straight there, dropping every 0x1A
 * byte. finish_output reads temp.txt in 512-byte blocks after skipping its first byte.
 * DirectOutput puts a LF before each line but the first. A failed write raises the alert at once,
 * or is kept until close() when the output is deferred.
 */
#include "network/output_finishing.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "platform/alert.h"
#include "platform/files.h"

namespace tesmur::network {

void finish_output(std::string_view final_name) {
  constexpr int kBlock = 512;
  files::erase(final_name);
  int infile = files::open_read("temp.txt");
  int outfile = files::create(final_name);
  std::string buffer(kBlock, '\0');
  if (infile >= 0) {
    // One byte is skipped whatever it holds.
    files::read(infile, buffer, 1);  // the leading line break
    for (;;) {
      int got = files::read(infile, buffer, kBlock);
      if (got <= 0) break;
      std::string block = buffer.substr(0, static_cast<size_t>(got));
      block.erase(std::remove(block.begin(), block.end(), '\x1A'), block.end());
      if (outfile >= 0) files::write(outfile, block);
      // A short block is the end of the file, so no further read is made.
      if (got < kBlock) break;
    }
    files::close(infile);
  }
  if (outfile >= 0) files::close(outfile);
}


DirectOutput::DirectOutput(Alert& alert, std::string_view final_name, bool deferred)
    : alert_(alert), name_(final_name), deferred_(deferred) {
  files::erase(name_);
  // If the open fails, file_ stays null and every print does nothing, without a message.
  file_ = std::fopen(name_.c_str(), "wb");
  if (file_ != nullptr) std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
}

DirectOutput::~DirectOutput() {
  if (file_ != nullptr) std::fclose(file_);
}

void DirectOutput::print(std::string_view line) {
  if (file_ == nullptr) return;
  // Lines "a" and "b" give "a\nb": the same bytes as the capture less its leading break.
  if (!first_) write("\n");
  first_ = false;
  if (line.find('\x1A') == std::string_view::npos) {
    write(line);
    return;
  }
  clean_.assign(line);
  clean_.erase(std::remove(clean_.begin(), clean_.end(), '\x1A'), clean_.end());
  write(clean_);
}

void DirectOutput::write(std::string_view bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size() && !std::ferror(file_)) return;
  const int error = errno;
  std::clearerr(file_);
  const std::string text = "The file " + name_ + " cannot be written: " + std::strerror(error) + ".";
  if (deferred_) {
    // Only the first failure's text is kept.
    if (failure_.empty()) failure_ = text;
    return;
  }
  raise_write_failed(text);
}

void DirectOutput::close() {
  if (file_ != nullptr) {
    FILE* file = file_;
    // Nulling file_ before fclose keeps the destructor from closing it again and makes later
    // prints do nothing.
    file_ = nullptr;
    if (std::fclose(file) != 0 && failure_.empty())
      failure_ = "The file " + name_ + " cannot be written: " + std::strerror(errno) + ".";
  }
  if (failure_.empty()) return;
  const std::string text = std::move(failure_);
  // Clearing failure_ means a second close() raises nothing.
  failure_.clear();
  raise_write_failed(text);
}

void DirectOutput::raise_write_failed(const std::string& text) {
  AlertInfo info;
  info.kind = ErrorKind::kIO;
  info.code = ErrorCode::kWriteFailed;
  info.where = "print to " + name_;
  info.text = text;
  info.place = info.where;
  alert_.raise(info);
}

}  // namespace tesmur::network
