// Benchmark of a whole network run on generated inputs of realistic shape:
// ti.dbf with 100,000 articles, mh.dbf with 1.2 million rows over 25,000
// distinct terms, core.dbf with one record per article and cr.dbf with 40
// cited references per record (4 million) over 20,000 journals, so that the
// pair walks meet about 48 million triples (all times the scale).
// The steps run in a child process, so that its time and peak memory are the
// run's own and not the input generation's. The run's bytes are then written
// once more with a plain buffered write, for the floor that the disk sets.
//
// Usage: network_bench [scale] [folder]   (defaults: 1, a new temporary folder)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "import/generate.h"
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

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::set<std::string> kInputs = {"ti.dbf", "mh.dbf", "core.dbf", "cr.dbf"};

std::string term_name(uint64_t n) {
  static const char* kHeads[] = {"Neoplasms", "Humans", "Mice", "Colorectal Neoplasms", "Gut Microbiome",
                                 "Alzheimer's Disease", "Brain", "Liver"};
  static const char* kQualifiers[] = {"", "/*metabolism", "/genetics", "/*drug therapy", "/pathology"};
  return std::string(n % 7 == 0 ? "*" : "") + kHeads[n % 8] + " " + std::to_string(n / 40) + kQualifiers[n % 5];
}

std::string journal_name(uint64_t n) {
  static const char* kWords[] = {"J ", "ANN ", "ACTA ", "INT J ", "EUR J ", "AM J "};
  static const char* kFields[] = {"BIOL CHEM", "GASTROENTEROL", "MICROBIOL", "ONCOL", "NEUROSCI", "MED"};
  return std::string(kWords[n % 6]) + kFields[(n / 6) % 6] + " " + std::to_string(n / 36);
}

void make_inputs(int64_t articles, int64_t rows, int64_t terms, int64_t references, int64_t journals) {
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

  // One record per article, in another order than the articles.
  std::vector<int64_t> order(static_cast<size_t>(articles));
  for (int64_t k = 0; k < articles; ++k) order[static_cast<size_t>(k)] = k + 1;
  std::shuffle(order.begin(), order.end(), random);
  area.open("core.dbf");
  int nr = area.field_index("nr"), pmid = area.field_index("pmid"), cr = area.field_index("cr"),
      tc = area.field_index("tc");
  for (int64_t i = 1; i <= articles; ++i) {
    area.append_blank();
    area.put(nr, "n" + std::to_string(i));
    area.put(pmid, std::to_string(10000000 + order[static_cast<size_t>(i - 1)] * 7));
    area.put(cr, "Record" + std::to_string(i) + " B, 2010, J OTHER, V2, P3");
    area.put_number(tc, static_cast<double>(random() % 300));
  }

  // Cited references: a core of classics that many records cite, and a long
  // tail; each reference belongs to one journal.
  area.open("cr.dbf");
  nr = area.field_index("nr");
  cr = area.field_index("cr");
  const int journal = area.field_index("journalcr");
  const uint64_t pool = static_cast<uint64_t>(references) / 2, classics = std::max<uint64_t>(1, pool / 100);
  for (int64_t r = 0; r < references; ++r) {
    const uint64_t id = random() % 3 == 0 ? random() % classics : random() % pool;
    // Journals as skewed as in a real export: a few carry most references.
    std::mt19937_64 of_reference(id);
    const double u = std::uniform_real_distribution<double>(0, 1)(of_reference);
    const uint64_t j = static_cast<uint64_t>(std::pow(static_cast<double>(journals), u)) - 1;
    const std::string name = journal_name(j);
    area.append_blank();
    area.put(nr, "n" + std::to_string(r * articles / references + 1));
    area.put(cr, "AUTHOR" + std::to_string(id) + " A, " + std::to_string(1980 + id % 40) + ", " + name + ", V" +
                     std::to_string(id % 300) + ", P" + std::to_string(id % 997));
    area.put(journal, name);
  }
  rt.clear_all();
}

struct Laps {
  Clock::time_point lap = Clock::now();
  void report(const char* step) {
    auto now = Clock::now();
    std::fprintf(stderr, "  %-26s %6.2f s\n", step, std::chrono::duration<double>(now - lap).count());
    lap = now;
  }
};

void run_steps() {
  namespace net = tesmur::network;
  tesmur::StringKeys keys("");
  tesmur::Console console(keys, nullptr);
  tesmur::CountingAlert alert;
  tesmur::Runtime rt(console, alert);
  rt.out.set_echo(false);  // the screen is not what is measured
  Laps laps;
  net::write_wos_query(rt);
  laps.report("string.wos");
  int64_t terms = net::build_term_table(rt);
  laps.report("term table");
  net::write_article_network(rt, terms);
  laps.report("mtrx.net");
  net::write_pubmed_query(rt);
  laps.report("string.pubmed");
  net::sum_times_cited(rt);
  rt.clear_all();
  laps.report("times-cited sums");
  {
    net::start_reference_network(rt);
    const net::CitationJoins joins = net::read_citation_joins(rt);
    laps.report("joins read");
    std::future<net::PairCounts> journal_pairs =
        std::async(std::launch::async, net::count_journal_pairs, std::cref(joins));
    net::write_reference_network(rt, joins);
    laps.report("cr_mh.net");
    const net::JournalTermVertices vertices = net::write_journal_network(rt, joins, journal_pairs.get());
    laps.report("jcr_mh.net");
    net::write_three_mode_network(rt, joins, vertices);
    laps.report("jcr_mh_a.net");
  }
  rt.clear_all();
  net::compute_citations_per_occurrence(rt);
  laps.report("citations per occurrence");
  net::write_occurrence_matrix(rt);
  rt.clear_all();
  laps.report("mtrx.txt, mtrx.sps");
  std::exit(alert.count == 0 ? 0 : 3);
}

// Writes `bytes` bytes to a file with a plain buffered write and removes it.
double plain_write_seconds(uintmax_t bytes) {
  std::vector<char> block(1 << 20, '1');
  auto start = Clock::now();
  FILE* file = std::fopen("plain-write.bin", "wb");
  for (uintmax_t left = bytes; left > 0;) {
    const size_t n = static_cast<size_t>(std::min<uintmax_t>(left, block.size()));
    std::fwrite(block.data(), 1, n, file);
    left -= n;
  }
  std::fclose(file);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  fs::remove("plain-write.bin");
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const double scale = argc > 1 ? std::atof(argv[1]) : 1;
  fs::path folder = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / ("tesmur-netbench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  fs::current_path(folder);

  auto scaled = [scale](double n) { return std::max<int64_t>(1, static_cast<int64_t>(n * scale)); };
  const int64_t articles = scaled(100000), rows = scaled(1200000), terms = scaled(25000),
                references = scaled(4000000), journals = scaled(20000);
  auto start = Clock::now();
  make_inputs(articles, rows, terms, references, journals);
  double make_seconds = std::chrono::duration<double>(Clock::now() - start).count();

  start = Clock::now();
  pid_t child = fork();
  if (child == 0) run_steps();
  int status = 0;
  struct rusage usage {};
  wait4(child, &status, 0, &usage);
  double run_seconds = std::chrono::duration<double>(Clock::now() - start).count();

  uintmax_t written = 0;
  for (const auto& entry : fs::directory_iterator("."))
    if (entry.is_regular_file() && kInputs.count(entry.path().filename().string()) == 0) written += entry.file_size();
  double plain = plain_write_seconds(written);

  std::printf("articles %lld, term rows %lld, distinct terms up to %lld, records %lld, cited references %lld, "
              "journals up to %lld\n",
              static_cast<long long>(articles), static_cast<long long>(rows), static_cast<long long>(terms),
              static_cast<long long>(articles), static_cast<long long>(references), static_cast<long long>(journals));
  std::printf("inputs generated in %.2f s\n", make_seconds);
  std::printf("whole run: %.2f s, peak memory %.0f MB, exit %d\n", run_seconds, usage.ru_maxrss / 1024.0,
              WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  std::printf("files left by the run: %.0f MB; the same bytes by a plain buffered write: %.2f s (run / plain %.1f)\n",
              static_cast<double>(written) / 1e6, plain, plain > 0 ? run_seconds / plain : 0.0);

  fs::current_path(folder.parent_path());
  if (argc <= 2) fs::remove_all(folder);
  return 0;
}
