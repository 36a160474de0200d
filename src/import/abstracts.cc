// abstract.txt: one line per record with an abstract, the record key as
// stored, "| " and the abstract. The lines are captured in temp.txt through
// the printer channel (CR LF before every line) and copied in 512-byte blocks
// without the CR LF that opens the capture.
#include <string>
#include <string_view>

#include "import/passes.h"
#include "network/fields.h"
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
    const int key = network::need_field(core, "nr");
    const int abstract = network::need_field(core, "ab");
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
// ends with the last character of an abstract that is not a blank.
void copy_without_leading_break() {
  const int in = files::open_read("temp.txt");
  files::erase("abstract.txt");
  const int out = files::create("abstract.txt");
  std::string buffer;
  for (int block = 0;; ++block) {
    buffer.assign(kBlock, ' ');
    const int got = in >= 0 ? files::read(in, buffer, kBlock) : 0;
    std::string_view bytes = buffer;
    if (block == 0) bytes.remove_prefix(2);
    if (got < kBlock) {
      if (out >= 0) files::write(out, text::trim_right(bytes));
      break;
    }
    if (out >= 0) files::write(out, bytes);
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
