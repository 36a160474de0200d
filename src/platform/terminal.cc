// The console of a real run: what reaches the terminal or the log, and where
// the keys come from.
#include "platform/terminal.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace tesmur {
namespace {

// ---------------------------------------------------------------------------
// Terminal display. The screen occupies the top kRows rows of the terminal;
// a scroll region of that height lets a printed line past the bottom scroll
// just those rows. Output is collected and written at flush().

class TerminalDisplay : public Display {
 public:
  explicit TerminalDisplay(FILE* out) : out_(out) {
    buffer_ += "\x1b[1;" + std::to_string(Console::kRows) + "r";
    unknown_position();
  }

  ~TerminalDisplay() override {
    // Leave the terminal as found: full scroll region, plain attributes, and
    // the shell's prompt on the row below the cursor, so that the last screen
    // stays where it stood (a cursor on the bottom row scrolls it by one).
    buffer_ += "\x1b[r\x1b[0m";
    buffer_ += "\x1b[" + std::to_string(want_row_ + 1) + ";1H\r\n";
    write_out();
  }

  void clear() override {
    buffer_ += "\x1b[0m\x1b[H\x1b[2J";
    at_row_ = 0;
    at_col_ = 0;
  }

  void text(int row, int col, std::string_view text) override {
    if (text.empty()) return;
    move_to(row, col);
    append_printable(text);
    advance(text.size());
  }

  void highlight(int row, int col, std::string_view text) override {
    move_to(row, col);
    buffer_ += "\x1b[7m";
    append_printable(text);
    buffer_ += "\x1b[0m";
    advance(text.size());
  }

  void scroll() override {
    // Index at the bottom margin moves the region's rows up by one.
    buffer_ += "\x1b[" + std::to_string(Console::kRows) + ";1H\x1b" "D";
    at_row_ = Console::kRows - 1;
    at_col_ = 0;
    spill_if_large();
  }

  void cursor(int row, int col) override {
    want_row_ = row;
    want_col_ = col < Console::kCols ? col : Console::kCols - 1;
  }

  void flush() override {
    move_to(want_row_, want_col_);
    write_out();
  }

 private:
  void unknown_position() { at_row_ = -1; }

  void move_to(int row, int col) {
    if (row == at_row_ && col == at_col_) return;
    buffer_ += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
    at_row_ = row;
    at_col_ = col;
  }

  void advance(size_t count) {
    at_col_ += static_cast<int>(count);
    // At the right edge terminals differ on where the cursor stands.
    if (at_col_ >= Console::kCols) unknown_position();
    spill_if_large();
  }

  // Control bytes would move the terminal's cursor away from the model's.
  void append_printable(std::string_view text) {
    for (char c : text) {
      unsigned char byte = static_cast<unsigned char>(c);
      buffer_ += (byte < 0x20 || byte == 0x7F) ? '?' : c;
    }
  }

  void spill_if_large() {
    if (buffer_.size() >= 1 << 16) write_out();
  }

  void write_out() {
    if (!buffer_.empty()) std::fwrite(buffer_.data(), 1, buffer_.size(), out_);
    buffer_.clear();
    std::fflush(out_);
  }

  FILE* out_;
  std::string buffer_;
  int at_row_ = -1;  // where the terminal's cursor stands; -1 when unknown
  int at_col_ = 0;
  int want_row_ = 0;  // where the model's cursor stands
  int want_col_ = 0;
};

// ---------------------------------------------------------------------------
// Transcript display. `pen` is the row and column reached by the transcript's
// last line; a text on another row starts a new line.

class TranscriptDisplay : public Display {
 public:
  explicit TranscriptDisplay(FILE* out) : out_(out) {}
  // The log ends with a line break, so what follows it starts on a line of
  // its own.
  ~TranscriptDisplay() override {
    if (started_) std::fputc('\n', out_);
    flush();
  }

  void clear() override { pen_row_ = -1; }

  void text(int row, int col, std::string_view text) override {
    if (row != pen_row_) {
      if (started_) std::fputc('\n', out_);
      pen_row_ = row;
      pen_col_ = 0;
    }
    for (; pen_col_ < col; ++pen_col_) std::fputc(' ', out_);
    std::fwrite(text.data(), 1, text.size(), out_);
    pen_col_ += static_cast<int>(text.size());
    started_ = true;
  }

  void scroll() override {
    if (pen_row_ >= 0) --pen_row_;
  }

  void cursor(int, int) override {}
  void flush() override { std::fflush(out_); }
  void redraw(int, std::string_view) override { pen_row_ = -1; }

 private:
  FILE* out_;
  bool started_ = false;
  int pen_row_ = -1;
  int pen_col_ = 0;
};

// ---------------------------------------------------------------------------
// Raw mode. The settings found at start are put back by the key source's end,
// at exit, and by the signals that end the process, so a shell is never left
// without echo.

struct termios saved_settings;
volatile sig_atomic_t raw_fd = -1;

void restore_settings() {
  if (raw_fd >= 0) tcsetattr(raw_fd, TCSANOW, &saved_settings);
}

void restore_and_die(int signal_number) {
  restore_settings();
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

struct termios raw_settings;

// Ctrl-Z: the shell gets its settings back while the run is stopped, and the
// run gets raw mode back when it continues.
void suspend(int) {
  int saved_errno = errno;
  restore_settings();
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTSTP, &action, nullptr);
  ::raise(SIGTSTP);  // stops here until SIGCONT
  action.sa_handler = suspend;
  action.sa_flags = SA_NODEFER;
  sigaction(SIGTSTP, &action, nullptr);
  if (raw_fd >= 0) tcsetattr(raw_fd, TCSANOW, &raw_settings);
  errno = saved_errno;
}

bool enter_raw_mode(int fd) {
  if (tcgetattr(fd, &saved_settings) != 0) return false;
  struct termios& raw = raw_settings;
  raw = saved_settings;
  // Keys arrive one byte at a time, unechoed, Enter as CR; Ctrl-C still
  // interrupts the run.
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  static bool hooks_installed = false;
  if (!hooks_installed) {
    hooks_installed = true;
    std::atexit(restore_settings);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
      struct sigaction action = {};
      action.sa_handler = restore_and_die;
      sigemptyset(&action.sa_mask);
      sigaction(signal_number, &action, nullptr);
    }
    struct sigaction action = {};
    action.sa_handler = suspend;
    action.sa_flags = SA_NODEFER;  // the stop must take effect inside the handler
    sigemptyset(&action.sa_mask);
    sigaction(SIGTSTP, &action, nullptr);
  }
  raw_fd = fd;
  if (tcsetattr(fd, TCSANOW, &raw) != 0) {
    raw_fd = -1;
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Keys from a file descriptor.

// How long the rest of an escape sequence may take to follow its Esc; a lone
// Esc key is followed by nothing.
constexpr int kSequenceWaitMs = 50;

class FdKeys : public KeySource {
 public:
  explicit FdKeys(int fd) : fd_(fd), raw_(isatty(fd) && enter_raw_mode(fd)) {}

  ~FdKeys() override {
    if (raw_) {
      restore_settings();
      raw_fd = -1;
    }
  }

  int read_key() override {
    for (;;) {
      int byte = next_byte(-1);
      if (byte < 0) return kKeyEnd;
      if (byte == '\n' || byte == '\r') return kKeyEnter;
      if (!raw_ || byte != kKeyEsc) return byte;
      int second = next_byte(kSequenceWaitMs);
      if (second == '[') {
        // CSI: parameters, then one final byte in 0x40..0x7E.
        int b;
        do b = next_byte(kSequenceWaitMs);
        while (b >= 0 && (b < 0x40 || b > 0x7E));
        continue;
      }
      if (second == 'O') {  // SS3: one more byte
        next_byte(kSequenceWaitMs);
        continue;
      }
      if (second >= 0) pending_ = second;
      return kKeyEsc;
    }
  }

 private:
  // The next byte, or -1 at the end of input (or when `timeout_ms` >= 0
  // passes first).
  int next_byte(int timeout_ms) {
    if (pending_ >= 0) {
      int byte = pending_;
      pending_ = -1;
      return byte;
    }
    if (next_ < filled_) return static_cast<unsigned char>(buffer_[next_++]);
    if (ended_) return -1;
    if (timeout_ms >= 0) {
      struct pollfd p = {fd_, POLLIN, 0};
      int ready;
      do ready = ::poll(&p, 1, timeout_ms);
      while (ready < 0 && errno == EINTR);
      if (ready <= 0) return -1;
    }
    // A terminal hands over what was typed; reading more than one byte at a
    // time is safe there too, since the rest is kept here.
    ssize_t got;
    do got = ::read(fd_, buffer_, sizeof buffer_);
    while (got < 0 && errno == EINTR);
    if (got <= 0) {
      ended_ = true;
      return -1;
    }
    filled_ = static_cast<size_t>(got);
    next_ = 0;
    return static_cast<unsigned char>(buffer_[next_++]);
  }

  int fd_;
  bool raw_;
  bool ended_ = false;
  int pending_ = -1;
  char buffer_[4096];
  size_t filled_ = 0;
  size_t next_ = 0;
};

}  // namespace

std::unique_ptr<Display> make_terminal_display(FILE* out) {
  return std::make_unique<TerminalDisplay>(out);
}

std::unique_ptr<Display> make_transcript_display(FILE* out) {
  return std::make_unique<TranscriptDisplay>(out);
}

std::unique_ptr<KeySource> make_fd_keys(int fd) { return std::make_unique<FdKeys>(fd); }

StdConsole::StdConsole() : output_is_terminal(isatty(STDOUT_FILENO) != 0) {
  keys = make_fd_keys(STDIN_FILENO);
  display = output_is_terminal ? make_terminal_display(stdout) : make_transcript_display(stdout);
  console = std::make_unique<Console>(*keys, display.get());
}

// The console goes first, then the display (which writes its last bytes),
// then the keys (which leave raw mode).
StdConsole::~StdConsole() {
  console.reset();
  display.reset();
  keys.reset();
}

}  // namespace tesmur
