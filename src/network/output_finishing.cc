#include "network/output_finishing.h"

#include <algorithm>
#include <string>

#include "platform/files.h"

namespace tesmur::network {

void finish_output(std::string_view final_name) {
  constexpr int kBlock = 512;
  files::erase(final_name);
  int infile = files::open_read("temp.txt");
  int outfile = files::create(final_name);
  std::string buffer(kBlock, '\0');
  if (infile >= 0) {
    files::read(infile, buffer, 1);  // the leading line break
    for (;;) {
      int got = files::read(infile, buffer, kBlock);
      if (got <= 0) break;
      std::string block = buffer.substr(0, static_cast<size_t>(got));
      block.erase(std::remove(block.begin(), block.end(), '\x1A'), block.end());
      if (outfile >= 0) files::write(outfile, block);
      if (got < kBlock) break;
    }
    files::close(infile);
  }
  if (outfile >= 0) files::close(outfile);
}

}  // namespace tesmur::network
