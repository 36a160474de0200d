// The author-address links: the authors named in the bracket list of one
// address, tied to their positions in the record's full-name list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tesmur {
struct Runtime;
class WorkArea;
}

namespace tesmur::import {

class AuthorLinks {
 public:
  // Expects af.dbf in work area 8 in the order of au8 (on `au`) and csau.dbf
  // in work area 3; opens af.dbf again in work area 4 and au.dbf in work
  // area 6, in record order, and notes the rows of each record.
  explicit AuthorLinks(Runtime& rt);

  // Appends one csau.dbf row (record key, the author's `aunr`, the address
  // number) for every full-name row of the record that carries a name of
  // the list exactly. `list` is the address text before its first "]", the
  // "[" included ("[Alder, Ann; Birch, Bo"). A name that no full name of
  // af.dbf begins with is looked up by its short key among the record's
  // short names instead. Returns with work area 5 selected.
  void link(std::string_view list, std::string_view record_key, int address);

 private:
  // Record numbers of the rows whose `nr` hashes like the key, in row order.
  std::vector<int64_t> rows_of(const std::vector<std::pair<uint64_t, int64_t>>& rows, std::string_view key) const;
  void link_name(std::string_view name, std::string_view record_key, int address);
  void add(std::string_view record_key, double position, int address);

  Runtime& rt_;
  WorkArea& links_;
  WorkArea& lookup_;       // af.dbf in the order of au8
  WorkArea& full_names_;   // af.dbf in record order
  WorkArea& short_names_;  // au.dbf in record order
  // (hash of the trimmed record key, record number), sorted.
  std::vector<std::pair<uint64_t, int64_t>> full_rows_;
  std::vector<std::pair<uint64_t, int64_t>> short_rows_;
};

// The short key of a name: trailing blanks removed, upper-cased, and cut
// three characters after its first ", " ("ALDER, AN" from "Alder, Ann"), or
// to its first three characters when it holds no ", ".
std::string short_key(std::string_view name);

}  // namespace tesmur::import
