// Console doubles for dialogue tests: keys from a script with a snapshot of
// the screen at every key read, and a display that records positioned texts.
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "platform/console.h"

namespace tesmur::test {

struct Screen {
  std::vector<std::string> rows;
  int cursor_row = 0;
  int cursor_col = 0;
  // The text at a row from a column, `length` characters.
  std::string at(int row, int col, size_t length) const { return rows[row].substr(col, length); }
};

Screen snapshot(const Console& console);

class ScriptedKeys : public KeySource {
 public:
  explicit ScriptedKeys(std::string keys) : keys_(std::move(keys)) {}
  void attach(const Console& console) { console_ = &console; }
  int read_key() override;

  std::vector<Screen> screens;  // the screen as each key was read

 private:
  std::string keys_;
  size_t next_ = 0;
  const Console* console_ = nullptr;
};

class RecordingDisplay : public Display {
 public:
  void clear() override { texts.emplace_back(-1, -1, ""); }
  void text(int row, int col, std::string_view text) override { texts.emplace_back(row, col, std::string(text)); }
  void scroll() override {}
  void cursor(int, int) override {}
  void flush() override {}
  bool shown(int row, int col, const std::string& text) const;

  std::vector<std::tuple<int, int, std::string>> texts;  // clear as (-1, -1)
};

}  // namespace tesmur::test
