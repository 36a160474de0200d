#include "import/country_rules.h"

#include "import/record_walk.h"
#include "platform/text.h"

namespace tesmur::import {
namespace {

constexpr size_t kCountryWidth = 80;

bool drop_final_stop(std::string& s) {
  s.resize(text::trim_right(s).size());
  if (!s.ends_with('.')) return false;
  s.pop_back();
  return true;
}

}  // namespace

std::string reprint_address(std::string text) {
  text = without_chunk_breaks(text);
  if (const size_t paren = text.find(')'); paren != std::string::npos) {
    // "Alder, A (reprint author), Univ X": the name, the ")" and ", " go.
    text.erase(0, std::min(text.size(), paren + 3));
  }
  const size_t comma = text.rfind(',');
  const size_t after = comma == std::string::npos ? 0 : comma + 1;
  const std::string country(text::trim_left(std::string_view(text).substr(after)));
  // The country against as many characters standing just before the last
  // comma; without a comma, against the text's own end, which always matches
  // and leaves a blank-led text that gives no row.
  const size_t end = comma == std::string::npos ? text.size() : comma;
  if (end < country.size()) return text;
  const size_t start = end - country.size();
  if (!text::equals_exact(std::string_view(text).substr(start, country.size()), country)) return text;
  if (text::upper(country).find("LUXEMB") != std::string::npos) return text;
  const size_t keep = comma == std::string::npos ? 0 : start;
  return std::string(text::trim_right(std::string_view(text).substr(0, keep))) + " " + country;
}

std::string_view last_element(std::string_view cs) {
  const size_t comma = cs.rfind(',');
  return text::trim_left(comma == std::string_view::npos ? cs : cs.substr(comma + 1));
}

void shorten_address(std::string& cs, std::string& country) {
  drop_final_stop(country);
  drop_final_stop(cs);
  if (country.find("USA") != std::string::npos) {
    country = "USA";
    return;
  }
  const std::string padded = text::pad_right(country, kCountryWidth);
  if (padded[2] == ' ' && text::number_from_text(padded.substr(3, 5)) > 0) country = "USA";
}

std::string_view city_element(std::string_view cs) {
  const size_t last = cs.rfind(',');
  if (last == std::string_view::npos) return {};
  const std::string_view before = cs.substr(0, last);
  const size_t comma = before.rfind(',');
  return comma == std::string_view::npos ? before : before.substr(comma + 1);
}

}  // namespace tesmur::import
