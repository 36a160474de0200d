// Every core.dbf record's own reference string in `cr`, shaped as the export
// cites an article: first author, year, journal, volume, first page. The
// article-by-term network labels the record's article with it.
#include <algorithm>
#include <string>
#include <string_view>

#include "import/passes.h"
#include "platform/fields.h"
#include "platform/runtime.h"
#include "platform/text.h"

namespace tesmur::import {
namespace {

std::string without_commas(std::string_view s) {
  std::string out(s);
  out.erase(std::remove(out.begin(), out.end(), ','), out.end());
  return out;
}

// The author at position 1 among the record's au.dbf rows; the lookup and
// the comparison take the whole 8 characters of the key, so n1 never meets
// the rows of n10.
std::string first_author(WorkArea& authors, int key, int name, int position, std::string_view record_key) {
  std::string author;
  if (!authors.is_open()) return author;  // its absence was reported at the index
  authors.seek(record_key);
  for (; !authors.eof() && text::equals_exact(authors.get(key), record_key); authors.skip()) {
    if (authors.number(position) == 1) author = without_commas(authors.get(name));
  }
  return author;
}

}  // namespace

void own_reference_string(Runtime& rt) {
  rt.db.close_all();
  WorkArea& core = rt.db.select(1);
  core.open("core.dbf");
  WorkArea& authors = rt.db.select(2);
  authors.open("au.dbf");
  authors.index_on({{"nr"}}, "nr.idx");
  rt.db.select(1);
  const int author_key = need_field(authors, "nr");
  const int author_name = need_field(authors, "au");
  const int author_position = need_field(authors, "aunr");

  core.go_top();
  if (core.eof()) return;
  const int key = need_field(core, "nr");
  const int year = need_field(core, "py");
  const int journal = need_field(core, "j9");
  const int volume = need_field(core, "vl");
  const int page = need_field(core, "bp");
  const int label = need_field(core, "cr");
  for (; !core.eof(); core.skip()) {
    const std::string record_key(core.get(key));
    const std::string author = first_author(authors, author_key, author_name, author_position, record_key);
    std::string reference(text::trim_right(author));
    reference += ", ";
    reference += text::trim_right(core.get(year));
    reference += ", ";
    reference += text::trim_right(text::upper(core.get(journal)));
    reference += ", V";
    reference += text::trim_right(core.get(volume));
    reference += ", P";
    reference += text::trim_right(core.get(page));
    // Longer than the field's 80 characters raises the too-wide alert; after
    // Ignore the first 80 stay.
    core.put(label, reference);
  }
}

}  // namespace tesmur::import
