#include "network/times_cited.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/fields.h"
#include "platform/runtime.h"
#include "platform/text.h"

namespace tesmur::network {
namespace {

constexpr int kTcWidth = 6;

struct Sums {
  std::vector<double> value;  // by record number of mh1
  std::vector<char> touched;
  std::vector<char> blank;    // left blank by a sum too wide for tc
};

// Stores every sum made so far into its record.
void store(WorkArea& mh1, int tc, const Sums& sums) {
  for (size_t r = 1; r < sums.value.size(); ++r) {
    if (!sums.touched[r] || sums.blank[r]) continue;
    mh1.go_to(static_cast<int64_t>(r));
    mh1.put_number(tc, sums.value[r]);
  }
}

// Adds the times cited to the term's sum as the record-wise replace would:
// a sum too wide for tc raises the alert at that addition and, after Ignore,
// leaves the field blank, which the next addition reads as 0. Every earlier
// addition stands in the table before the alert, so that an Abort leaves it
// as the replace one addition at a time would.
void add(WorkArea& mh1, int tc, Sums& sums, int64_t recno, double times_cited) {
  const size_t r = static_cast<size_t>(recno);
  const double sum = sums.value[r] + times_cited;
  sums.touched[r] = 1;
  if (text::format_number(sum, kTcWidth).size() <= kTcWidth) {
    sums.value[r] = sum;
    sums.blank[r] = 0;
    return;
  }
  store(mh1, tc, sums);
  mh1.go_to(recno);
  mh1.put_number(tc, sum);
  sums.value[r] = mh1.number(tc);
  sums.blank[r] = text::trim(mh1.get(tc)).empty();
}

}  // namespace

void sum_times_cited(Runtime& rt) {
  WorkArea& mh1 = rt.db.select(1);
  mh1.open("mh1.dbf");
  mh1.index_on({{"mh"}}, "mh.idx");
  const int tc = need_field(mh1, "tc");
  mh1.replace_all([tc](WorkArea& term) { term.put_number(tc, 0); });
  WorkArea& rows = rt.db.select(2);
  rows.open("mh.dbf");
  rows.index_on({{"nr"}}, "nr.idx");
  WorkArea& ti = rt.db.select(3);
  ti.open("ti.dbf");
  ti.index_on({{"pmid"}}, "pmid.idx");
  WorkArea& core = rt.db.select(4);
  core.open("core.dbf");
  if (tc < 0 || !rows.is_open() || !ti.is_open()) return;

  // The joins are read into memory once; each keeps the rule of the lookup
  // it stands for. A term finds the lowest-numbered record of mh1 with the
  // same full-width term.
  std::unordered_map<std::string, int64_t> term_record;
  mh1.clear_orders();
  const int mh1_term = need_field(mh1, "mh");
  for (mh1.go_top(); !mh1.eof(); mh1.skip()) term_record.emplace(std::string(mh1.get(mh1_term)), mh1.recno());

  // The rows of an article: those whose key, trailing blanks removed,
  // equals the article's key, in record order; each as its term's record of
  // mh1, or 0 when the term has none.
  std::unordered_map<std::string, std::vector<int64_t>> article_rows;
  rows.clear_orders();
  const int row_key = need_field(rows, "nr"), row_term = need_field(rows, "mh");
  for (rows.go_top(); !rows.eof() && row_key >= 0 && row_term >= 0; rows.skip()) {
    auto found = term_record.find(std::string(rows.get(row_term)));
    article_rows[std::string(text::trim_right(rows.get(row_key)))].push_back(
        found == term_record.end() ? 0 : found->second);
  }

  // The article of a PMID: the lowest-numbered with exactly that PMID. A
  // blank PMID finds none, and a PMID never finds a longer one that begins
  // with it.
  std::unordered_map<std::string, std::string> article_of_pmid;
  ti.clear_orders();
  const int ti_pmid = need_field(ti, "pmid"), ti_key = need_field(ti, "nr");
  for (ti.go_top(); !ti.eof() && ti_pmid >= 0 && ti_key >= 0; ti.skip()) {
    std::string_view pmid = text::trim_right(ti.get(ti_pmid));
    if (!pmid.empty()) article_of_pmid.emplace(std::string(pmid), std::string(text::trim_right(ti.get(ti_key))));
  }

  Sums sums;
  const size_t records = static_cast<size_t>(mh1.reccount()) + 1;
  sums.value.assign(records, 0);
  sums.touched.assign(records, 0);
  sums.blank.assign(records, 0);
  const int core_pmid = need_field(core, "pmid"), core_tc = need_field(core, "tc");
  for (core.go_top(); !core.eof() && core_pmid >= 0 && core_tc >= 0; core.skip()) {
    std::string_view pmid = text::trim_right(core.get(core_pmid));
    if (pmid.empty()) continue;
    auto article = article_of_pmid.find(std::string(pmid));
    if (article == article_of_pmid.end()) continue;
    auto found = article_rows.find(article->second);
    if (found == article_rows.end()) continue;
    const double times_cited = core.number(core_tc);
    for (int64_t recno : found->second)
      if (recno != 0) add(mh1, tc, sums, recno, times_cited);
  }
  store(mh1, tc, sums);
}

void compute_citations_per_occurrence(Runtime& rt) {
  WorkArea& mh1 = rt.db.select(1);
  mh1.open("mh1.dbf");
  const int tc = need_field(mh1, "tc"), freq = need_field(mh1, "freq"), c_p = need_field(mh1, "c_p");
  mh1.replace_all([tc, freq, c_p](WorkArea& term) {
    const double occurrences = term.number(freq);
    // A division by zero gives 0, without a message.
    term.put_number(c_p, occurrences == 0 ? 0 : term.number(tc) / occurrences);
  });
  mh1.close();
}

}  // namespace tesmur::network
