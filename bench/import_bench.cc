// Benchmark of the import's passes on generated exports of realistic shape
// (see support/wos_export.h), at 10,000 and 100,000 records by default.
// The passes run in a child process, so that its peak memory is the
// import's own. Each pass is compared with a plain buffered write of as
// many bytes as it leaves in its files.
//
// Usage: import_bench [records ...] [--runs n] [--keep]
//   --runs n runs the passes n times (3 by default) and shows each pass's
//   best; --keep leaves the working folders (tesmur-importbench-*) in the
//   temporary folder.
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "import/generate.h"
#include "import/passes.h"
#include "platform/alert.h"
#include "platform/console.h"
#include "platform/runtime.h"
#include "support/wos_export.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

struct Pass {
  const char* name;
  std::vector<const char*> files;  // what it leaves
  std::function<void(tesmur::Runtime&)> run;
};

const std::vector<Pass>& passes() {
  static const std::vector<Pass> kPasses = {
      {"pre-pass", {"data2.txt"}, tesmur::import::normalise_export},
      {"tables", {}, tesmur::import::generate},
      {"line table", {"data.dbf"}, tesmur::import::load_line_table},
      {"core fields", {"core.dbf", "core.dbt"}, tesmur::import::core_field_pass},
      // Rewrites the text fields of core.dbf in place; the memo file grows.
      {"texts, authors", {"au.dbf", "af.dbf", "em.dbf", "core.dbt"}, tesmur::import::text_author_pass},
      {"addresses", {"cs.dbf", "csau.dbf", "au8.idx", "au9.idx", "nr.idx"}, tesmur::import::address_pass},
      {"cited refs", {"cr.dbf"}, tesmur::import::cited_reference_pass},
  };
  return kPasses;
}

// Bytes this process has handed to write calls so far.
uint64_t bytes_handed_to_write() {
  std::ifstream io("/proc/self/io");
  std::string key;
  uint64_t value = 0;
  while (io >> key >> value) {
    if (key == "wchar:") return value;
  }
  return 0;
}

struct Times {
  double user, system;
};

Times times_now() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

struct PassResult {
  double seconds = 0;
  double user = 0, system = 0;  // processor time in the program and in the kernel
  uint64_t written = 0;  // bytes handed to write calls
  uint64_t left = 0;     // bytes of the files it leaves
};

// Runs the passes in this (child) process and sends the results down `fd`.
[[noreturn]] void run_passes(int fd) {
  prctl(PR_SET_NAME, "import-passes");  // so that a profile can single it out
  tesmur::StringKeys keys("");
  tesmur::Console console(keys, nullptr);
  tesmur::CountingAlert alert;
  tesmur::Runtime rt(console, alert);
  std::vector<PassResult> results;
  for (const Pass& pass : passes()) {
    PassResult r;
    const uint64_t before = bytes_handed_to_write();
    const Times times_before = times_now();
    const auto start = Clock::now();
    pass.run(rt);
    rt.clear_all();  // the table files are complete on disk
    r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const Times times_after = times_now();
    r.user = times_after.user - times_before.user;
    r.system = times_after.system - times_before.system;
    r.written = bytes_handed_to_write() - before;
    for (const char* file : pass.files) {
      std::error_code error;
      const auto size = fs::file_size(file, error);
      if (!error) r.left += size;
    }
    results.push_back(r);
  }
  const int alerts = alert.count;
  bool ok = ::write(fd, &alerts, sizeof alerts) == static_cast<ssize_t>(sizeof alerts);
  for (const PassResult& r : results)
    ok = ok && ::write(fd, &r, sizeof r) == static_cast<ssize_t>(sizeof r);
  std::_Exit(ok ? 0 : 3);
}

// The time a plain buffered write of `bytes` bytes to a new file takes, the
// best of three.
double plain_write_seconds(uint64_t bytes) {
  if (bytes == 0) return 0;
  const char* name = "plain-write.tmp";
  std::vector<char> block(64 * 1024, 'x');
  double best = 0;
  for (int round = 0; round < 3; ++round) {
    ::sync();
    const auto start = Clock::now();
    std::FILE* file = std::fopen(name, "wb");
    if (file == nullptr) return 0;
    std::setvbuf(file, nullptr, _IOFBF, 1 << 20);
    for (uint64_t done = 0; done < bytes;) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(block.size(), bytes - done));
      std::fwrite(block.data(), 1, n, file);
      done += n;
    }
    std::fclose(file);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    fs::remove(name);
    if (round == 0 || seconds < best) best = seconds;
  }
  return best;
}

struct RunResult {
  bool ok = false;
  int alerts = -1;
  double seconds = 0;
  double peak_mb = 0;
  std::vector<PassResult> passes;
};

// Removes what an earlier run left and writes back every changed page of
// the system, so that each run and each plain write starts from the same
// state: no large files to drop, no backlog of writes from before.
void settle() {
  for (const char* file : {"data2.txt", "data.dbf", "core.dbf", "core.dbt", "au.dbf", "af.dbf", "em.dbf", "cs.dbf",
                           "cr.dbf", "csau.dbf", "au8.idx", "au9.idx", "nr.idx"}) {
    std::error_code error;
    fs::remove(file, error);
  }
  ::sync();
}

// One run of the passes in a child process, on the data.txt of the folder.
RunResult run_once() {
  settle();
  RunResult run;
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return run;
  const auto start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    run_passes(pipe_fds[1]);
  }
  ::close(pipe_fds[1]);
  run.passes.resize(passes().size());
  bool got = ::read(pipe_fds[0], &run.alerts, sizeof run.alerts) == static_cast<ssize_t>(sizeof run.alerts);
  for (PassResult& r : run.passes) got = got && ::read(pipe_fds[0], &r, sizeof r) == static_cast<ssize_t>(sizeof r);
  ::close(pipe_fds[0]);
  int status = 0;
  struct rusage usage {};
  wait4(child, &status, 0, &usage);
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  run.peak_mb = usage.ru_maxrss / 1024.0;
  run.ok = got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

void bench(int64_t records, int runs, bool keep) {
  const fs::path folder = fs::temp_directory_path() /
                          ("tesmur-importbench-" + std::to_string(getpid()) + "-" + std::to_string(records));
  fs::create_directories(folder);
  const fs::path previous = fs::current_path();
  fs::current_path(folder);

  tesmur::bench::ExportStats stats;
  const auto start = Clock::now();
  if (!tesmur::bench::write_wos_export("data.txt", {records, 1, false}, &stats)) {
    std::fprintf(stderr, "cannot write the export in %s\n", folder.c_str());
    std::exit(1);
  }
  const double make_seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("\n%lld records: export of %.1f MB, %llu lines (generated in %.2f s); best of %d runs\n",
              static_cast<long long>(records), stats.bytes / 1e6, static_cast<unsigned long long>(stats.lines),
              make_seconds, runs);

  // Per pass the best of the runs.
  RunResult best;
  for (int i = 0; i < runs; ++i) {
    RunResult run = run_once();
    if (!run.ok) {
      std::printf("  the passes failed\n");
      best.ok = false;
      break;
    }
    if (!best.ok) {
      best = run;
      continue;
    }
    for (size_t p = 0; p < run.passes.size(); ++p)
      if (run.passes[p].seconds < best.passes[p].seconds) best.passes[p] = run.passes[p];
    best.seconds = std::min(best.seconds, run.seconds);
    best.peak_mb = std::max(best.peak_mb, run.peak_mb);
  }
  if (best.ok) {
    std::printf("  %-14s %8s %8s %8s %10s %10s %8s %6s\n", "pass", "time s", "user s", "sys s", "left MB",
                "written MB", "plain s", "ratio");
    double total = 0;
    uint64_t total_left = 0, total_written = 0;
    for (size_t i = 0; i < best.passes.size(); ++i) {
      const PassResult& r = best.passes[i];
      const double plain = plain_write_seconds(r.left);
      std::printf("  %-14s %8.2f %8.2f %8.2f %10.1f %10.1f %8.2f %6.2f\n", passes()[i].name, r.seconds, r.user,
                  r.system, r.left / 1e6, r.written / 1e6, plain, plain > 0 ? r.seconds / plain : 0.0);
      total += r.seconds;
      total_left += r.left;
      total_written += r.written;
    }
    const double total_plain = plain_write_seconds(total_left);
    std::printf("  %-14s %8.2f %8s %8s %10.1f %10.1f %8.2f %6.2f\n", "all", total, "", "", total_left / 1e6,
                total_written / 1e6, total_plain, total_plain > 0 ? total / total_plain : 0.0);
    std::printf("  peak memory %.1f MB, alerts %d\n", best.peak_mb, best.alerts);
  }
  std::fflush(stdout);
  fs::current_path(previous);
  if (!keep) fs::remove_all(folder);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int64_t> sizes;
  bool keep = false;
  int runs = 3;
  const char* const usage = "usage: import_bench [records ...] [--runs n] [--keep]\n";
  for (int i = 1; i < argc; ++i) {
    char* end = nullptr;
    if (std::strcmp(argv[i], "--keep") == 0) {
      keep = true;
    } else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(usage, stdout);
      return 0;
    } else if (const long long records = std::strtoll(argv[i], &end, 10); end != argv[i] && *end == 0 && records >= 0) {
      sizes.push_back(records);
    } else {
      std::fprintf(stderr, "import_bench: unknown argument %s\n%s", argv[i], usage);
      return 1;
    }
  }
  if (sizes.empty()) sizes = {10000, 100000};
  for (int64_t records : sizes) bench(records, runs, keep);
  return 0;
}
