#include "network/article_network.h"

#include <algorithm>
#include <string>

#include "platform/fields.h"
#include "network/output_finishing.h"
#include "platform/runtime.h"
#include "platform/text.h"

namespace tesmur::network {
namespace {

constexpr size_t kCorePmidWidth = 10;

// The Web of Science record of an article is the one whose PMID equals the
// article's exactly, trailing blanks aside. A bare prefix lookup would give a
// blank PMID the first record and a missing PMID the record of a longer one
// that begins with it (real PMIDs run from one to eight digits).
bool find_record(WorkArea& core, int core_pmid, std::string_view pmid) {
  if (pmid.empty()) return false;
  std::string key(pmid);
  if (key.size() < kCorePmidWidth) key.resize(kCorePmidWidth, ' ');
  return core.seek(key) && text::trim_right(core.get(core_pmid)) == pmid;
}

void write_article_vertices(Runtime& rt, WorkArea& ti, WorkArea& core) {
  ti.go_top();
  if (ti.eof()) return;  // the fields are needed from the first article on
  int pmid = need_field(ti, "pmid");
  int own_label = need_field(ti, "cr");
  int tc = need_field(ti, "tc");
  int core_pmid = core.field_index("pmid");
  int core_label = core.field_index("cr");
  int core_tc = core.field_index("tc");
  for (; !ti.eof(); ti.skip()) {
    std::string vpmid(text::trim_right(ti.get(pmid)));
    std::string label;
    double times_cited = 0;
    if (find_record(core, core_pmid, vpmid)) {
      label = text::trim_right(core.get(core_label));
      times_cited = core.number(core_tc);
    } else {
      label = text::trim_right(ti.get(own_label));
    }
    ti.put_number(tc, times_cited);
    rt.out.print(text::plain(ti.recno()) + "   \"" + label + "\"");
  }
}

}  // namespace

void write_article_network(Runtime& rt, int64_t term_count) {
  WorkArea& ti = rt.db.select(1);
  ti.open("ti.dbf");
  const int64_t articles = ti.reccount();
  rt.out.attach_text("temp.txt");
  rt.out.set_text_on(true);
  rt.out.print("*Vertices " + text::plain(articles + term_count) + "   " + text::plain(articles));

  write_article_vertices(rt, ti, rt.db.area(4));

  WorkArea& mh1 = rt.db.select(2);
  mh1.clear_orders();
  int term = mh1.field_index("mh");
  int vrecno = mh1.field_index("vrecno");
  for (mh1.go_top(); !mh1.eof(); mh1.skip()) {
    int64_t vertex = articles + static_cast<int64_t>(mh1.number(vrecno));
    rt.out.print(text::plain(vertex) + "   \"" + std::string(text::trim_right(mh1.get(term))) + "\"");
  }
  rt.db.close_all();
  rt.out.print("*Edges");

  rt.db.select(2);
  mh1.open("mh1.dbf");
  mh1.index_on({{"mh"}}, "cr2.idx");
  WorkArea& rows = rt.db.select(3);
  rows.open("mh.dbf");
  rows.go_top();
  int article_key = rows.eof() ? -1 : need_field(rows, "nr");
  int row_term = rows.eof() ? -1 : need_field(rows, "mh");
  for (; !rows.eof(); rows.skip()) {
    std::string_view key = rows.get(article_key);
    std::string vrow(key.substr(std::min<size_t>(1, key.size())));
    // A term missing from mh1 can only come from a double quote inside a
    // term, which cut it on the way through mh.txt; an edge to whatever
    // vertex an unchecked lookup left would be wrong, so the row gives none.
    if (!mh1.seek(rows.get(row_term))) continue;
    // The term table numbered every term with its record number, so the
    // record number gives vrecno without reading the term's record.
    int64_t column = articles + mh1.recno();
    rt.out.print("   " + vrow + " " + text::right(column, 10) + "   1");
  }
  rt.out.detach_text();
  finish_output("mtrx.net");
  rt.clear_all();
}

}  // namespace tesmur::network
