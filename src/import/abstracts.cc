// abstract.txt: one line per record with an abstract, the record key as
// stored, "| " and the abstract. The lines are captured in temp.txt through
// the printer channel (CR LF before every line) and copied in 512-byte blocks
// without the CR LF that opens the capture.
#include <algorithm>
#include <string>
#include <string_view>

#include "import/passes.h"
#include "platform/fields.h"
#include "platform/files.h"
#include "platform/runtime.h"
#include "platform/text.h"

namespace tesmur::import {
namespace {

constexpr int kBlock = 512;

void capture(Runtime& rt) {
  rt.db.close_all();
  WorkArea& core = rt.db.select(1);
  core.open("core.dbf");
  core.go_top();
  files::erase("temp.txt");
  rt.out.attach_printer("temp.txt");
  rt.out.set_printer_on(true);
  if (!core.eof()) {
    const int key = need_field(core, "nr");
    const int abstract = need_field(core, "ab");
    for (; !core.eof(); core.skip()) {
      std::string_view text = text::trim_right(core.get(abstract));
      if (!text::is_present(text)) continue;
      std::string line(core.get(key));
      line += "| ";
      line += text;
      rt.out.print(line);
    }
  }
  rt.out.set_printer_on(false);
  rt.out.detach_printer();
}

// Each block is read into 512 blanks; the last, short one is written without
// its trailing blanks, which are only the filling since every captured line
// ends with the last character of an abstract that is not a blank. Blocks
// are read and written many at a time: a read fills whole blocks until the
// file ends, so the bytes are those of one block at a time.
void copy_without_leading_break() {
  constexpr int kBlocksAtOnce = 2048;
  const int in = files::open_read("temp.txt");
  files::erase("abstract.txt");
  const int out = files::create("abstract.txt");
  std::string buffer;
  for (bool first = true;; first = false) {
    buffer.assign(kBlock * kBlocksAtOnce, ' ');
    const int got = in >= 0 ? files::read(in, buffer, kBlock * kBlocksAtOnce) : 0;
    const size_t whole = static_cast<size_t>(got / kBlock) * kBlock;
    std::string_view bytes = buffer;
    const size_t skip = first ? 2 : 0;  // the CR LF that opens the capture
    if (got == kBlock * kBlocksAtOnce) {
      if (out >= 0) files::write(out, bytes.substr(skip));
      continue;
    }
    if (out >= 0 && whole > skip) files::write(out, bytes.substr(skip, whole - skip));
    // The short block, read into blanks; the first one loses the CR LF.
    const size_t from = std::max(whole, skip);
    if (out >= 0) files::write(out, text::trim_right(bytes.substr(from, whole + kBlock - from)));
    break;
  }
  if (in >= 0) files::close(in);
  if (out >= 0) files::close(out);
}

}  // namespace

void export_abstracts(Runtime& rt) {
  capture(rt);
  copy_without_leading_break();
}

}  // namespace tesmur::import
