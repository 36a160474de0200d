// The run-time error alert: a framed box in the middle of the screen. The
// rows it covers are kept and put back once the user answers, so the screen
// reads as before when the run goes on.
//
//   +--------------------------------------------------------------+
//   | I/O error 6 in print to temp.txt                             |
//   | The file temp.txt cannot be written: No space left on        |
//   | device.                                                      |
//   |                                                              |
//   | Abort   Ignore   Skip all                                    |
//   | Skip all: ignore this error here for the rest of the run.    |
//   +--------------------------------------------------------------+
//
// Ignore swaps the last two lines for "Yes,ignore error   No,error message".
#include "platform/alert.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace tesmur {
namespace {

constexpr int kBoxLeft = 8;
constexpr int kInner = 60;  // text columns inside the frame
constexpr size_t kMaxHeadingLines = 2;
constexpr size_t kMaxTextLines = 4;

constexpr std::string_view kChoices = "Abort   Ignore   Skip all";
constexpr std::string_view kSkipNote = "Skip all: ignore this error here for the rest of the run.";
constexpr std::string_view kConfirm = "Yes,ignore error   No,error message";

// Breaks a text into lines of at most `width` characters at blanks; a word
// longer than a line is cut. At most `max_lines` lines are kept.
std::vector<std::string> wrap(std::string_view text, size_t width, size_t max_lines) {
  std::vector<std::string> lines;
  std::string line;
  size_t i = 0;
  while (i < text.size() && lines.size() < max_lines) {
    size_t end = text.find(' ', i);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(i, end - i);
    i = end + 1;
    if (word.empty()) continue;
    size_t need = line.empty() ? word.size() : line.size() + 1 + word.size();
    if (need > width && !line.empty()) {
      lines.push_back(line);
      line.clear();
    }
    while (word.size() > width && lines.size() < max_lines) {
      lines.emplace_back(word.substr(0, width));
      word.remove_prefix(width);
    }
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty() && lines.size() < max_lines) lines.push_back(line);
  if (lines.empty()) lines.emplace_back();
  return lines;
}

int upper(int key) { return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key; }

// The box on the console, with what it covers kept for restore().
class AlertBox {
 public:
  AlertBox(Console& console, const AlertInfo& info) : console_(console) {
    for (std::string& line : wrap(ConsoleAlert::heading(info), kInner, kMaxHeadingLines)) {
      body_.push_back(std::move(line));
    }
    for (std::string& line : wrap(info.text, kInner, kMaxTextLines)) body_.push_back(std::move(line));
    body_.emplace_back();
    choice_line_ = body_.size();
    body_.emplace_back();  // the choices
    body_.emplace_back();  // a note on them

    int height = static_cast<int>(body_.size()) + 2;
    top_ = (Console::kRows - height) / 2;
    for (int row = top_; row < top_ + height; ++row) saved_.push_back(console_.row_text(row));
    saved_row_ = console_.cursor_row();
    saved_col_ = console_.cursor_col();
  }

  void show(std::string_view choices, std::string_view note) {
    body_[choice_line_] = choices;
    body_[choice_line_ + 1] = note;
    std::string frame = "+" + std::string(kInner + 2, '-') + "+";
    console_.say(top_, kBoxLeft, frame);
    for (size_t i = 0; i < body_.size(); ++i) {
      std::string line = "| " + body_[i];
      line.resize(kInner + 2, ' ');
      console_.say(top_ + 1 + static_cast<int>(i), kBoxLeft, line + " |");
    }
    console_.say(top_ + 1 + static_cast<int>(body_.size()), kBoxLeft, frame);
    console_.move_cursor(top_ + 1 + static_cast<int>(choice_line_),
                         kBoxLeft + 2 + static_cast<int>(choices.size()));
  }

  void restore() {
    console_.restore_rows(top_, saved_);
    console_.move_cursor(saved_row_, saved_col_);
  }

 private:
  Console& console_;
  std::vector<std::string> body_;
  size_t choice_line_ = 0;  // index in body_ of the choices
  int top_ = 0;
  std::vector<std::string> saved_;
  int saved_row_ = 0;
  int saved_col_ = 0;
};

}  // namespace

std::string ConsoleAlert::heading(const AlertInfo& info) {
  std::string kind = info.kind == ErrorKind::kIO ? "I/O" : "Run-time";
  return kind + " error " + std::to_string(static_cast<int>(info.code)) + " in " + info.where;
}

void ConsoleAlert::raise(const AlertInfo& info) {
  std::pair<int, std::string> place(static_cast<int>(info.code), info.place);
  if (skipped_.count(place) != 0) return;
  if (echo_to_stderr_) {
    std::fprintf(stderr, "%s\n%s\n", heading(info).c_str(), info.text.c_str());
    std::fflush(stderr);
  }

  AlertBox box(console_, info);
  bool confirming = false;
  box.show(kChoices, kSkipNote);
  for (;;) {
    int key = console_.read_key();
    if (key == kKeyEnd) {
      box.restore();
      throw AbortRun();
    }
    key = upper(key);
    if (!confirming) {
      if (key == 'A') {
        box.restore();
        throw AbortRun();
      }
      if (key == 'S') {
        skipped_[place] = true;
        box.restore();
        return;
      }
      if (key == 'I') {
        confirming = true;
        box.show(kConfirm, "");
      }
    } else {
      if (key == 'Y') {
        box.restore();
        return;
      }
      if (key == 'N') {
        confirming = false;
        box.show(kChoices, kSkipNote);
      }
    }
  }
}

}  // namespace tesmur
