// The normalisation pre-pass: data.txt is copied to data2.txt in chunks of
// 100 bytes, chunk by chunk, whatever the lines are. Each chunk loses its
// bytes 255 and 254, a CR that is its 100th byte, gets CR LF for every LF
// (CR CR then reduced to CR) and, when it holds no LF, the chunk break
// "|||" CR LF and three blanks, so that no line of data2.txt is longer than
// 202 characters. The last chunk (shorter than 100 bytes, perhaps empty) is
// padded with blanks and written without its trailing blanks.
//
// Input and output go through large blocks; the chunks are cut from them at
// the same offsets 0, 100, 200, ... of data.txt, so memory stays bounded
// whatever the export's size or line lengths.
//
// A data.txt that is there but cannot be opened or read raises the alert.
// On Ignore the bytes read before the failure are the whole export (none
// when it could not be opened), as a missing data.txt reads as empty.

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "import/passes.h"
#include "platform/files.h"
#include "platform/runtime.h"
#include "platform/text.h"

namespace tesmur::import {
namespace {

constexpr size_t kChunk = 100;
constexpr size_t kBlockChunks = 10240;  // about 1 MB read, and written, at a time
constexpr std::string_view kChunkBreak = "|||\r\n   ";

// Appends one chunk of `n` bytes (n <= 100), normalised, to `out`. The chunk
// stands for a buffer of 100 characters: the bytes read, then blanks.
void normalise_chunk(const char* bytes, size_t n, std::string& out) {
  const char* kept = bytes;
  size_t size = n;
  char compacted[kChunk];
  if (std::memchr(bytes, '\xFF', n) != nullptr || std::memchr(bytes, '\xFE', n) != nullptr) {
    size = 0;
    for (size_t i = 0; i < n; ++i) {
      const unsigned char c = static_cast<unsigned char>(bytes[i]);
      if (c != 0xFF && c != 0xFE) compacted[size++] = bytes[i];
    }
    kept = compacted;
  }
  // The blanks that fill the buffer; they stand at its end whatever was
  // removed.
  const size_t blanks = kChunk - n;
  // A CR as the buffer's 100th character is dropped. When bytes were removed
  // the buffer is shorter and has no 100th character; in a short chunk it is
  // a blank.
  if (size == kChunk && kept[kChunk - 1] == '\r') --size;

  // Every LF becomes CR LF, then each pair CR CR from the left becomes one
  // CR. Pairs never reach across another character, so a run of k CR bytes
  // becomes ceil(k / 2) of them, or ceil((k + 1) / 2) when an LF follows (its
  // own CR joins the run).
  const char* p = kept;
  const char* const end = kept + size;
  auto next_of = [end](const char* from, char c) {
    const void* at = std::memchr(from, c, static_cast<size_t>(end - from));
    return at == nullptr ? end : static_cast<const char*>(at);
  };
  const char* next_cr = next_of(p, '\r');
  const char* next_lf = next_of(p, '\n');
  bool any_lf = next_lf != end;
  for (;;) {
    const char* q = next_cr < next_lf ? next_cr : next_lf;
    out.append(p, static_cast<size_t>(q - p));
    if (q == end) break;
    const char* r = q;
    while (r < end && *r == '\r') ++r;
    const size_t run = static_cast<size_t>(r - q);
    if (r < end && *r == '\n') {
      out.append((run + 2) / 2, '\r');
      out.push_back('\n');
      p = r + 1;
    } else {
      out.append((run + 1) / 2, '\r');
      p = r;
    }
    if (next_cr < p) next_cr = next_of(p, '\r');
    if (next_lf < p) next_lf = next_of(p, '\n');
  }
  out.append(blanks, ' ');
  if (!any_lf) out.append(kChunkBreak);
}

bool write_out(int handle, std::string& out) {
  const bool ok = files::write(handle, out) == static_cast<int>(out.size());
  out.clear();
  return ok;
}

void report_write_failure(Runtime& rt) {
  AlertInfo info;
  info.kind = ErrorKind::kIO;
  info.code = ErrorCode::kWriteFailed;
  info.where = "write data2.txt";
  info.text = "cannot write data2.txt: the disk may be full";
  info.place = info.where;
  rt.alert.raise(info);
}

void report_read_failure(Runtime& rt, ErrorCode code, int error) {
  AlertInfo info;
  info.kind = ErrorKind::kIO;
  info.code = code;
  info.where = "read data.txt";
  const char* verb = code == ErrorCode::kCannotOpen ? "open" : "read";
  info.text = std::string("cannot ") + verb + " the export data.txt: " + std::strerror(error);
  info.place = info.where;
  rt.alert.raise(info);
}

// Fills `block` from data.txt; the count read, short at the end of the file
// or at a failed read (then `error` is set).
size_t read_block(int in, std::string& block, int& error) {
  error = 0;
  if (in < 0) return 0;
  const int got = files::read(in, block, static_cast<int>(block.size()), error);
  return got < 0 ? 0 : static_cast<size_t>(got);
}

}  // namespace

void normalise_export(Runtime& rt) {
  int in = files::open_read("data.txt");
  const int open_error = errno;
  // A missing data.txt reads as empty without a word.
  if (in < 0 && files::exists("data.txt")) report_read_failure(rt, ErrorCode::kCannotOpen, open_error);

  // The first block is read before data2.txt is touched, so that an export
  // that cannot be read at all leaves the copy of an earlier import as it
  // was when the run is aborted.
  std::string block(kChunk * kBlockChunks, ' ');
  int read_error = 0;
  size_t n = read_block(in, block, read_error);
  if (read_error != 0) {
    files::close(in);
    in = -1;
    report_read_failure(rt, ErrorCode::kReadFailed, read_error);
  }
  files::erase("data2.txt");
  const int out_handle = files::create("data2.txt");
  if (out_handle < 0) {
    // The line table step reports the missing copy.
    files::close(in);
    return;
  }
  std::string out;
  out.reserve(2 * block.size() + kChunk);
  bool ok = true;
  bool failed_part_way = false;
  for (;;) {
    size_t at = 0;
    for (; at + kChunk <= n; at += kChunk) normalise_chunk(block.data() + at, kChunk, out);
    if (n < block.size()) {
      // The last chunk, shorter than 100 bytes and perhaps empty: the end of
      // the file, or of what could be read.
      const size_t before = out.size();
      normalise_chunk(block.data() + at, n - at, out);
      out.resize(before + text::trim_right(std::string_view(out).substr(before)).size());
      ok = write_out(out_handle, out);
      break;
    }
    if (!(ok = write_out(out_handle, out))) break;
    n = read_block(in, block, read_error);
    failed_part_way = read_error != 0;
  }
  files::close(in);
  files::close(out_handle);
  // A read that failed part-way is reported once the copy of what came
  // before it is written and closed.
  if (failed_part_way) report_read_failure(rt, ErrorCode::kReadFailed, read_error);
  if (!ok) report_write_failure(rt);
}

}  // namespace tesmur::import
