/*
 * Runs the tesmur binary for end-to-end tests, and gives the helpers that read and write the
 * working folder's files and tables. run_tesmur runs it once through the shell, with keys from a
 * temporary file and output and errors caught in temporary files outside the working folder.
 * StartedRun spawns it with a key pipe and an output pipe so a test can watch the output while it
 * runs. Its finish then sends the rest of the keys, closes the key pipe, drains the output and
 * reaps the process. folder_files, expect_same_files and header_length let tests compare whole
 * folders and table headers byte for byte.
 */
#include "support/program.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/alert.h"

namespace tesmur::test {
namespace {

std::string temp_name(const char* what) {
  std::string name = (std::filesystem::temp_directory_path() / "tesmur-run-XXXXXX").string();
  // mkstemp creates the file under a unique name. The descriptor is closed but the file stays for
  // the caller, who removes it.
  int fd = mkstemp(name.data());
  if (fd < 0) throw std::runtime_error(std::string("cannot make a temporary file for ") + what);
  ::close(fd);
  return name;
}

// A missing file gives an empty string.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// Reads what the pipe holds into `text`, waiting until `deadline` for it;
// false at the end of the output or at the deadline.
bool read_more(int fd, std::string& text, std::chrono::steady_clock::time_point deadline) {
  // Returns true after any single chunk, so callers loop. Interrupted calls retry against the same
  // deadline, and a poll timeout gives false.
  for (;;) {
    using std::chrono::milliseconds;
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd ready{fd, POLLIN, 0};
    const int count = ::poll(&ready, 1, static_cast<int>(left.count()));
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    char buffer[4096];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    text.append(buffer, static_cast<size_t>(got));
    return true;
  }
}

}  // namespace

StartedRun::StartedRun() : err_file_(temp_name("errors")) {
  int keys[2];
  int out[2];
  // O_CLOEXEC keeps the parent's pipe ends out of the child. adddup2 places the child's ends on
  // stdin and stdout, where the flag no longer holds.
  if (::pipe2(keys, O_CLOEXEC) != 0) throw std::runtime_error("cannot make the key pipe of a started run");
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ::close(keys[0]);
    ::close(keys[1]);
    throw std::runtime_error("cannot make the output pipe of a started run");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, keys[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  // The error file already exists from mkstemp, so no O_CREAT is needed.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_file_.c_str(), O_WRONLY | O_TRUNC, 0);
  char* argv[] = {const_cast<char*>(TESMUR_BINARY), nullptr};
  const int failed = posix_spawn(&pid_, TESMUR_BINARY, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(keys[0]);
  ::close(out[1]);
  keys_fd_ = keys[1];
  out_fd_ = out[0];
  if (failed != 0) {
    pid_ = -1;
    ::close(keys_fd_);
    ::close(out_fd_);
    std::filesystem::remove(err_file_);
    throw std::runtime_error("cannot start " TESMUR_BINARY);
  }
}

StartedRun::~StartedRun() {
  if (keys_fd_ >= 0) ::close(keys_fd_);
  if (out_fd_ >= 0) ::close(out_fd_);
  // A run not finished is killed and reaped, so no child outlives the test.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  std::error_code ignored;
  std::filesystem::remove(err_file_, ignored);
}

bool StartedRun::wait_for_output(std::string_view text, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (out_.find(text) == std::string::npos) {
    if (!read_more(out_fd_, out_, deadline)) return false;
  }
  return true;
}

RunResult StartedRun::finish(std::string_view keys) {
  // A run that has already ended loses its keys; the test must not die of
  // the broken pipe.
  void (*old_handler)(int) = std::signal(SIGPIPE, SIG_IGN);
  while (!keys.empty()) {
    const ssize_t put = ::write(keys_fd_, keys.data(), keys.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    keys.remove_prefix(static_cast<size_t>(put));
  }
  std::signal(SIGPIPE, old_handler);
  ::close(keys_fd_);
  keys_fd_ = -1;

  // The run ends well within this; one that does not is killed and reported
  // with exit code -1.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  while (read_more(out_fd_, out_, deadline)) {
  }
  RunResult result;
  // Reading stopped at the deadline, not at end of output, so the run is killed. WIFEXITED is then
  // false and the exit code is -1.
  if (std::chrono::steady_clock::now() >= deadline) ::kill(pid_, SIGKILL);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = out_;
  result.err = slurp(err_file_);
  return result;
}

RunResult run_tesmur(std::string_view keys) {
  // The key, output and error files live outside the working folder, whose
  // every file a test may compare.
  std::string keys_file = temp_name("keys");
  std::string out_file = temp_name("output");
  std::string err_file = temp_name("errors");
  write_file(keys_file, keys);
  // The paths are quoted in single quotes for the shell. The status from system is decoded with
  // the same wait macros.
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

void copy_demo_inputs() {
  for (const char* name : {"data.txt", "ti.dbf", "ti.dbt", "mh.dbf"})
    std::filesystem::copy_file(std::string(TESMUR_SOURCE_DIR "/demo/") + name, name);
}

int header_length(std::string_view table) {
  // Header length is bytes 8 and 9, little-endian. Bytes 0x61 and 0x01 give 0x0161, which is 353.
  // At least ten bytes are needed.
  return static_cast<unsigned char>(table[8]) | static_cast<unsigned char>(table[9]) << 8;
}

void expect_same_files(const std::map<std::string, std::string>& expected,
                       const std::map<std::string, std::string>& actual) {
  auto names = [](const std::map<std::string, std::string>& files) {
    std::string all;
    for (const auto& entry : files) all += entry.first + " ";
    return all;
  };
  // File names are compared first, joined into one text, so a missing or extra file stops the
  // check before any contents.
  ASSERT_EQ(names(actual), names(expected));
  for (const auto& [name, bytes] : expected) EXPECT_TRUE(actual.at(name) == bytes) << name << " differs";
}

std::map<std::string, std::string> folder_files() {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    // A link is recorded by its target, a directory or other non-regular entry as empty, so they
    // compare without being read.
    if (entry.is_symlink()) {
      files[name] = "link to " + std::filesystem::read_symlink(entry.path()).string();
    } else {
      files[name] = entry.is_regular_file() ? slurp(name) : std::string();
    }
  }
  return files;
}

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
    // A first cell of "*DELETED*" marks the row deleted. The remaining cells fill the fields from
    // index 0.
    bool deleted = !row.empty() && row[0] == "*DELETED*";
    if (deleted) first = 1;
    area.append_blank();
    for (size_t i = first; i < row.size(); ++i) area.put(static_cast<int>(i - first), row[i]);
    if (deleted) area.delete_record();
  }
  // The table is written out when the engine closes it.
  db.close_all();
}

std::vector<std::vector<std::string>> read_table(const std::string& name) {
  CountingAlert alert;
  alert.abort = true;
  Engine db(alert);
  WorkArea& area = db.select(1);
  area.open(name);
  std::vector<std::vector<std::string>> rows;
  // A table that does not open yields no rows.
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
  // Gives an empty string when the shared data folder is absent.
  return std::filesystem::is_directory(dir) ? dir.lexically_normal().string() : std::string();
}

}  // namespace tesmur::test
