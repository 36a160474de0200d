// The author-address links: the authors named in the bracket list of one
// address, tied to their positions in the record's full-name list.
#pragma once

#include <string>
#include <string_view>

namespace tesmur {
struct Runtime;
}

namespace tesmur::import {

// Appends one csau.dbf row (record key, the author's `aunr`, the address
// number) for every full-name row of the record that carries a name of the
// list exactly. `list` is the address text before its first "]", the "["
// included ("[Alder, Ann; Birch, Bo"). A name that no full name of af.dbf
// begins with is looked up by its short key among the record's short names
// instead.
//
// Expects af.dbf in work area 8 in the order of au8 (on `au`), au.dbf in work
// area 9 in the order of au9 (on the upper-cased `au`) and csau.dbf in work
// area 3; returns with work area 5 selected.
void link_authors(Runtime& rt, std::string_view list, std::string_view record_key, int address);

// The short key of a name: trailing blanks removed, upper-cased, and cut
// three characters after its first ", " ("ALDER, AN" from "Alder, Ann"), or
// to its first three characters when it holds no ", ".
std::string short_key(std::string_view name);

}  // namespace tesmur::import
