// One whole run: the explanation, the Y/N question, the import on the answer
// N, and the fixed sequence of output steps.
#pragma once

namespace tesmur {
struct Runtime;
}

namespace tesmur::network {

// The row-6 address of the explanation: where this project documents how the
// PubMed tables are prepared.
inline constexpr const char* kPubmedInstructions = "docs/pubmed-tables.md";

void tesmur(Runtime& rt);

// The last step of a run: vrecno of mh1.dbf becomes each row's number.
void renumber_terms(Runtime& rt);

}  // namespace tesmur::network
