// Steps of the run that are still to be written. Each stands in its place in
// the run sequence and does nothing yet.
#pragma once

namespace tesmur {
struct Runtime;
}

namespace tesmur::network {

void sum_times_cited(Runtime& rt);             // tc of mh1 from core.dbf through ti.dbf and mh.dbf
void write_reference_network(Runtime& rt);     // cr_mh.net from cr.dbf and mh.dbf
void write_journal_network(Runtime& rt);       // jcr_mh.net from the journals of cr.dbf and mh.dbf
void write_three_mode_network(Runtime& rt);    // jcr_mh_a.net: articles, journals and terms
void compute_citations_per_occurrence(Runtime& rt);  // c_p of mh1: tc divided by freq
void write_occurrence_matrix(Runtime& rt);     // mtrx.txt and its SPSS syntax mtrx.sps

}  // namespace tesmur::network
