#include "import/record_summary.h"

#include <algorithm>
#include <string>
#include <string_view>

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

}  // namespace

// Line layout: source|year|volume|page|author|key| where the source is the
// title, or the journal abbreviation when the title holds "&", lower-cased;
// the author is the record's first au.dbf row without commas, lower-cased.
void write_record_summary(Runtime& rt) {
  WorkArea& authors = rt.db.select(2);
  authors.open("au.dbf");
  authors.index_on({{"nr"}}, "nr.idx");
  const int author_key = need_field(authors, "nr");
  const int author_name = need_field(authors, "au");
  rt.out.attach_text("batch.txt");
  rt.out.set_text_on(true);
  WorkArea& core = rt.db.select(1);
  core.open("core.dbf");
  core.go_top();
  if (!core.eof()) {
    const int key = need_field(core, "nr");
    const int title = need_field(core, "so");
    const int journal = need_field(core, "j9");
    const int year = need_field(core, "py");
    const int volume = need_field(core, "vl");
    const int page = need_field(core, "bp");
    for (; !core.eof(); core.skip()) {
      const std::string record_key(core.get(key));
      std::string author;
      // The lowest-numbered row of the key: the author at position 1. The
      // whole 8 characters are compared, so n1 never takes the row of n10.
      if (authors.is_open() && authors.seek(record_key) && text::equals_exact(authors.get(author_key), record_key))
        author = without_commas(authors.get(author_name));
      std::string source(text::trim_right(core.get(title)));
      if (source.find('&') != std::string::npos) source = text::trim_right(core.get(journal));
      std::string line(text::trim_right(text::lower(source)));
      line += '|';
      line += text::trim_right(core.get(year));
      line += '|';
      line += text::trim_right(core.get(volume));
      line += '|';
      line += text::trim_right(core.get(page));
      line += '|';
      line += text::trim_right(text::lower(author));
      line += '|';
      line += text::trim_right(record_key);
      line += '|';
      rt.out.print(line);
    }
  }
  rt.out.set_text_on(false);
  rt.out.detach_text();
  rt.clear_all();
}

}  // namespace tesmur::import
