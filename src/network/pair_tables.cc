#include "network/pair_tables.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "platform/runtime.h"
#include "platform/text.h"

namespace tesmur::network {
namespace {

constexpr int kCountWidth = 8;


}  // namespace

WorkArea& create_pair_table(Runtime& rt, std::string_view table, std::string_view left, std::string_view count) {
  WorkArea& area = rt.db.select(7);
  files::erase("temp.dbf");
  area.create_structure_table("temp.dbf");
  const std::string_view rows[][3] = {{left, "c", "49"}, {"mh", "c", "49"}, {count, "n", "8"}};
  for (const auto& row : rows) {
    area.append_blank();
    area.put("field_name", row[0]);
    area.put("field_type", row[1]);
    area.put("field_len", row[2]);
  }
  area.create_from(table, "temp.dbf");
  return area;
}

namespace {

// Whether the table has the three fields of its definition, so that its
// rows can be laid out here as the field put would store them.
bool laid_out(const WorkArea& table) {
  const auto& fields = table.fields();
  return fields.size() == 3 && fields[0].type == 'C' && fields[0].width == 49 && fields[1].type == 'C' &&
         fields[1].width == 49 && fields[2].type == 'N' && fields[2].width == kCountWidth &&
         fields[2].decimals == 0;
}

// The stored bytes of a pair row: a count too wide for its field is blank,
// as the alert's Ignore leaves it.
void pair_record(const PairCounts& pairs, size_t row, const TextIds& left, const TextIds& right,
                 std::string& record) {
  record.resize(1 + 2 * kPairTextWidth + kCountWidth);
  record[0] = ' ';
  std::memcpy(record.data() + 1, left.text(pairs.left(row)).data(), kPairTextWidth);
  std::memcpy(record.data() + 1 + kPairTextWidth, right.text(pairs.right(row)).data(), kPairTextWidth);
  char* count = record.data() + 1 + 2 * kPairTextWidth;
  std::memset(count, ' ', kCountWidth);
  // The count right-aligned, as text::right lays it out.
  if (pairs.stored(row) >= 0) {
    uint64_t n = static_cast<uint64_t>(pairs.stored(row));
    char* digit = count + kCountWidth;
    do {
      *--digit = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n != 0);
  }
}

}  // namespace

void append_pairs(WorkArea& table, const PairCounts& pairs, const TextIds& left, const TextIds& right) {
  const bool fast = laid_out(table);
  constexpr size_t kBatch = 4096;  // rows laid out before they are appended
  std::string record, batch;
  for (size_t row = 0; row < pairs.size(); ++row) {
    if (fast && pairs.alerts(row) == 0) {
      pair_record(pairs, row, left, right, record);
      batch += record;
      if (batch.size() >= kBatch * record.size()) {
        table.append_records_bytes(batch);
        batch.clear();
      }
    } else {
      table.append_records_bytes(batch);
      batch.clear();
      table.append_blank();
      table.put(0, text::trim_right(left.text(pairs.left(row))));
      table.put(1, text::trim_right(right.text(pairs.right(row))));
      // Each too-wide store raises the alert and leaves the field blank.
      for (uint64_t alert = 0; alert < pairs.alerts(row); ++alert)
        table.put_number(2, static_cast<double>(PairCounts::kFieldLimit));
      if (pairs.stored(row) >= 0) table.put_number(2, static_cast<double>(pairs.stored(row)));
    }
  }
  table.append_records_bytes(batch);
}

WorkArea& write_vertex_table(Runtime& rt, WorkArea& table, int area, const VertexSide& side, std::string_view to,
                             const PairCounts& pairs, const TextIds& left, const TextIds& right) {
  files::erase(to);
  table.copy_structure(to);
  // The rows are those of the pair table; laid out from memory, they need
  // not be read back from it.
  const bool fast = laid_out(table);
  WorkArea& vertices = rt.db.select(area);
  vertices.open(to);
  std::string record;
  for (uint32_t row : side.first_row) {
    if (fast) {
      pair_record(pairs, row, left, right, record);
    } else {
      table.go_to(static_cast<int64_t>(row) + 1);
      record = table.record_bytes();
    }
    vertices.append_record_bytes(record);
  }
  return vertices;
}

namespace {

void write_network(DirectOutput& out, const PairCounts& pairs, const TextIds& left_texts, const VertexSide& left,
                   const TextIds& right_texts, const VertexSide& right) {
  const int64_t l = static_cast<int64_t>(left.ids.size());
  const int64_t r = static_cast<int64_t>(right.ids.size());
  out.print("*Vertices " + text::plain(l + r) + "   " + text::plain(l));
  std::string line;
  for (int64_t k = 0; k < l; ++k) {
    line = text::plain(k + 1) + "   \"";
    line += text::trim_right(left_texts.text(left.ids[static_cast<size_t>(k)]));
    line += '"';
    out.print(line);
  }
  for (int64_t j = 0; j < r; ++j) {
    line = text::plain(l + j + 1) + "   \"";
    line += text::trim_right(right_texts.text(right.ids[static_cast<size_t>(j)]));
    line += '"';
    out.print(line);
  }
  out.print("*Edges");
  for (size_t row = 0; row < pairs.size(); ++row) {
    // The count as the table holds it; a blank field reads as 0.
    const int64_t count = std::max<int64_t>(pairs.stored(row), 0);
    line = text::right(left.vertex[pairs.left(row)], 7);
    line += text::right(l + right.vertex[pairs.right(row)], 10);
    line += text::right(count, kCountWidth);
    out.print(line);
  }
}

}  // namespace

PairNetworkWriter::PairNetworkWriter(Runtime& rt, std::string_view final_name, const PairCounts& pairs,
                                     const TextIds& left_texts, const VertexSide& left, const TextIds& right_texts,
                                     const VertexSide& right)
    : out_(rt.alert, final_name, true),
      // Everything the thread reads stays unchanged until finish().
      thread_([this, &pairs, &left_texts, &left, &right_texts, &right] {
        write_network(out_, pairs, left_texts, left, right_texts, right);
      }) {}

PairNetworkWriter::~PairNetworkWriter() {
  if (thread_.joinable()) thread_.join();
}

void PairNetworkWriter::finish() {
  if (thread_.joinable()) thread_.join();
  out_.close();
}

}  // namespace tesmur::network
