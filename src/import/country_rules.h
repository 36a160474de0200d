// The text rules of the address pass: the reprint address cut from its
// author's name, the doubled country, the country of an address, and the
// city element by which a reprint row that repeats an address is found.
// Texts are taken as the fields hold them (padded), unless said otherwise.
#pragma once

#include <string>
#include <string_view>

namespace tesmur::import {

// The reprint address from the joined RP text: chunk-break markers removed,
// the name before the first ")" dropped with the two characters after it,
// and a country written twice at the end ("Singapore, Singapore") once.
// A text that ends blank or empty means no reprint row.
std::string reprint_address(std::string text);

// The part after the last comma (the whole text when it holds none), leading
// blanks removed.
std::string_view last_element(std::string_view cs);

// The shortening of one cs.dbf row: a final full stop goes from `country` and
// from `cs`; a country holding "USA", or a state code and ZIP code ("NY
// 10001"), becomes "USA". Both are updated in place.
void shorten_address(std::string& cs, std::string& country);

// The element before the last one (" City A" from "Univ X, City A, Country
// A"), leading blank kept; the part before the comma when there is only one;
// empty without a comma.
std::string_view city_element(std::string_view cs);

}  // namespace tesmur::import
