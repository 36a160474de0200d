// Benchmark of a run up to string.pubmed on generated inputs of realistic
// shape: ti.dbf with 100,000 articles, mh.dbf with 1.2 million rows over
// 25,000 distinct terms, core.dbf with 100,000 records (times the scale).
// The steps run in a child process, so that its time and peak memory are the
// run's own and not the input generation's.
//
// Usage: network_bench [scale] [folder]   (defaults: 1, a new temporary folder)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "import/generate.h"
#include "network/article_network.h"
#include "network/query_strings.h"
#include "network/term_table.h"
#include "platform/alert.h"
#include "platform/console.h"
#include "platform/runtime.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string term_name(uint64_t n) {
  static const char* kHeads[] = {"Neoplasms", "Humans", "Mice", "Colorectal Neoplasms", "Gut Microbiome",
                                 "Alzheimer's Disease", "Brain", "Liver"};
  static const char* kQualifiers[] = {"", "/*metabolism", "/genetics", "/*drug therapy", "/pathology"};
  return std::string(n % 7 == 0 ? "*" : "") + kHeads[n % 8] + " " + std::to_string(n / 40) + kQualifiers[n % 5];
}

void make_inputs(int64_t articles, int64_t rows, int64_t terms, int64_t records) {
  tesmur::StringKeys keys("");
  tesmur::Console console(keys, nullptr);
  tesmur::CountingAlert alert;
  alert.abort = true;
  tesmur::Runtime rt(console, alert);
  tesmur::WorkArea& area = rt.db.select(1);
  std::mt19937_64 random(7);

  area.create("ti.dbf", {{"NR", 'C', 8, 0}, {"PMID", 'C', 10, 0}, {"CR", 'C', 150, 0}, {"TC", 'N', 6, 0}});
  for (int64_t k = 1; k <= articles; ++k) {
    area.append_blank();
    area.put(0, "a" + std::to_string(k));
    area.put(1, std::to_string(10000000 + k * 7));
    area.put(2, "Author" + std::to_string(k) + " A, 2001, J EXAMPLE, V1, P" + std::to_string(k));
    area.put_number(3, 0);
  }
  area.create("mh.dbf", {{"NR", 'C', 8, 0}, {"MH", 'C', 120, 0}});
  for (int64_t r = 0; r < rows; ++r) {
    area.append_blank();
    area.put(0, "a" + std::to_string(r * articles / rows + 1));
    // Skewed like MeSH: a few terms are everywhere, most are rare.
    uint64_t pick = random() % 4 == 0 ? random() % 200 : random() % static_cast<uint64_t>(terms);
    area.put(1, term_name(pick));
  }
  rt.clear_all();
  tesmur::import::generate(rt);
  area.open("core.dbf");
  int nr = area.field_index("nr"), pmid = area.field_index("pmid"), cr = area.field_index("cr"),
      tc = area.field_index("tc");
  for (int64_t i = 1; i <= records; ++i) {
    area.append_blank();
    area.put(nr, "n" + std::to_string(i));
    // Most records match an article; some carry a PMID that no article has.
    uint64_t article = random() % static_cast<uint64_t>(articles) + 1;
    area.put(pmid, std::to_string(i % 10 == 0 ? 5000000 + i : 10000000 + static_cast<int64_t>(article) * 7));
    area.put(cr, "Record" + std::to_string(i) + " B, 2010, J OTHER, V2, P3");
    area.put_number(tc, static_cast<double>(random() % 300));
  }
  rt.clear_all();
}

void run_steps() {
  tesmur::StringKeys keys("");
  tesmur::Console console(keys, nullptr);
  tesmur::CountingAlert alert;
  tesmur::Runtime rt(console, alert);
  auto lap = Clock::now();
  auto report = [&lap](const char* step) {
    auto now = Clock::now();
    std::fprintf(stderr, "  %-22s %.2f s\n", step, std::chrono::duration<double>(now - lap).count());
    lap = now;
  };
  tesmur::network::write_wos_query(rt);
  report("string.wos");
  int64_t terms = tesmur::network::build_term_table(rt);
  report("term table");
  tesmur::network::write_article_network(rt, terms);
  report("mtrx.net");
  tesmur::network::write_pubmed_query(rt);
  rt.clear_all();
  report("string.pubmed");
  std::exit(alert.count == 0 ? 0 : 3);
}

}  // namespace

int main(int argc, char** argv) {
  const int64_t scale = argc > 1 ? std::atoll(argv[1]) : 1;
  std::filesystem::path folder =
      argc > 2 ? std::filesystem::path(argv[2])
               : std::filesystem::temp_directory_path() / ("tesmur-netbench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::filesystem::current_path(folder);

  const int64_t articles = 100000 * scale, rows = 1200000 * scale, terms = 25000 * scale,
                records = 100000 * scale;
  auto start = Clock::now();
  make_inputs(articles, rows, terms, records);
  double make_seconds = std::chrono::duration<double>(Clock::now() - start).count();

  start = Clock::now();
  pid_t child = fork();
  if (child == 0) run_steps();
  int status = 0;
  struct rusage usage {};
  wait4(child, &status, 0, &usage);
  double run_seconds = std::chrono::duration<double>(Clock::now() - start).count();

  std::printf("articles %lld, term rows %lld, distinct terms up to %lld, core records %lld\n",
              static_cast<long long>(articles), static_cast<long long>(rows), static_cast<long long>(terms),
              static_cast<long long>(records));
  std::printf("inputs generated in %.2f s\n", make_seconds);
  std::printf("run up to string.pubmed: %.2f s, peak memory %.0f MB, exit %d\n", run_seconds,
              usage.ru_maxrss / 1024.0, WIFEXITED(status) ? WEXITSTATUS(status) : -1);

  std::filesystem::current_path(folder.parent_path());
  if (argc <= 2) std::filesystem::remove_all(folder);
  return 0;
}
