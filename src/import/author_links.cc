#include "import/author_links.h"

#include "platform/runtime.h"
#include "platform/text.h"

namespace tesmur::import {
namespace {

void add_link(WorkArea& links, std::string_view record_key, double position, int address) {
  links.append_blank();
  links.put("nr", record_key);
  links.put_number("afnr", position);
  links.put_number("csnr", address);
}

}  // namespace

std::string short_key(std::string_view name) {
  std::string key = text::upper(text::trim_right(name));
  const size_t comma = key.find(", ");
  key.resize(std::min(key.size(), comma == std::string::npos ? 3 : comma + 4));
  return key;
}

void link_authors(Runtime& rt, std::string_view list, std::string_view record_key, int address) {
  WorkArea& links = rt.db.area(3);
  WorkArea& full_names = rt.db.select(8);
  WorkArea& short_names = rt.db.area(9);
  const int full_nr = full_names.field_index("nr");
  const int full_au = full_names.field_index("au");
  const int full_aunr = full_names.field_index("aunr");
  const int short_nr = short_names.field_index("nr");
  const int short_aunr = short_names.field_index("aunr");
  const std::string_view record = text::trim_right(record_key);

  std::string names(list.substr(std::min<size_t>(1, list.size())));  // without the "["
  names += ';';
  for (size_t from = 0, semicolon; (semicolon = names.find(';', from)) != std::string::npos; from = semicolon + 1) {
    const std::string_view name = text::trim_left(std::string_view(names).substr(from, semicolon - from));
    if (full_names.seek(name)) {
      // The lookup lands on the first full name that begins with the name;
      // only full names equal to it give links.
      const std::string_view wanted = text::trim_right(name);
      for (; !full_names.eof() && text::trim_right(full_names.get(full_au)) == wanted; full_names.skip()) {
        if (text::trim_right(full_names.get(full_nr)) == record)
          add_link(links, record_key, full_names.number(full_aunr), address);
      }
      continue;
    }
    // No full name begins with it: every short name of the record that
    // begins with its short key gives a link.
    const std::string key = short_key(name);
    if (key.empty() || !short_names.seek(key)) continue;
    for (; !short_names.eof() && text::equals_prefix(short_names.key(), key); short_names.skip()) {
      if (text::trim_right(short_names.get(short_nr)) == record)
        add_link(links, record_key, short_names.number(short_aunr), address);
    }
  }
  rt.db.select(5);
}

}  // namespace tesmur::import
