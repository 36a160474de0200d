/*
 * Starts the system's python through the shell to test that a module imports, to run a check
 * script with its output caught in a temporary file, and to run the sample data's table tool. Each
 * result comes from the shell's status, where 0 means success.
 */
#include "support/python.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "support/program.h"

namespace tesmur::test {

bool python_has(const std::string& module) {
  const std::string command = std::string(kPython) + " -c 'import " + module + "' >/dev/null 2>&1";
  // The file check comes first, so no shell is started when the interpreter is absent.
  return std::filesystem::exists(kPython) && std::system(command.c_str()) == 0;
}

bool run_python_script(const std::string& script, const std::string& args, std::string* report) {
  // Outside the working folder, which the script may be checking.
  const std::string out =
      (std::filesystem::temp_directory_path() / ("tesmur-script-" + std::to_string(getpid()) + ".out")).string();
  const std::string command = std::string(kPython) + " '" + script + "' " + args + " >'" + out + "' 2>&1";
  const int status = std::system(command.c_str());
  *report = read_file(out);
  std::filesystem::remove(out);
  return status == 0;
}

int make_pubmed_tables(const std::string& data, const std::string& medline) {
  // For data "/d/sample" the tool is "/d/tools/mkpubmed.py".
  const std::string tool = std::filesystem::path(data).parent_path().string() + "/tools/mkpubmed.py";
  return std::system((std::string(kPython) + " '" + tool + "' '" + medline + "' --out . >/dev/null 2>&1").c_str());
}

}  // namespace tesmur::test
