// The rules that take one cited reference of the export apart. A reference
// has the shape author, year, journal, volume, page (a year-first one: year,
// journal, ...), optionally followed by ", DOI" and its DOI.
#pragma once

#include <string>
#include <string_view>

namespace tesmur::import {

inline constexpr std::string_view kDoiMark = ", DOI";

// The journal of a reference text (its DOI part already split off): the third
// comma element, or the second of a reference that begins with "19" or "20";
// an element ending in a four-character number loses those four characters,
// and one that begins with a number (a patent number) reads "PATENT". Blank
// when the text holds no comma.
std::string reference_journal(std::string_view text);

// The journal as stored in its field of `width` characters, cut after the
// first blank of its first run of three blanks (the field's padding counts).
std::string stored_journal(std::string_view journal, size_t width);

// The cited first author and year, read from the stored reference text: the
// part before its first comma, and the four characters that begin two after
// that comma read as a number. `has_comma` false leaves both unset.
struct CitedAuthorYear {
  bool has_comma = false;
  std::string_view author;
  double year = 0;
};
CitedAuthorYear cited_author_year(std::string_view stored_text);

// Rows whose stored text is blank or begins with a control character are
// dropped from the table.
bool reference_kept(std::string_view stored_text);

}  // namespace tesmur::import
