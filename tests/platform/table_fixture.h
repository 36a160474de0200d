// A working folder with an engine for the table tests, and small helpers to
// fill tables and read them back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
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

// A field descriptor as another writer may store it.
struct RawField {
  std::string name;  // stored as given, any case
  char type;
  int width;
  int decimals = 0;
};

// A table header laid out byte by byte, as another writer may leave it:
// version, record count, header and record length, the field descriptors,
// the terminator and `padding` zero bytes; every other byte zero.
inline std::string raw_header(unsigned char version, uint32_t count, const std::vector<RawField>& fields,
                              size_t padding = 0) {
  const size_t header = 32 + 32 * fields.size() + 1 + padding;
  std::string b(header, '\0');
  b[0] = static_cast<char>(version);
  for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<char>(count >> (8 * i));
  b[8] = static_cast<char>(header & 0xFF);
  b[9] = static_cast<char>(header >> 8);
  int record = 1;
  for (size_t i = 0; i < fields.size(); ++i) {
    const size_t at = 32 + 32 * i;
    b.replace(at, fields[i].name.size(), fields[i].name);
    b[at + 11] = fields[i].type;
    b[at + 16] = static_cast<char>(fields[i].width);
    b[at + 17] = static_cast<char>(fields[i].decimals);
    record += fields[i].width;
  }
  b[10] = static_cast<char>(record & 0xFF);
  b[11] = static_cast<char>(record >> 8);
  b[32 + 32 * fields.size()] = 0x0D;
  return b;
}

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
