// A generator of large Web of Science plain-text exports shaped like real
// ones, for the import benchmarks: the FN/VR header (after a byte-order
// mark), then records of 72 to 80 lines each: authors and full names with
// bracketed addresses, a title on one or two lines, keywords, one
// abstract line of 1,500 characters, 40 cited references, the single-line
// fields (PM, TC, NR, PY, ...) and "ER" with a blank line; "EF" at the end.
// The same shape and seed give the same bytes.
#pragma once

#include <cstdint>
#include <string>

namespace tesmur::bench {

struct ExportShape {
  int64_t records = 10000;
  uint64_t seed = 1;
  bool crlf = false;  // CR LF line ends instead of LF
};

struct ExportStats {
  uint64_t bytes = 0;
  uint64_t lines = 0;
  int64_t records = 0;
};

// Writes the export to `path`; false when it cannot be written.
bool write_wos_export(const std::string& path, const ExportShape& shape, ExportStats* stats = nullptr);

}  // namespace tesmur::bench
