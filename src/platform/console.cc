// The screen model behind every console operation. The model is the truth:
// the display only follows it, so tests read rows and cursor from here.
#include "platform/console.h"

#include <algorithm>

namespace tesmur {
namespace {

constexpr std::string_view kDefaultWaitPrompt = "Press any key to continue ... ";

int clamp(int value, int low, int high) { return std::min(std::max(value, low), high); }

}  // namespace

int StringKeys::read_key() {
  if (next_ >= keys_.size()) return kKeyEnd;
  unsigned char key = static_cast<unsigned char>(keys_[next_++]);
  if (key == '\n' || key == '\r') return kKeyEnter;
  return key;
}

Console::Console(KeySource& keys, Display* display)
    : keys_(keys), display_(display), rows_(kRows, std::string(kCols, ' ')) {}

void Console::clear() {
  for (std::string& row : rows_) row.assign(kCols, ' ');
  row_ = 0;
  col_ = 0;
  if (display_ != nullptr) {
    display_->clear();
    show_now();
  }
}

// Every text lands here. The cursor may stand on column kCols, just past the
// right edge, when a text fills the row.
void Console::put_text(int row, int col, std::string_view text) {
  row = clamp(row, 0, kRows - 1);
  col = clamp(col, 0, kCols);
  std::string_view shown = text.substr(0, std::min<size_t>(text.size(), kCols - col));
  rows_[row].replace(col, shown.size(), shown);
  row_ = row;
  col_ = col + static_cast<int>(shown.size());
  // An empty text still reaches the display: a transcript shows the line.
  if (display_ != nullptr) display_->text(row, col, shown);
}

void Console::line_break() {
  col_ = 0;
  if (row_ < kRows - 1) {
    ++row_;
    return;
  }
  rows_.erase(rows_.begin());
  rows_.emplace_back(kCols, ' ');
  if (display_ != nullptr) display_->scroll();
}

void Console::show_cursor() {
  if (display_ != nullptr) display_->cursor(row_, col_);
}

// The run may work for long before it next reads a key; what it has just
// drawn (a notice, a blank screen, an echoed line) shows meanwhile.
void Console::show_now() {
  show_cursor();
  if (display_ != nullptr) display_->flush();
}

void Console::say(int row, int col, std::string_view text) {
  put_text(row, col, text);
  show_now();
}

char Console::question(int row, int col, std::string_view text, char preset) {
  put_text(row, col, text);
  // One blank column between the text and the field.
  int field_row = row_;
  int field_col = std::min(col_ + 1, kCols - 1);
  char answer = preset;
  rows_[field_row][field_col] = preset;
  if (display_ != nullptr) {
    display_->highlight(field_row, field_col, std::string_view(&preset, 1));
    display_->cursor(field_row, field_col);
  }
  int key = read_key();
  // Enter keeps the field, which still shows the preset; Esc and the end of
  // input keep the preset; any other byte is the answer, as typed.
  if (key != kKeyEnter && key != kKeyEsc && key != kKeyEnd) answer = static_cast<char>(key);
  put_text(field_row, field_col, std::string_view(&answer, 1));
  show_cursor();
  return answer;
}

int Console::wait(std::string_view prompt) {
  line_break();
  put_text(row_, 0, prompt.empty() ? kDefaultWaitPrompt : prompt);
  show_cursor();
  return read_key();
}

void Console::print_line(std::string_view text) {
  line_break();
  put_text(row_, 0, text);
  show_now();
}

int Console::read_key() {
  if (display_ != nullptr) display_->flush();
  int key = keys_.read_key();
  if (key == kKeyEnd) input_ended_ = true;
  return key;
}

void Console::restore_rows(int first_row, const std::vector<std::string>& rows) {
  for (size_t i = 0; i < rows.size(); ++i) {
    int row = first_row + static_cast<int>(i);
    if (row < 0 || row >= kRows) continue;
    std::string& line = rows_[row];
    line = rows[i].substr(0, kCols);
    line.resize(kCols, ' ');
    if (display_ != nullptr) display_->redraw(row, line);
  }
}

void Console::move_cursor(int row, int col) {
  row_ = clamp(row, 0, kRows - 1);
  col_ = clamp(col, 0, kCols);
  show_cursor();
}

std::string Console::row_text(int row) const {
  if (row < 0 || row >= kRows) return std::string(kCols, ' ');
  return rows_[row];
}

}  // namespace tesmur
