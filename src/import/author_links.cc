// The links of one bracket list. For each name the lookup in af.dbf through
// au8 lands on the first full name that begins with the name; the rows that
// carry the name itself all sit together from there, in row order, and of
// them those of the current record give links. So, when the landing row
// carries the name, the links are the record's own rows with that name, in
// row order, and otherwise there are none. The record's rows are found
// through a table of record keys made once per pass, so that a name common
// to many records costs no walk over all of them.
#include "import/author_links.h"

#include <algorithm>
#include <functional>

#include "platform/runtime.h"
#include "platform/text.h"

namespace tesmur::import {
namespace {

uint64_t key_hash(std::string_view key) { return std::hash<std::string_view>()(text::trim_right(key)); }

std::vector<std::pair<uint64_t, int64_t>> rows_by_record(WorkArea& table) {
  std::vector<std::pair<uint64_t, int64_t>> rows;
  const int nr = table.field_index("nr");
  for (table.go_top(); !table.eof(); table.skip()) rows.emplace_back(key_hash(table.get(nr)), table.recno());
  std::sort(rows.begin(), rows.end());
  return rows;
}

}  // namespace

std::string short_key(std::string_view name) {
  std::string key = text::upper(text::trim_right(name));
  const size_t comma = key.find(", ");
  key.resize(std::min(key.size(), comma == std::string::npos ? 3 : comma + 4));
  return key;
}

AuthorLinks::AuthorLinks(Runtime& rt)
    : rt_(rt),
      links_(rt.db.area(3)),
      lookup_(rt.db.area(8)),
      full_names_(rt.db.area(4)),
      short_names_(rt.db.area(6)) {
  full_names_.open("af.dbf");
  short_names_.open("au.dbf");
  full_rows_ = rows_by_record(full_names_);
  short_rows_ = rows_by_record(short_names_);
}

std::vector<int64_t> AuthorLinks::rows_of(const std::vector<std::pair<uint64_t, int64_t>>& rows,
                                          std::string_view key) const {
  const uint64_t hash = key_hash(key);
  auto it = std::lower_bound(rows.begin(), rows.end(), std::make_pair(hash, int64_t{0}));
  std::vector<int64_t> found;
  for (; it != rows.end() && it->first == hash; ++it) found.push_back(it->second);
  return found;
}

void AuthorLinks::add(std::string_view record_key, double position, int address) {
  links_.append_blank();
  links_.put("nr", record_key);
  links_.put_number("afnr", position);
  links_.put_number("csnr", address);
}

void AuthorLinks::link_name(std::string_view name, std::string_view record_key, int address) {
  const std::string_view record = text::trim_right(record_key);
  if (lookup_.seek(name)) {
    const std::string_view wanted = text::trim_right(name);
    if (text::trim_right(lookup_.key()) != wanted) return;
    const int nr = full_names_.field_index("nr");
    const int au = full_names_.field_index("au");
    const int aunr = full_names_.field_index("aunr");
    for (int64_t row : rows_of(full_rows_, record)) {
      full_names_.go_to(row);
      if (text::trim_right(full_names_.get(nr)) == record && text::trim_right(full_names_.get(au)) == wanted)
        add(record_key, full_names_.number(aunr), address);
    }
    return;
  }
  // No full name begins with it: every short name of the record whose
  // upper-cased form begins with the name's short key, in the order of au9
  // (upper-cased name, then row).
  const std::string key = short_key(name);
  if (key.empty()) return;
  const int nr = short_names_.field_index("nr");
  const int au = short_names_.field_index("au");
  const int aunr = short_names_.field_index("aunr");
  struct Match {
    std::string upper;
    int64_t row;
    double position;
  };
  std::vector<Match> matches;
  for (int64_t row : rows_of(short_rows_, record)) {
    short_names_.go_to(row);
    if (text::trim_right(short_names_.get(nr)) != record) continue;
    std::string upper = text::upper(short_names_.get(au));
    if (text::equals_prefix(upper, key)) matches.push_back({std::move(upper), row, short_names_.number(aunr)});
  }
  std::sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) {
    const int order = text::compare_bytes(a.upper, b.upper);
    return order != 0 ? order < 0 : a.row < b.row;
  });
  for (const Match& m : matches) add(record_key, m.position, address);
}

void AuthorLinks::link(std::string_view list, std::string_view record_key, int address) {
  rt_.db.select(8);
  std::string names(list.substr(std::min<size_t>(1, list.size())));  // without the "["
  names += ';';
  for (size_t from = 0, semicolon; (semicolon = names.find(';', from)) != std::string::npos; from = semicolon + 1)
    link_name(text::trim_left(std::string_view(names).substr(from, semicolon - from)), record_key, address);
  rt_.db.select(5);
}

}  // namespace tesmur::import
