/*
 * Defines the run's later network and matrix steps, each with an empty body that returns at once
 * without touching the runtime.
 */
#include "network/later_steps.h"

namespace tesmur::network {

void sum_times_cited(Runtime&) {}
void write_reference_network(Runtime&) {}
void write_journal_network(Runtime&) {}
void write_three_mode_network(Runtime&) {}
void compute_citations_per_occurrence(Runtime&) {}
void write_occurrence_matrix(Runtime&) {}

}  // namespace tesmur::network
