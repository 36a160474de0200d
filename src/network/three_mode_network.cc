#include "network/three_mode_network.h"

#include <string>

#include "network/citation_joins.h"
#include "network/journal_network.h"
#include "network/output_finishing.h"
#include "platform/runtime.h"
#include "platform/text.h"

namespace tesmur::network {
namespace {

// The lookups of the edges go through these indexes; the edges themselves
// come from the joins in memory. nr3.idx is left to the occurrence matrix,
// which builds it again over mh.dbf.
void build_indexes(Runtime& rt) {
  const struct {
    int area;
    const char* table;
    const char* key;
    const char* file;
  } kIndexes[] = {{2, "jcr3.dbf", "jcr", "jcr.idx"},
                  {4, "mh3.dbf", "mh", "mh.idx"},
                  {5, "mh.dbf", "nr", "nr5.idx"},
                  {6, "core.dbf", "pmid", "pm.idx"}};
  for (const auto& index : kIndexes) {
    WorkArea& area = rt.db.select(index.area);
    area.open(index.table);
    area.index_on({{index.key}}, index.file);
  }
}

}  // namespace

void write_three_mode_network(Runtime& rt, const CitationJoins& joins, const JournalTermVertices& vertices) {
  const int64_t a = joins.articles;
  const int64_t j = static_cast<int64_t>(vertices.journals.ids.size());
  const int64_t m = static_cast<int64_t>(vertices.terms.ids.size());
  DirectOutput out(rt.alert, "jcr_mh_a.net");
  out.print("*Vertices  " + text::plain(a + j + m) + "   " + text::plain(a));
  build_indexes(rt);

  std::string line;
  for (int64_t k = 0; k < a; ++k) {
    line = text::plain(k + 1) + " \"PMID = ";
    line += joins.pmids[static_cast<size_t>(k)];
    line += '"';
    out.print(line);
  }
  for (int64_t g = 0; g < j; ++g) {
    line = text::plain(a + g + 1) + " \"";
    line += text::trim_right(joins.journals.text(vertices.journals.ids[static_cast<size_t>(g)]));
    line += '"';
    out.print(line);
  }
  for (int64_t t = 0; t < m; ++t) {
    line = text::plain(a + j + t + 1) + " \"";
    line += text::trim_right(joins.terms.text(vertices.terms.ids[static_cast<size_t>(t)]));
    line += '"';
    out.print(line);
  }
  out.print("*Edges");

  // A term or journal reaches only the vertex whose value is exactly its
  // own; one that is no vertex gives no edge. Each occurrence gives its own
  // line.
  for (int64_t k = 0; k < a; ++k) {
    const uint32_t article = joins.term_group[static_cast<size_t>(k)];
    const uint32_t* term = joins.term_rows.first(article);
    for (size_t t = 0; t < joins.term_rows.size(article); ++t) {
      const uint32_t vertex = vertices.terms.vertex[term[t]];
      if (vertex != 0) out.print(text::plain(k + 1) + "   " + text::plain(a + j + vertex));
    }
  }
  for (int64_t k = 0; k < a; ++k) {
    const uint32_t record = joins.record_group[static_cast<size_t>(k)];
    const uint32_t* row = joins.ref_rows.first(record);
    for (size_t r = 0; r < joins.ref_rows.size(record); ++r) {
      const uint32_t journal = joins.journal[row[r]];
      const uint32_t vertex = journal == kNone ? 0 : vertices.journals.vertex[journal];
      if (vertex != 0) out.print(text::plain(k + 1) + "   " + text::plain(a + vertex));
    }
  }
  out.close();
  rt.db.close_all();
}

}  // namespace tesmur::network
