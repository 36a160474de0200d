// Input tables of a working folder for the network tests, shaped like those
// of the PubMed step (ti.dbf, mh.dbf) and of the import (core.dbf, cr.dbf).
#pragma once

#include <string>
#include <vector>

#include "support/program.h"

namespace tesmur::test {

struct Article {
  std::string nr, pmid, cr;
  bool deleted = false;
};
struct TermRow {
  std::string nr, mh;
  bool deleted = false;
};
struct WosRecord {
  std::string pmid, cr, tc;
  bool deleted = false;
};

// ti.dbf: nr C<key_width>, pmid C10, cr C150, tc N6.
void write_ti(const std::vector<Article>& articles, int key_width = 8);
// mh.dbf: nr C<key_width>, mh C<term_width>.
void write_mh(const std::vector<TermRow>& rows, int key_width = 8, int term_width = 60);
struct CitedRow {
  std::string nr, cr, journalcr;
};

// The import's empty tables, then core.dbf filled with one record per entry
// (nr n1, n2, ...) and cr.dbf with one row per cited reference.
void write_core(const std::vector<WosRecord>& records, const std::vector<CitedRow>& cited = {});

// The rows of a pair table or of its two tables by vertex, each as
// "left|term|count": the texts trimmed on the right, the count trimmed.
std::vector<std::string> pair_rows(const std::string& table);

}  // namespace tesmur::test
