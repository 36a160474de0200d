// The fixed-column text import: one new record per line, the line cut into
// consecutive pieces, one per field in field order. For the cut every text
// field is widened by 50 and every numeric field by 5 (other fields keep
// their width; memo fields take no piece); characters past the widened
// record are ignored. Each piece is stored by the field put, so a text field
// keeps its first characters and a numeric one reads the piece as a number;
// a blank piece leaves its field blank, so an empty line gives a blank record.

#include "platform/alert.h"
#include "platform/engine.h"
#include "platform/line_reader.h"
#include "platform/table.h"
#include "platform/text.h"

namespace tesmur {

void WorkArea::append_from_fixed(std::string_view from, const std::function<void(WorkArea&)>& then) {
  const std::string file = with_extension(from, ".txt");
  const std::string where = "append from " + file;
  LineReader reader;
  if (!open_input(file, reader, where)) return;
  // Every line gives a row, the last one too when it holds only line-end
  // bytes: such a line is blank, not the end of the file.
  reader.keep_bare_last_line();
  struct Piece {
    int field;
    size_t start;
    size_t width;
  };
  std::vector<Piece> pieces;
  size_t start = 0;
  for (size_t f = 0; f < table_->dbf().fields().size(); ++f) {
    const FieldDef& field = table_->dbf().fields()[f];
    if (field.type == 'M') continue;
    size_t width = static_cast<size_t>(field.width);
    if (field.type == 'C') width += 50;
    if (field.type == 'N') width += 5;
    pieces.push_back({static_cast<int>(f), start, width});
    start += width;
  }
  std::string line;
  while (table_ && reader.next(&line)) {
    if (!append_record(where.c_str())) return;
    const std::string_view all(line);
    for (const Piece& p : pieces) {
      if (!table_) break;
      const std::string_view piece = p.start < all.size() ? all.substr(p.start, p.width) : std::string_view();
      // A blank piece leaves the field blank, numeric fields included.
      if (text::trim_right(piece).empty()) continue;
      put_text(p.field, piece, "append from");
    }
    if (then && table_ && !eof()) then(*this);
  }
  if (reader.failed()) raise(static_cast<int>(ErrorCode::kReadFailed), where, "cannot read " + file, where);
}

}  // namespace tesmur
