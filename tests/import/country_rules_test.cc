// The text rules of the address pass, case by case.
#include "import/country_rules.h"

#include <gtest/gtest.h>

#include "import/author_links.h"
#include "platform/text.h"

namespace tesmur::import {
namespace {

TEST(CountryRules, ReprintAddress) {
  struct Case {
    const char* text;
    const char* address;
  };
  const Case cases[] = {
      {"Alder, A (reprint author), Natl Univ X, Dept Y, Singapore, Singapore", "Natl Univ X, Dept Y, Singapore"},
      // A final full stop makes the two differ.
      {"Alder, A (reprint author), Univ X, Singapore, Singapore.", "Univ X, Singapore, Singapore."},
      {"Alder, A (reprint author), Univ L, Luxembourg, Luxembourg", "Univ L, Luxembourg, Luxembourg"},
      {"Alder, A (reprint author), Univ L, LUXEMBOURG, LUXEMBOURG", "Univ L, LUXEMBOURG, LUXEMBOURG"},
      {"Alder, A (reprint author), Univ X, City A, Country A.", "Univ X, City A, Country A."},
      // Markers of a cut text close up.
      {"Alder, A (reprint author), Univ X, Ci|||ty A, Country A", "Univ X, City A, Country A"},
      // Fewer characters before the last comma than the country has.
      {"Alder, A (reprint author), UK, Scotland", "UK, Scotland"},
      // No comma after the cut: doubled with itself, so blank-led (no row)...
      {"Alder, A (reprint author), Somewhere", " Somewhere"},
      {"Nowhere", " Nowhere"},
      {"", " "},
      // ...unless it names Luxembourg.
      {"Alder, A (reprint author), Luxembourg", "Luxembourg"},
      // No name part: the first ")" lies in the address.
      {"Dept Y (Lab Z), City A, Country A", "City A, Country A"},
      // An empty last element matches the empty text before the comma.
      {"Alder, A (reprint author), Univ X,", "Univ X "},
      // Doubled: the blank before the first of the two goes with it.
      {"Alder, A (reprint author), Univ X, Peru, Peru", "Univ X, Peru"},
      // Blanks before the last comma make the two differ.
      {"Alder, A (reprint author), Univ X, Peru , Peru", "Univ X, Peru , Peru"},
  };
  for (const Case& c : cases) EXPECT_EQ(reprint_address(c.text), c.address) << c.text;
}

TEST(CountryRules, CountryAndShortening) {
  struct Case {
    const char* cs;
    const char* shortened;
    const char* country;
  };
  const Case cases[] = {
      {"Univ X, City A, Canada.", "Univ X, City A, Canada", "Canada"},
      {"Univ X, City A, Canada", "Univ X, City A, Canada", "Canada"},
      {"Univ X, City C, NY 10001 USA.", "Univ X, City C, NY 10001 USA", "USA"},
      {"UNIV X, DEPT Y, CITY C, NY 10001.", "UNIV X, DEPT Y, CITY C, NY 10001", "USA"},
      {"Univ X, Washington, DC 20001", "Univ X, Washington, DC 20001", "USA"},
      {"Univ X, London, UK", "Univ X, London, UK", "UK"},
      // Only one final full stop goes.
      {"Univ X, City A, Country A..", "Univ X, City A, Country A.", "Country A."},
      // A Canadian postal code reads as no number.
      {"Univ X, Ottawa, ON K1A 0B1, Canada", "Univ X, Ottawa, ON K1A 0B1, Canada", "Canada"},
      {"Univ X, Ottawa, ON K1A 0B1", "Univ X, Ottawa, ON K1A 0B1", "ON K1A 0B1"},
      // Upper-case "USA" only.
      {"Univ X, Usa", "Univ X, Usa", "Usa"},
      {"Univ X, AB 0", "Univ X, AB 0", "AB 0"},
      // Without a comma the whole address is its country.
      {"Somewhere.", "Somewhere", "Somewhere"},
  };
  for (const Case& c : cases) {
    std::string cs = text::pad_right(c.cs, 254);
    std::string country = text::pad_right(last_element(cs), 80);
    shorten_address(cs, country);
    EXPECT_EQ(text::trim_right(cs), c.shortened) << c.cs;
    EXPECT_EQ(text::trim_right(country), c.country) << c.cs;
  }
}

TEST(CountryRules, CityElement) {
  EXPECT_EQ(city_element("Univ X, Dept Y, City A, Country A"), " City A");
  EXPECT_EQ(city_element("City A, Country A"), "City A");
  EXPECT_EQ(city_element("Country A"), "");
}

TEST(AuthorLinks, ShortKey) {
  EXPECT_EQ(short_key("Alder, Ann  "), "ALDER, AN");
  EXPECT_EQ(short_key("Alder, A"), "ALDER, A");
  EXPECT_EQ(short_key("Alder,Ann"), "ALD");
  EXPECT_EQ(short_key("Xi"), "XI");
  EXPECT_EQ(short_key(""), "");
}

}  // namespace
}  // namespace tesmur::import
