// A working folder with an engine for the table tests, and small helpers to
// fill tables and read them back.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/alert.h"
#include "platform/engine.h"
#include "platform/text.h"
#include "support/temp_dir.h"

namespace tesmur::test {

using Row = std::vector<std::string>;

class TableTest : public ::testing::Test {
 protected:
  // Creates `name` with `fields` in `area` and appends the rows, one text per
  // field in field order.
  void make(WorkArea& area, const std::string& name, const std::vector<FieldDef>& fields,
            const std::vector<Row>& rows) {
    area.create(name, fields);
    for (const Row& row : rows) {
      area.append_blank();
      for (size_t f = 0; f < row.size(); ++f) area.put(static_cast<int>(f), row[f]);
    }
  }

  // The trimmed values of one field over the visible records, from the top
  // in the active order.
  static std::vector<std::string> column(WorkArea& area, const std::string& field) {
    std::vector<std::string> out;
    const int f = area.field_index(field);
    for (area.go_top(); !area.eof(); area.skip()) out.emplace_back(text::trim_right(area.get(f)));
    return out;
  }

  static std::vector<int64_t> recnos(WorkArea& area) {
    std::vector<int64_t> out;
    for (area.go_top(); !area.eof(); area.skip()) out.push_back(area.recno());
    return out;
  }

  static std::string bytes_of(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  static void write_bytes(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << bytes;
  }

  TempDir dir;  // first made, last removed: the engine closes its files before
  CountingAlert alert;
  Engine db{alert};
  WorkArea& area = db.select(1);
};

}  // namespace tesmur::test
