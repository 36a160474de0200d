/*
 * Takes one cited reference apart: its journal, the journal as stored in a padded field, its cited
 * author and year, and whether its stored row stays. after_first_comma skips a comma and the blank
 * behind it, and both reference_journal and cited_author_year rely on that.
 */
#include "import/reference_rules.h"

#include "platform/text.h"

namespace tesmur::import {
namespace {

// The text that begins two characters after its first comma (the comma and
// the blank behind it skipped); empty when that lies past the end.
std::string_view after_first_comma(std::string_view s, size_t comma) {
  return comma + 2 <= s.size() ? s.substr(comma + 2) : std::string_view();
}

}  // namespace

std::string reference_journal(std::string_view text) {
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::string();
  std::string_view journal = after_first_comma(text, comma);
  std::string_view year_first;  // the journal of a year-first reference
  // In a year-first reference the element after the year is the journal, so "2001, NATURE, V1"
  // gives "NATURE".
  if (text.starts_with("19") || text.starts_with("20")) year_first = journal.substr(0, journal.find(','));
  const size_t second = journal.find(',');
  if (second != std::string_view::npos) {
    journal = after_first_comma(journal, second);
    journal = journal.substr(0, journal.find(','));
  } else {
    journal = std::string_view();
  }
  if (text::is_present(year_first)) journal = year_first;

  journal = text::trim_right(journal);
  // With fewer than four characters the whole element is tested.
  const std::string_view last_four = journal.substr(journal.size() < 4 ? 0 : journal.size() - 4);
  if (text::number_from_text(last_four) > 0) {
    if (text::number_from_text(journal) > 0) return "PATENT";
    journal = text::trim_right(journal.substr(0, journal.size() - last_four.size()));
  }
  return std::string(journal);
}

std::string stored_journal(std::string_view journal, size_t width) {
  std::string stored = text::pad_right(journal, width);
  const size_t run = stored.find("   ");
  // The length stays `width`: with width 10, "AB   CD" pads to "AB   CD   ", the run starts at 2,
  // and "AB " is followed by seven blanks.
  if (run != std::string::npos) stored.replace(run + 1, std::string::npos, stored.size() - run - 1, ' ');
  return stored;
}

CitedAuthorYear cited_author_year(std::string_view stored_text) {
  CitedAuthorYear result;
  const size_t comma = stored_text.find(',');
  if (comma == std::string_view::npos) return result;
  result.has_comma = true;
  result.author = stored_text.substr(0, comma);
  result.year = text::number_from_text(after_first_comma(stored_text, comma).substr(0, 4));
  return result;
}

bool reference_kept(std::string_view stored_text) {
  const std::string_view kept = text::trim_right(stored_text);
  // The unsigned cast keeps bytes above 127 from reading as negative, so they are not taken for
  // control characters.
  return !kept.empty() && static_cast<unsigned char>(kept[0]) >= ' ';
}

}  // namespace tesmur::import
