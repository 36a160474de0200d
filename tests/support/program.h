// Runs the built tesmur binary in the current folder with keys on standard
// input, and small helpers to make and read the files of a working folder.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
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

// A run started in the current folder that waits for its keys: its standard
// input is a pipe the test writes to at the end, its output is read as it
// comes. A run still going when the object ends is killed.
class StartedRun {
 public:
  StartedRun();
  ~StartedRun();
  StartedRun(const StartedRun&) = delete;
  StartedRun& operator=(const StartedRun&) = delete;

  // Reads the output until it holds `text`; false when the run's output ends
  // or `timeout` passes first.
  bool wait_for_output(std::string_view text, std::chrono::milliseconds timeout);
  // Gives the run its keys, ends its input and waits for it to end.
  RunResult finish(std::string_view keys);

 private:
  pid_t pid_ = -1;
  int keys_fd_ = -1;
  int out_fd_ = -1;
  std::string err_file_;
  std::string out_;
};

std::string read_file(const std::string& name);
// Copies the demo folder's input files (data.txt and the PubMed tables) into
// the current folder.
void copy_demo_inputs();
// The header length that a table file's header gives (bytes 8 and 9).
int header_length(std::string_view table);
// Every entry of the current folder, name to bytes (empty for a folder).
std::map<std::string, std::string> folder_files();
// The same names, and every file's bytes alike; a difference names the file.
void expect_same_files(const std::map<std::string, std::string>& expected,
                       const std::map<std::string, std::string>& actual);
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
