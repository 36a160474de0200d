// Benchmark of the whole import on generated exports of realistic shape
// (see support/wos_export.h), at 10,000 and 100,000 records by default,
// and of one whole run (the import, then every network step in the order
// the program runs them) at 100,000 records. The steps run in a child
// process, so that its peak memory is the run's own. Each step is compared
// with a plain buffered write of as many bytes as it leaves in its files.
//
// Usage: import_bench [records ...] [--runs n] [--whole records] [--keep]
//   --runs n runs the import n times (3 by default) and shows each step's
//   best; --whole sets the records of the whole run (0: none); --keep
//   leaves the working folders (tesmur-importbench-*) in the temporary
//   folder.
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
#include <future>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "import/generate.h"
#include "import/passes.h"
#include "network/article_network.h"
#include "network/citation_joins.h"
#include "network/journal_network.h"
#include "network/occurrence_matrix.h"
#include "network/query_strings.h"
#include "network/reference_network.h"
#include "network/term_table.h"
#include "network/three_mode_network.h"
#include "network/times_cited.h"
#include "platform/alert.h"
#include "platform/console.h"
#include "platform/runtime.h"
#include "support/wos_export.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

struct Pass {
  const char* name;
  std::vector<const char*> files;  // what it leaves; {"*"}: every file it changes
  std::function<void(tesmur::Runtime&)> run;
  // Closes every table after it: the import's passes each open their own;
  // the network steps close them only where the program does.
  bool clear = true;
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
      {"keyword split", {"de.dbf", "id.dbf", "wc.dbf"}, tesmur::import::keyword_split_pass},
      // Rewrites the cr field of core.dbf in place.
      {"own reference", {"core.dbf"}, tesmur::import::own_reference_string},
      {"abstracts", {"abstract.txt"}, tesmur::import::export_abstracts},
      {"categories", {"wc10.dbf", "wc10.vec", "batch.txt"}, tesmur::import::category_step},
  };
  return kPasses;
}

// The steps after the import, as the program runs them; they read ti.dbf
// and mh.dbf besides the import's tables.
const std::vector<Pass>& network_steps() {
  namespace net = tesmur::network;
  static std::optional<net::CitationJoins> joins;
  static std::future<net::PairCounts> journal_pairs;
  static std::optional<net::JournalTermVertices> vertices;
  static int64_t terms = 0;
  static const std::vector<Pass> kSteps = {
      {"string.wos", {"*"}, net::write_wos_query, false},
      {"term table", {"*"}, [](tesmur::Runtime& rt) { terms = net::build_term_table(rt); }, false},
      {"mtrx.net", {"*"}, [](tesmur::Runtime& rt) { net::write_article_network(rt, terms); }, false},
      {"string.pubmed", {"*"}, net::write_pubmed_query, false},
      {"times cited", {"*"}, net::sum_times_cited},
      {"joins", {"*"}, [](tesmur::Runtime& rt) {
         net::start_reference_network(rt);  // as the run does: the pair table first
         joins.emplace(net::read_citation_joins(rt));
         journal_pairs = std::async(std::launch::async, net::count_journal_pairs, std::cref(*joins));
       }, false},
      {"cr_mh.net", {"*"}, [](tesmur::Runtime& rt) { net::write_reference_network(rt, *joins); }, false},
      {"jcr_mh.net", {"*"}, [](tesmur::Runtime& rt) {
         vertices.emplace(net::write_journal_network(rt, *joins, journal_pairs.get()));
       }, false},
      {"jcr_mh_a.net", {"*"}, [](tesmur::Runtime& rt) {
         net::write_three_mode_network(rt, *joins, *vertices);
         vertices.reset();
         joins.reset();
       }},
      {"citations/occ", {"*"}, net::compute_citations_per_occurrence, false},
      {"mtrx.txt", {"*"}, net::write_occurrence_matrix},
      {"renumber", {"*"}, net::renumber_terms},
  };
  return kSteps;
}

// What a run reads rather than writes.
const std::set<std::string> kInputs = {"data.txt", "ti.dbf", "mh.dbf"};

// Bytes of the files in the folder changed since `since` (not the inputs).
uint64_t bytes_changed_since(fs::file_time_type since) {
  uint64_t bytes = 0;
  for (const auto& entry : fs::directory_iterator(".")) {
    std::error_code error;
    if (!entry.is_regular_file(error) || kInputs.count(entry.path().filename().string()) != 0) continue;
    if (entry.last_write_time(error) >= since && !error) bytes += entry.file_size(error);
  }
  return bytes;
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

// The steps of one run: the import, or the import and the network steps.
std::vector<const Pass*> steps_of(bool whole) {
  std::vector<const Pass*> steps;
  for (const Pass& pass : passes()) steps.push_back(&pass);
  if (whole)
    for (const Pass& step : network_steps()) steps.push_back(&step);
  return steps;
}

// Runs the steps in this (child) process and sends the results down `fd`.
[[noreturn]] void run_passes(int fd, bool whole) {
  prctl(PR_SET_NAME, "import-passes");  // so that a profile can single it out
  tesmur::StringKeys keys("");
  tesmur::Console console(keys, nullptr);
  tesmur::CountingAlert alert;
  tesmur::Runtime rt(console, alert);
  std::vector<PassResult> results;
  rt.out.set_echo(false);  // the screen is not what is measured
  for (const Pass* step : steps_of(whole)) {
    const Pass& pass = *step;
    PassResult r;
    // File times move in coarse ticks: a file changed early in the step may
    // carry a time a little before its start.
    const auto since = fs::file_time_type::clock::now() - std::chrono::milliseconds(20);
    const uint64_t before = bytes_handed_to_write();
    const Times times_before = times_now();
    const auto start = Clock::now();
    pass.run(rt);
    if (pass.clear) rt.clear_all();  // the table files are complete on disk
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
    if (pass.files.size() == 1 && std::strcmp(pass.files[0], "*") == 0) r.left = bytes_changed_since(since);
    results.push_back(r);
  }
  const int alerts = alert.count;
  if (alerts > 0) std::fprintf(stderr, "last alert: %s (%s)\n", alert.last.text.c_str(), alert.last.where.c_str());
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
  std::vector<fs::path> left;
  for (const auto& entry : fs::directory_iterator("."))
    if (kInputs.count(entry.path().filename().string()) == 0) left.push_back(entry.path());
  for (const fs::path& file : left) {
    std::error_code error;
    fs::remove(file, error);
  }
  ::sync();
}

// One run of the passes in a child process, on the data.txt of the folder.
RunResult run_once(bool whole) {
  settle();
  RunResult run;
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return run;
  const auto start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    run_passes(pipe_fds[1], whole);
  }
  ::close(pipe_fds[1]);
  run.passes.resize(steps_of(whole).size());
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

// ti.dbf and mh.dbf for the whole run: an article for each record of the
// export (its PMID), with a dozen MeSH terms, skewed as in PubMed.
void write_pubmed_tables(int64_t records) {
  tesmur::StringKeys keys("");
  tesmur::Console console(keys, nullptr);
  tesmur::CountingAlert alert;
  tesmur::Runtime rt(console, alert);
  tesmur::WorkArea& area = rt.db.select(1);
  area.create("ti.dbf", {{"NR", 'C', 8, 0}, {"PMID", 'C', 10, 0}, {"CR", 'C', 150, 0}, {"TC", 'N', 6, 0}});
  for (int64_t k = 1; k <= records; ++k) {
    area.append_blank();
    area.put(0, "a" + std::to_string(k));
    area.put(1, std::to_string(20000000 + k));  // as the generator writes PM
    area.put(2, "Author" + std::to_string(k) + " A, 2001, J EXAMPLE, V1, P" + std::to_string(k));
    area.put_number(3, 0);
  }
  static const char* kHeads[] = {"Neoplasms", "Humans", "Mice", "Colorectal Neoplasms", "Gut Microbiome",
                                 "Alzheimer Disease", "Brain", "Liver"};
  area.create("mh.dbf", {{"NR", 'C', 8, 0}, {"MH", 'C', 120, 0}});
  uint64_t state = 7;
  for (int64_t k = 1; k <= records; ++k) {
    for (int t = 0; t < 12; ++t) {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      const uint64_t pick = (state >> 33) % 4 == 0 ? (state >> 20) % 200 : (state >> 20) % 25000;
      area.append_blank();
      area.put(0, "a" + std::to_string(k));
      area.put(1, std::string(pick % 7 == 0 ? "*" : "") + kHeads[pick % 8] + " " + std::to_string(pick / 8));
    }
  }
  rt.clear_all();
}

void bench(int64_t records, int runs, bool keep, bool whole) {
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
  if (whole) {
    write_pubmed_tables(records);
    runs = 1;
  }
  std::printf("\n%s, %lld records: export of %.1f MB, %llu lines (generated in %.2f s); best of %d runs\n",
              whole ? "Whole run" : "Import", static_cast<long long>(records), stats.bytes / 1e6,
              static_cast<unsigned long long>(stats.lines), make_seconds, runs);

  // Per pass the best of the runs.
  RunResult best;
  for (int i = 0; i < runs; ++i) {
    RunResult run = run_once(whole);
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
    const std::vector<const Pass*> steps = steps_of(whole);
    for (size_t i = 0; i < best.passes.size(); ++i) {
      const PassResult& r = best.passes[i];
      if (i == passes().size()) {
        const double plain = plain_write_seconds(total_left);
        std::printf("  %-14s %8.2f %8s %8s %10.1f %10.1f %8.2f %6.2f\n", "import", total, "", "", total_left / 1e6,
                    total_written / 1e6, plain, plain > 0 ? total / plain : 0.0);
      }
      const double plain = plain_write_seconds(r.left);
      std::printf("  %-14s %8.2f %8.2f %8.2f %10.1f %10.1f %8.2f %6.2f\n", steps[i]->name, r.seconds, r.user,
                  r.system, r.left / 1e6, r.written / 1e6, plain, plain > 0 ? r.seconds / plain : 0.0);
      total += r.seconds;
      total_left += r.left;
      total_written += r.written;
    }
    // A whole run rewrites some files step after step: its bytes are those
    // of the files it leaves.
    if (whole) total_left = bytes_changed_since(fs::file_time_type::min());
    const double total_plain = plain_write_seconds(total_left);
    std::printf("  %-14s %8.2f %8s %8s %10.1f %10.1f %8.2f %6.2f\n", whole ? "whole run" : "import", total, "", "", total_left / 1e6,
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
  int64_t whole = 100000;
  const char* const usage = "usage: import_bench [records ...] [--runs n] [--whole records] [--keep]\n";
  for (int i = 1; i < argc; ++i) {
    char* end = nullptr;
    if (std::strcmp(argv[i], "--keep") == 0) {
      keep = true;
    } else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--whole") == 0 && i + 1 < argc) {
      whole = std::max(0LL, std::atoll(argv[++i]));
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
  for (int64_t records : sizes) bench(records, runs, keep, false);
  if (whole > 0) bench(whole, runs, keep, true);
  return 0;
}
