// A working folder as the import's passes find it: the empty tables of the
// import, the line table data.dbf filled from export lines, and core.dbf with
// one row per record (keys n1, n2, ...), so that a pass can be tested alone.
#pragma once

#include <string>
#include <vector>

#include "platform/runtime.h"

namespace tesmur::test {

// Creates the import's tables, then one data.dbf row per line: the tag is the
// line's first three characters (padded), the value the rest.
void write_line_table(const std::vector<std::string>& lines);

// Fills core.dbf with `records` rows keyed n1 to n<records>.
void write_core_keys(int records);

// Writes the line table and the core keys, then runs `pass` over them in a
// run-time without keys whose alerts go to `alert`.
void run_on_lines(const std::vector<std::string>& lines, int records, void (*pass)(Runtime&), Alert& alert);

}  // namespace tesmur::test
