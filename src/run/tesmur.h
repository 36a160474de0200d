// One whole run: the explanation, the Y/N question, the import on the answer
// N, and the fixed sequence of output steps.
#pragma once

namespace tesmur {
struct Runtime;
}

namespace tesmur::run {

// The row-6 address of the explanation: where this project documents how the
// PubMed tables are prepared.
inline constexpr const char* kPubmedInstructions = "docs/pubmed-tables.md";

void tesmur(Runtime& rt);

}  // namespace tesmur::run
