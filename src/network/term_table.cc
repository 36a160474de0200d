#include "network/term_table.h"

#include <algorithm>
#include <string>

#include "platform/fields.h"
#include "platform/files.h"
#include "platform/runtime.h"
#include "platform/text.h"

namespace tesmur::network {
namespace {

// Runs even without the field, so that a missing table raises its alert here.
void remove_from_terms(WorkArea& mh, int field, char removed) {
  mh.replace_all([field, removed](WorkArea& row) {
    if (field < 0) return;
    std::string_view term = row.get(field);
    if (term.find(removed) == std::string_view::npos) return;
    std::string cleaned(term);
    cleaned.erase(std::remove(cleaned.begin(), cleaned.end(), removed), cleaned.end());
    row.put(field, cleaned);  // stored back padded to the field's width
  });
}

// The four columns that mh1 adds to the fields of mh.dbf.
void append_term_columns(WorkArea& structure) {
  struct Row {
    const char* name;
    const char* width;
    const char* decimals;
  };
  static const Row kRows[] = {
      {"vrecno", "8", ""}, {"freq", "5", ""}, {"tc", "6", ""}, {"c_p", "9", "3"}};
  for (const Row& row : kRows) {
    structure.append_blank();
    structure.put("field_name", row.name);
    structure.put("field_type", "n");
    structure.put("field_len", row.width);
    if (*row.decimals) structure.put("field_dec", row.decimals);
  }
}

}  // namespace

int64_t build_term_table(Runtime& rt) {
  WorkArea& core = rt.db.select(4);
  core.open("core.dbf");
  core.index_on({{"pmid"}}, "pmid.idx");

  WorkArea& terms = rt.db.select(2);
  terms.open("mh.dbf");
  if (!files::exists("mh_orig.dbf")) terms.copy_to("mh_orig.dbf");
  int mh = need_field(terms, "mh");
  remove_from_terms(terms, mh, '*');
  remove_from_terms(terms, mh, '\'');

  terms.copy_structure_extended("temp.dbf");
  terms.open("temp.dbf");
  append_term_columns(terms);
  terms.create_from("mh1.dbf", "temp.dbf");

  WorkArea& rows = rt.db.select(3);
  rows.open("mh.dbf");
  rt.db.set_unique(true);
  rows.index_on({{"mh"}}, "cr.idx");
  files::erase("mh.txt");
  rows.copy_to_delimited("mh.txt");

  WorkArea& mh1 = rt.db.select(2);
  mh1.append_from_delimited("mh.txt");
  rt.db.set_unique(false);

  mh1.open("mh1.dbf");
  int vrecno = need_field(mh1, "vrecno");
  for (mh1.go_top(); !mh1.eof(); mh1.skip()) mh1.put_number(vrecno, static_cast<double>(mh1.recno()));
  int64_t term_count = mh1.reccount();
  mh1.index_on({{"mh"}}, "cr2.idx");

  // Frequencies: the rows of one term lie together in cr3's order, so each
  // distinct term forms one run, marked rows included. The index key is the
  // full-width term, so the walk reads it from the index, not the rows.
  rt.db.select(3);
  rows.index_on({{"mh"}}, "cr3.idx");
  int freq = mh1.field_index("freq");
  while (!rows.eof()) {
    std::string term(rows.key());
    int64_t run = 0;
    while (!rows.eof() && rows.key() == term) {
      rows.skip();
      ++run;
    }
    if (mh1.seek(term)) mh1.put_number(freq, static_cast<double>(run));
  }
  return term_count;
}

void renumber_terms(Runtime& rt) {
  WorkArea& mh1 = rt.db.select(1);
  mh1.open("mh1.dbf");
  int vrecno = need_field(mh1, "vrecno");
  mh1.replace_all([vrecno](WorkArea& term) {
    term.put_number(vrecno, static_cast<double>(term.recno()));
  });
}

}  // namespace tesmur::network
