/*
 * Runs one whole session: prints the explanation, asks whether the .dbf tables already exist and
 * imports them on the answer N, then calls the output steps in a fixed order, calling clear_all
 * between groups of steps. A missing core.dbf ends the run right after the WoS query is written.
 * The second module reads the citation joins once and shares them read-only among the reference,
 * journal and three-mode networks, counting journal pairs on another thread while the reference
 * network is written.
 */
#include "run/tesmur.h"

#include <functional>
#include <future>
#include <string>

#include "import/yoq.h"
#include "network/article_network.h"
#include "network/citation_joins.h"
#include "network/journal_network.h"
#include "network/occurrence_matrix.h"
#include "network/pubmed_requirements.h"
#include "network/query_strings.h"
#include "network/reference_network.h"
#include "network/term_table.h"
#include "network/three_mode_network.h"
#include "network/times_cited.h"
#include "platform/files.h"
#include "platform/runtime.h"
#include "platform/text.h"

namespace tesmur::run {
namespace {

void explain(Runtime& rt) {
  // Row 6 is built at run time so the printed address always matches kPubmedInstructions.
  const std::string lines[] = {
      "",
      "The program tesmur.exe writes a reference network of MeSH ",
      "terms in the Pajek format combining WoS and Pubmed data. ",
      "",
      "The pubmed data is harvested and processed following the ",
      std::string("instruction at ") + kPubmedInstructions + " . ",
      "",
      "The WoS data has to be saved in the \"Plain Text\" format.",
      "This input file is to be (re)named \"data.txt\". The files",
      "ti.dbf, ti.dbt, and mh.dbf are needed in the same folder. ",
      "",
      "The file mtrx.net contains the (asymmetrical) matrix. ",
      "The row variables are the referencing articles; the ",
      "column variables the MeSH terms. ",
      "",
  };
  for (const std::string& line : lines) rt.out.print(line);
}

// Without core.dbf the run stops after string.wos with advice to fetch the
// Web of Science records first.
bool have_wos_data(Runtime& rt) {
  if (files::exists("core.dbf")) return true;
  rt.console.clear();
  rt.console.say(15, 3, "Use first 'string.wos' to generate the file with ");
  rt.console.say(16, 3, "citation information in the Web of Science       ");
  rt.console.wait();
  rt.clear_all();
  return false;
}

// The second module: the co-occurrence and three-mode networks, with the
// console echo off.
void tesmur2(Runtime& rt) {
  rt.console.clear();
  rt.console.say(10, 3, " Please, wait. ");
  rt.out.set_echo(false);
  {
    // The three networks walk the same joins of ti.dbf, core.dbf, cr.dbf and
    // mh.dbf, none of which changes on the way; they are read once.
    network::start_reference_network(rt);
    const network::CitationJoins joins = network::read_citation_joins(rt);
    // The pair count reads joins at the same time as write_reference_network does; this works only
    // because neither changes it, and joins outlives the future since get() is called inside the
    // same block.
    std::future<network::PairCounts> journal_pairs =
        std::async(std::launch::async, network::count_journal_pairs, std::cref(joins));
    network::write_reference_network(rt, joins);
    // get() waits for the pair count and rethrows any exception from that thread here, where
    // run_session catches it.
    const network::JournalTermVertices vertices = network::write_journal_network(rt, joins, journal_pairs.get());
    network::write_three_mode_network(rt, joins, vertices);
  }
  rt.out.set_echo(true);
  rt.clear_all();
}

}  // namespace

void tesmur(Runtime& rt) {
  rt.console.clear();
  explain(rt);
  rt.console.say(17, 3, "Do you have the data already organized ");
  char answer = rt.console.question(18, 3, "in .dbf files (by YOQ.exe)?      (Y/N) ", 'Y');
  // Only N or n starts the import; any other key, or the default Y, goes straight on to the query.
  if (text::upper(std::string(1, answer)) == "N") import::yoq(rt);

  network::write_wos_query(rt);
  if (!have_wos_data(rt)) return;
  network::check_pubmed_tables(rt);
  // The term count built here is the size that write_article_network works with.
  int64_t terms = network::build_term_table(rt);
  network::write_article_network(rt, terms);
  network::write_pubmed_query(rt);
  network::sum_times_cited(rt);
  rt.clear_all();  // also detaches string.pubmed
  tesmur2(rt);
  rt.clear_all();
  network::compute_citations_per_occurrence(rt);
  network::write_occurrence_matrix(rt);

  rt.clear_all();
  network::renumber_terms(rt);
  rt.clear_all();
}

}  // namespace tesmur::run
