// The displays and key sources of a real run, picked by StdConsole: ANSI
// drawing on a terminal, a plain transcript elsewhere; raw keys from a
// terminal, plain bytes from a file or pipe.
#pragma once

#include <cstdio>
#include <memory>

#include "platform/console.h"

namespace tesmur {

// Draws the screen on a terminal with ANSI sequences, buffered until the
// console flushes it or the display ends.
std::unique_ptr<Display> make_terminal_display(FILE* out);

// A readable log without escape sequences: each printed line on a line of
// its own, a text shown elsewhere on a new line indented to its column, a
// text further along the same row padded with blanks up to its column.
// Clearing the screen writes nothing; neither do scrolling and the cursor.
std::unique_ptr<Display> make_transcript_display(FILE* out);

// Keys from a file descriptor: one byte per key, LF and CR as Enter. On a
// terminal it switches to raw mode (restored when the source ends, at exit
// and on the signals that end the process) and drops the escape sequences of
// arrow and function keys.
std::unique_ptr<KeySource> make_fd_keys(int fd);

}  // namespace tesmur
