#include "support/program.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/alert.h"

namespace tesmur::test {
namespace {

std::string temp_name(const char* what) {
  std::string name = (std::filesystem::temp_directory_path() / "tesmur-run-XXXXXX").string();
  int fd = mkstemp(name.data());
  if (fd < 0) throw std::runtime_error(std::string("cannot make a temporary file for ") + what);
  ::close(fd);
  return name;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

}  // namespace

RunResult run_tesmur(std::string_view keys) {
  // The key, output and error files live outside the working folder, whose
  // every file a test may compare.
  std::string keys_file = temp_name("keys");
  std::string out_file = temp_name("output");
  std::string err_file = temp_name("errors");
  write_file(keys_file, keys);
  std::string command = std::string("'") + TESMUR_BINARY + "' <'" + keys_file + "' >'" + out_file +
                        "' 2>'" + err_file + "'";
  int status = std::system(command.c_str());
  RunResult result;
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = slurp(out_file);
  result.err = slurp(err_file);
  std::filesystem::remove(keys_file);
  std::filesystem::remove(out_file);
  std::filesystem::remove(err_file);
  return result;
}

std::string read_file(const std::string& name) { return slurp(name); }

void write_file(const std::string& name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void write_table(const std::string& name, const std::vector<FieldDef>& fields,
                 const std::vector<std::vector<std::string>>& rows) {
  CountingAlert alert;
  alert.abort = true;  // a fixture that does not fit its fields is a broken test
  Engine db(alert);
  WorkArea& area = db.select(1);
  area.create(name, fields);
  for (const auto& row : rows) {
    size_t first = 0;
    bool deleted = !row.empty() && row[0] == "*DELETED*";
    if (deleted) first = 1;
    area.append_blank();
    for (size_t i = first; i < row.size(); ++i) area.put(static_cast<int>(i - first), row[i]);
    if (deleted) area.delete_record();
  }
  db.close_all();
}

std::vector<std::vector<std::string>> read_table(const std::string& name) {
  CountingAlert alert;
  alert.abort = true;
  Engine db(alert);
  WorkArea& area = db.select(1);
  area.open(name);
  std::vector<std::vector<std::string>> rows;
  if (!area.is_open()) return rows;
  for (area.go_top(); !area.eof(); area.skip()) {
    std::vector<std::string> row;
    for (size_t i = 0; i < area.fields().size(); ++i) row.emplace_back(area.get(static_cast<int>(i)));
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string sample_data_dir() {
  std::filesystem::path dir = std::filesystem::path(TESMUR_SOURCE_DIR) / ".." / "shared" / "data";
  return std::filesystem::is_directory(dir) ? dir.lexically_normal().string() : std::string();
}

}  // namespace tesmur::test
