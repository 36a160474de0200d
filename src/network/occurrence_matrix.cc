#include "network/occurrence_matrix.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/fields.h"
#include "network/output_finishing.h"
#include "platform/files.h"
#include "platform/runtime.h"
#include "platform/text.h"

namespace tesmur::network {
namespace {

constexpr double kThreshold = 1;  // a term needs more rows than this for a column

struct Column {
  std::string term;  // full width
  int64_t number;
};

// Numbers the visible terms of mh1a 1, 2, ... in record order into vrecno.
std::vector<Column> number_columns(WorkArea& mh1a) {
  std::vector<Column> columns;
  const int vrecno = need_field(mh1a, "vrecno"), freq = need_field(mh1a, "freq"), term = need_field(mh1a, "mh");
  mh1a.replace_all([vrecno](WorkArea& t) { t.put_number(vrecno, 0); });
  if (freq < 0 || term < 0) return columns;
  mh1a.set_filter([freq](const WorkArea& t) { return t.number(freq) > kThreshold; });
  for (mh1a.go_top(); !mh1a.eof(); mh1a.skip()) {
    columns.push_back({std::string(mh1a.get(term)), static_cast<int64_t>(columns.size()) + 1});
    mh1a.put_number(vrecno, static_cast<double>(columns.size()));
  }
  return columns;
}

void write_matrix(DirectOutput& out, WorkArea& ti, WorkArea& rows, const std::vector<Column>& columns) {
  // A term finds the lowest-numbered visible record with the same
  // full-width term, the first in record order among the columns.
  std::unordered_map<std::string, int64_t> column_of;
  for (const Column& c : columns) column_of.emplace(c.term, c.number);

  // An article's rows are those whose key equals its own in full width, in
  // record order; fields of different widths never match.
  std::unordered_map<std::string, std::vector<int64_t>> article_columns;
  const int ti_key = ti.field_index("nr"), row_key = need_field(rows, "nr"), row_term = need_field(rows, "mh");
  const bool same_width = ti_key >= 0 && row_key >= 0 &&
                          ti.fields()[static_cast<size_t>(ti_key)].width ==
                              rows.fields()[static_cast<size_t>(row_key)].width;
  if (same_width && row_term >= 0) {
    for (rows.go_top(); !rows.eof(); rows.skip()) {
      auto found = column_of.find(std::string(rows.get(row_term)));
      if (found != column_of.end()) article_columns[std::string(rows.get(row_key))].push_back(found->second);
    }
  }

  const size_t width = columns.size();
  std::string line;
  ti.go_top();
  const int key = ti.eof() ? -1 : need_field(ti, "nr");
  for (; !ti.eof(); ti.skip()) {
    line.assign(width, '0');
    if (key >= 0) {
      auto found = article_columns.find(std::string(ti.get(key)));
      if (found != article_columns.end())
        for (int64_t c : found->second) line[static_cast<size_t>(c - 1)] = '1';
    }
    out.print(line);
  }
}

void write_syntax(Runtime& rt, std::vector<Column> columns) {
  std::string dir = files::current_dir();
  std::replace(dir.begin(), dir.end(), '\\', '/');
  dir += "/mtrx.";
  const std::string c = text::plain(static_cast<int64_t>(columns.size()));
  rt.out.print("Data list file= '" + dir + "txt'  / v1 to v" + c + " 1-" + c + " .");
  rt.out.print("Save outfile =  '" + dir + "sav'.");
  rt.out.print("Variable labels");
  // Term order; equal terms in record order.
  std::stable_sort(columns.begin(), columns.end(), [](const Column& a, const Column& b) { return a.term < b.term; });
  for (const Column& column : columns)
    rt.out.print("   v" + text::plain(column.number) + " '" + std::string(text::trim_right(column.term)) + "' /");
  rt.out.print(".");
}

}  // namespace

void write_occurrence_matrix(Runtime& rt) {
  rt.console.clear();  // blank to the end of the run
  rt.db.close_all();
  rt.out.set_echo(false);
  files::erase("temp.txt");

  WorkArea& ti = rt.db.select(1);
  ti.open("ti.dbf");
  WorkArea& mh1a = rt.db.select(2);
  mh1a.open("mh1.dbf");
  mh1a.copy_to("mh1a.dbf");
  mh1a.open("mh1a.dbf");
  std::vector<Column> columns = number_columns(mh1a);
  mh1a.index_on({{"mh"}}, "cr2.idx");
  WorkArea& rows = rt.db.select(3);
  rows.open("mh.dbf");
  rows.index_on({{"nr"}}, "nr3.idx");
  rows.clear_orders();  // the rows are read once, in record order

  // The matrix goes straight to mtrx.txt: its capture in temp.txt would be
  // replaced by the syntax's at once.
  DirectOutput matrix(rt.alert, "mtrx.txt");
  write_matrix(matrix, ti, rows, columns);
  matrix.close();

  files::erase("temp.txt");
  rt.out.attach_text("temp.txt");
  rt.out.set_text_on(true);
  write_syntax(rt, std::move(columns));
  rt.out.detach_text();
  finish_output("mtrx.sps");
}

}  // namespace tesmur::network
