// The system's python, which runs the independent readers and writers the
// tests check against: the tests skip where it or a module is missing.
#pragma once

#include <string>

namespace tesmur::test {

inline constexpr char kPython[] = "/usr/bin/python3";

// Whether the system's python is there and imports `module`.
bool python_has(const std::string& module);

// Runs a python script file; `args` go to the shell as written. Its standard
// output and error land in `*report`; true when it exits 0.
bool run_python_script(const std::string& script, const std::string& args, std::string* report);

// Writes ti.dbf and mh.dbf of a MEDLINE file of the sample data folder
// `data` into the current folder with the sample data's own tool; the exit
// status of the tool.
int make_pubmed_tables(const std::string& data, const std::string& medline);

}  // namespace tesmur::test
