/*
 * Builds the input tables of a test folder. write_ti and write_mh write ti.dbf and mh.dbf directly
 * through write_table, and a marked entry gets *DELETED* as its first value. write_core instead
 * runs the import's generate step in a Runtime that has no keys and an aborting alert, so core.dbf
 * and cr.dbf take the import's own structure. It then fills core.dbf in work area 1 and cr.dbf in
 * area 2. pair_rows reads a pair table back as strings that can be compared.
 */
#include "network/fixtures.h"

#include "import/generate.h"
#include "platform/alert.h"
#include "platform/console.h"
#include "platform/runtime.h"
#include "platform/text.h"

namespace tesmur::test {
namespace {

// Takes the values by copy, so the marker goes in front without touching the caller's list.
std::vector<std::string> row_of(bool deleted, std::vector<std::string> values) {
  if (deleted) values.insert(values.begin(), "*DELETED*");
  return values;
}

}  // namespace

void write_ti(const std::vector<Article>& articles, int key_width) {
  std::vector<std::vector<std::string>> rows;
  for (const Article& a : articles) rows.push_back(row_of(a.deleted, {a.nr, a.pmid, a.cr, "0"}));
  write_table("ti.dbf",
              {{"NR", 'C', key_width, 0}, {"PMID", 'C', 10, 0}, {"CR", 'C', 150, 0}, {"TC", 'N', 6, 0}},
              rows);
}

void write_mh(const std::vector<TermRow>& terms, int key_width, int term_width) {
  std::vector<std::vector<std::string>> rows;
  for (const TermRow& t : terms) rows.push_back(row_of(t.deleted, {t.nr, t.mh}));
  write_table("mh.dbf", {{"NR", 'C', key_width, 0}, {"MH", 'C', term_width, 0}}, rows);
}

void write_core(const std::vector<WosRecord>& records, const std::vector<CitedRow>& cited) {
  StringKeys keys("");
  Console console(keys, nullptr);
  CountingAlert alert;
  alert.abort = true;
  Runtime rt(console, alert);
  import::generate(rt);
  WorkArea& core = rt.db.select(1);
  core.open("core.dbf");
  int n = 0;
  for (const WosRecord& r : records) {
    core.append_blank();
    // Keys follow the order of the records, not their pmids: the second entry is n2, and that is
    // the key a CitedRow.nr must name.
    core.put("nr", "n" + std::to_string(++n));
    core.put("pmid", r.pmid);
    core.put("cr", r.cr);
    if (!r.tc.empty()) core.put("tc", r.tc);
    // The record is marked only after its fields are put, so a deleted record still holds its
    // values.
    if (r.deleted) core.delete_record();
  }
  WorkArea& cr = rt.db.select(2);
  cr.open("cr.dbf");
  for (const CitedRow& row : cited) {
    cr.append_blank();
    cr.put("nr", row.nr);
    cr.put("cr", row.cr);
    cr.put("journalcr", row.journalcr);
  }
  rt.clear_all();
}

std::vector<std::string> pair_rows(const std::string& table) {
  // The texts keep their leading blanks, so a journal "  J" stays apart from "J"; only the count
  // is trimmed on both sides.
  std::vector<std::string> rows;
  for (const auto& row : read_table(table))
    rows.push_back(std::string(text::trim_right(row[0])) + "|" + std::string(text::trim_right(row[1])) + "|" +
                   std::string(text::trim(row[2])));
  return rows;
}

}  // namespace tesmur::test
