// The text console: an in-memory model of a 25 x 80 screen (rows and columns
// counted from 0), drawn on a real terminal when standard output is one. Keys
// come from the terminal in raw mode, or as plain bytes when standard input is
// not a terminal; tests feed them from a string.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tesmur {

inline constexpr int kKeyEnd = -1;   // no more input
inline constexpr int kKeyEsc = 0x1B;
inline constexpr int kKeyEnter = '\r';

class KeySource {
 public:
  virtual ~KeySource() = default;
  // One key as a byte value, or kKeyEnd at the end of input. A line feed
  // arrives as kKeyEnter.
  virtual int read_key() = 0;
};

// Keys from a fixed string; kKeyEnd once it is used up.
class StringKeys : public KeySource {
 public:
  explicit StringKeys(std::string keys) : keys_(std::move(keys)) {}
  int read_key() override;

 private:
  std::string keys_;
  size_t next_ = 0;
};

// What the console draws on: a terminal, a plain transcript, or nothing. The
// console flushes it after every clear, positioned text and printed line, and
// before every key read.
class Display {
 public:
  virtual ~Display() = default;
  virtual void clear() = 0;
  virtual void text(int row, int col, std::string_view text) = 0;
  // The screen scrolled up by one row (a line printed past the bottom).
  virtual void scroll() = 0;
  virtual void cursor(int row, int col) = 0;
  virtual void flush() = 0;
  // The answer field while its key is awaited, drawn so that it stands out;
  // the plain field follows through text() once the key is read. A display
  // that cannot show emphasis leaves it out.
  virtual void highlight(int /*row*/, int /*col*/, std::string_view /*text*/) {}
  // A whole row put back as it was once an overlay (the alert) closes. A
  // transcript leaves it out: it already holds what the row showed.
  virtual void redraw(int row, std::string_view text) { this->text(row, 0, text); }
};

class Console {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

  // `display` may be null (tests read the model only).
  Console(KeySource& keys, Display* display);

  // Blanks the screen; the cursor goes to row 0, column 0.
  void clear();
  // Shows a text at a row and column whatever the console echo; the cursor
  // stays on the column after it. Text past the right edge is not shown.
  void say(int row, int col, std::string_view text);
  // The question: `text` at row and column, then the one-character answer
  // field one column after the cursor, showing `preset`. Enter keeps the
  // field, a typed character replaces it, Esc or the end of input keeps the
  // preset. Returns the field's content.
  char question(int row, int col, std::string_view text, char preset);
  // A line break, then `prompt` (or "Press any key to continue ... " when
  // empty), then one key press. Returns the key (kKeyEnd at end of input).
  int wait(std::string_view prompt = {});
  // The screen channel of the print-a-line operation: a line break first,
  // then the text from column 0; the screen scrolls at the bottom.
  void print_line(std::string_view text);
  // Reads one key for the alert, once the display shows everything drawn so
  // far; kKeyEnd at the end of input.
  int read_key();
  // True once a key read met the end of input: a dialogue that would ask
  // again and again (the retry question) can stop instead of looping.
  bool input_ended() const { return input_ended_; }

  // For overlays such as the alert: puts back whole rows kept with
  // row_text(), from `first_row` down, and moves the cursor without showing
  // anything.
  void restore_rows(int first_row, const std::vector<std::string>& rows);
  void move_cursor(int row, int col);

  // The model, read by tests and by overlays that put it back.
  std::string row_text(int row) const;  // exactly kCols characters
  int cursor_row() const { return row_; }
  int cursor_col() const { return col_; }

 private:
  void put_text(int row, int col, std::string_view text);
  void line_break();
  void show_cursor();
  void show_now();

  KeySource& keys_;
  Display* display_;
  std::vector<std::string> rows_;
  int row_ = 0;
  int col_ = 0;
  bool input_ended_ = false;
};

// The console of a real run: draws on the terminal when standard output is
// one, writes a plain transcript (no escape sequences) otherwise, and reads
// keys from standard input (raw mode on a terminal).
struct StdConsole {
  StdConsole();
  ~StdConsole();
  std::unique_ptr<KeySource> keys;
  std::unique_ptr<Display> display;
  std::unique_ptr<Console> console;
  bool output_is_terminal = false;
};

}  // namespace tesmur
