// The run-time error alert. Every failure that the system does not test for
// itself surfaces here: the user aborts the run or ignores the error, and the
// failed operation then gives its empty, zero or false result.
#pragma once

#include <exception>
#include <map>
#include <string>

namespace tesmur {

class Console;

enum class ErrorKind { kRunTime, kIO };

// Error codes shown on the alert.
enum class ErrorCode : int {
  kNoDatabase = 1,      // "No database opened"
  kFieldNotFound = 2,   // a field name the open table lacks
  kValueTooWide = 3,    // a text or number too wide for its field
  kCannotCreate = 4,    // a table, index or text file that cannot be created
  kCannotOpen = 5,      // an index or input file that cannot be opened
  kWriteFailed = 6,     // a full disk or another write failure
  kCorruptTable = 7,    // a table or memo file that is damaged or truncated
  kReadFailed = 8,      // a read failure
  kBadStructure = 9,    // a structure table row that defines no valid field
  kFieldNotText = 10,   // a field read as text that is not a character field
  kKeyWidths = 11,      // article keys of different widths in ti.dbf and mh.dbf
};

struct AlertInfo {
  ErrorKind kind = ErrorKind::kRunTime;
  ErrorCode code = ErrorCode::kNoDatabase;
  std::string where;  // the operation and what it acted on, for the heading
  std::string text;   // the error text, in words a user understands
  std::string place;  // identifies the place for "ignore all here"; `where` without record numbers
};

// Thrown by Abort; the program's entry closes all tables and exits with 2.
class AbortRun : public std::exception {
 public:
  const char* what() const noexcept override { return "run aborted"; }
};

class Alert {
 public:
  virtual ~Alert() = default;
  // Returns when the error is to be ignored; throws AbortRun on Abort.
  virtual void raise(const AlertInfo& info) = 0;
};

// The alert shown on the console: Abort, Ignore (confirmed with "Yes,ignore
// error" or declined with "No,error message") and Skip all, which ignores
// every later alert of the same code at the same place. The choice is picked
// by its first letter. At the end of input it answers Abort.
class ConsoleAlert : public Alert {
 public:
  explicit ConsoleAlert(Console& console) : console_(console) {}
  void raise(const AlertInfo& info) override;

  // Heading line: kind, " error ", code, " in ", where.
  static std::string heading(const AlertInfo& info);

  // Also writes the heading and the error text to standard error, one line
  // each, so that a run whose output is no terminal says why it stopped.
  void set_echo_to_stderr(bool on) { echo_to_stderr_ = on; }

 private:
  Console& console_;
  std::map<std::pair<int, std::string>, bool> skipped_;
  bool echo_to_stderr_ = false;
};

// Ignores everything; for tests and tools that expect no alert at all it
// also counts what it saw.
class CountingAlert : public Alert {
 public:
  void raise(const AlertInfo& info) override {
    ++count;
    last = info;
    if (abort) throw AbortRun();
  }
  int count = 0;
  bool abort = false;
  AlertInfo last;
};

}  // namespace tesmur
