// The delimited text layout, written and read back.
//
// As written: one line per visible record in the active order, each line
// (the last too) ended by CR LF, no end-of-file mark. The fields other than
// memo fields, in field order, joined by single commas:
//   C  a double quote, the text without trailing blanks, a double quote;
//      nothing inside is doubled or escaped
//   N  the value in the field's width and decimals, leading blanks removed
//   L  T or F
//   D  the eight digits YYYYMMDD as stored
// As read: each line gives a new record; CR, LF and 0x1A at its end are cut.
// Pieces go to the fields other than memo fields in field order:
//   C  a piece that begins with a double quote runs to the next double quote
//      (commas included), and the rest up to the next comma is skipped;
//      otherwise leading blanks and tabs are skipped and the piece runs to
//      the next comma or the end of the line
//   other types: the text up to the next comma or the end of the line
// A field without a piece left receives an empty one (0 in a numeric field).

#include <cstdio>
#include <memory>

#include "platform/alert.h"
#include "platform/engine.h"
#include "platform/line_reader.h"
#include "platform/table.h"
#include "platform/table_index.h"
#include "platform/text.h"

namespace tesmur {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

void append_value(const FieldDef& field, std::string_view stored, std::string* line) {
  switch (field.type) {
    case 'C':
      line->push_back('"');
      line->append(text::trim_right(stored));
      line->push_back('"');
      break;
    case 'N':
      line->append(text::trim_left(text::format_number(text::number_from_text(stored), field.width, field.decimals)));
      break;
    case 'L':
      line->push_back(!stored.empty() && (stored[0] == 'T' || stored[0] == 't' || stored[0] == 'Y' || stored[0] == 'y')
                          ? 'T'
                          : 'F');
      break;
    default:
      line->append(text::trim(stored));
      break;
  }
}

}  // namespace

void WorkArea::copy_to_delimited(std::string_view to) {
  if (!require_table("copy to")) return;
  const std::string file = with_extension(to, ".txt");
  const std::string where = "copy to " + file + " delimited";
  std::unique_ptr<std::FILE, FileCloser> out(std::fopen(path_key(file).c_str(), "wb"));
  if (!out) {
    raise(static_cast<int>(ErrorCode::kCannotCreate), where, "cannot create " + file, where);
    return;
  }
  std::setvbuf(out.get(), nullptr, _IOFBF, 1 << 16);
  const std::vector<FieldDef>& fields = table_->dbf().fields();
  std::string line;
  bool ok = true;
  for (top(); table_ && !eof() && ok; step_forward(), settle_forward()) {
    line.clear();
    bool first = true;
    for (size_t f = 0; f < fields.size(); ++f) {
      if (fields[f].type == 'M') continue;
      if (!first) line.push_back(',');
      first = false;
      append_value(fields[f], get(static_cast<int>(f)), &line);
    }
    line.append("\r\n");
    ok = std::fwrite(line.data(), 1, line.size(), out.get()) == line.size();
  }
  ok = std::fflush(out.get()) == 0 && ok;
  ok = std::fclose(out.release()) == 0 && ok;
  if (!ok) raise(static_cast<int>(ErrorCode::kWriteFailed), where, "cannot write " + file, where);
}

bool WorkArea::open_input(const std::string& file, LineReader& reader, const std::string& where) {
  if (!require_table("append from")) return false;
  if (reader.open(path_key(file))) return true;
  raise(static_cast<int>(ErrorCode::kCannotOpen), where, "cannot open " + file, where);
  return false;
}

void WorkArea::append_from_delimited(std::string_view from) {
  const std::string file = with_extension(from, ".txt");
  const std::string where = "append from " + file;
  LineReader reader;
  if (!open_input(file, reader, where)) return;
  std::vector<int> targets;
  std::vector<bool> is_text;
  for (size_t f = 0; f < table_->dbf().fields().size(); ++f) {
    const FieldDef& field = table_->dbf().fields()[f];
    if (field.type == 'M') continue;
    targets.push_back(static_cast<int>(f));
    is_text.push_back(field.type == 'C');
  }
  std::string line;
  while (table_ && reader.next(&line)) {
    if (!append_record(where.c_str())) return;
    size_t pos = 0;  // past the end of the line: no piece left
    for (size_t i = 0; i < targets.size() && table_; ++i) {
      std::string_view piece;
      if (pos <= line.size()) {
        if (is_text[i] && pos < line.size() && line[pos] == '"') {
          const size_t quote = line.find('"', pos + 1);
          const size_t end = quote == std::string::npos ? line.size() : quote;
          piece = std::string_view(line).substr(pos + 1, end - pos - 1);
          const size_t comma = line.find(',', end);
          pos = comma == std::string::npos ? line.size() + 1 : comma + 1;
        } else {
          if (is_text[i]) {
            while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
          }
          const size_t comma = line.find(',', pos);
          const size_t end = comma == std::string::npos ? line.size() : comma;
          piece = std::string_view(line).substr(pos, end - pos);
          pos = comma == std::string::npos ? line.size() + 1 : comma + 1;
        }
      }
      put_text(targets[i], piece, "append from");
    }
  }
  if (reader.failed()) raise(static_cast<int>(ErrorCode::kReadFailed), where, "cannot read " + file, where);
}

}  // namespace tesmur
