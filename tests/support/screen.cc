/*
 * Copies a Console's rows and cursor into a Screen, and gives the scripted key source and the
 * recording display their logic.
 */
#include "support/screen.h"

namespace tesmur::test {

Screen snapshot(const Console& console) {
  Screen screen;
  for (int row = 0; row < Console::kRows; ++row) screen.rows.push_back(console.row_text(row));
  screen.cursor_row = console.cursor_row();
  screen.cursor_col = console.cursor_col();
  return screen;
}

int ScriptedKeys::read_key() {
  // The snapshot comes before every read, including one that returns kKeyEnd, so a script read to
  // its end leaves one more screen than keys.
  if (console_) screens.push_back(snapshot(*console_));
  if (next_ >= keys_.size()) return kKeyEnd;
  unsigned char key = static_cast<unsigned char>(keys_[next_++]);
  return key == '\n' ? kKeyEnter : key;
}

bool RecordingDisplay::shown(int row, int col, const std::string& text) const {
  for (const auto& [r, c, t] : texts)
    if (r == row && c == col && t == text) return true;
  return false;
}

}  // namespace tesmur::test
