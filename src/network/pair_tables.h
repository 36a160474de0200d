// The pair tables of the co-occurrence networks (mh_cr.dbf, mh_jcr.dbf),
// their vertex tables (cr3.dbf, jcr3.dbf, mh3.dbf) and the weighted two-mode
// network written from them (cr_mh.net, jcr_mh.net).
#pragma once

#include <string_view>
#include <thread>

#include "network/citation_joins.h"
#include "network/output_finishing.h"

namespace tesmur {
struct Runtime;
class WorkArea;
}

namespace tesmur::network {

// Defines the pair table through the structure table temp.dbf (`left` C49,
// `mh` C49, `count` N8) and creates it, empty, open in work area 7.
WorkArea& create_pair_table(Runtime& rt, std::string_view table, std::string_view left, std::string_view count);

// One row per pair, in the order the walk first met it, with its count.
void append_pairs(WorkArea& table, const PairCounts& pairs, const TextIds& left, const TextIds& right);

// The vertex table `to`: for each vertex in ascending order of its value, a
// copy of the first pair row that holds it. It is left open in `area`.
WorkArea& write_vertex_table(Runtime& rt, WorkArea& table, int area, const VertexSide& side, std::string_view to,
                             const PairCounts& pairs, const TextIds& left, const TextIds& right);

// The two-mode network: the left vertices, then the right ones numbered
// after them, then one edge per pair row weighted by its count. It is
// written to `final_name` on a thread of its own while the caller writes
// the tables; finish() waits for it and raises the alert of a failed write.
class PairNetworkWriter {
 public:
  PairNetworkWriter(Runtime& rt, std::string_view final_name, const PairCounts& pairs, const TextIds& left_texts,
                    const VertexSide& left, const TextIds& right_texts, const VertexSide& right);
  ~PairNetworkWriter();  // waits for the thread
  PairNetworkWriter(const PairNetworkWriter&) = delete;
  PairNetworkWriter& operator=(const PairNetworkWriter&) = delete;
  void finish();

 private:
  DirectOutput out_;
  std::thread thread_;
};

}  // namespace tesmur::network
