// Copies a capture in temp.txt to its final name without the leading line
// break that the print-a-line operation put before the first line.
#pragma once

#include <string_view>

namespace tesmur::network {

// The caller has detached temp.txt. Every 0x1A byte is dropped on the way;
// temp.txt stays as it was. Nothing is reported: a capture that cannot be
// opened leaves the final file empty.
void finish_output(std::string_view final_name);

}  // namespace tesmur::network
