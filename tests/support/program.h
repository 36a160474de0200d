// Runs the built tesmur binary in the current folder with keys on standard
// input, and small helpers to make and read the files of a working folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"

namespace tesmur::test {

struct RunResult {
  int exit_code = -1;
  std::string out;  // standard output (a plain transcript: not a terminal)
  std::string err;
};

// Runs the program in the current folder; its standard input holds `keys`.
RunResult run_tesmur(std::string_view keys);

std::string read_file(const std::string& name);
void write_file(const std::string& name, std::string_view bytes);

// Writes a table with the engine: one row per entry, values in field order,
// stored by the field put. Rows whose first value is "*DELETED*" are marked
// deleted and take their values from the rest of the entry.
void write_table(const std::string& name, const std::vector<FieldDef>& fields,
                 const std::vector<std::vector<std::string>>& rows);

// Every record's fields as stored (padded), in record order.
std::vector<std::vector<std::string>> read_table(const std::string& name);

// The path of the real sample data folder, or empty when it is absent.
std::string sample_data_dir();

}  // namespace tesmur::test
