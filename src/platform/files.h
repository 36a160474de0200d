// Low-level files of the working folder, with the platform's return values:
// a handle or -1 without a message, byte counts, silent erase.
#pragma once

#include <string>
#include <string_view>

namespace tesmur::files {

int open_read(std::string_view name);     // handle, or -1
int create(std::string_view name);        // new or emptied; handle, or -1
// Reads up to n bytes into the start of `buffer`, which must hold at least n
// bytes (else -1 and nothing read); the bytes past the count stay as they
// were. Returns the count read, 0 at the end.
int read(int handle, std::string& buffer, int n);
// As above; `error` is 0, or the system's error number when a read failed
// (the count is then what came before the failure).
int read(int handle, std::string& buffer, int n, int& error);
// Writes `count` bytes of `bytes` (at most its length; negative: all of it).
// Returns the count written.
int write(int handle, std::string_view bytes, int count = -1);
void close(int handle);
void erase(std::string_view name);        // a failure is silent
bool exists(std::string_view name);
// Erases every file of the working folder whose name matches a pattern with
// "*" and "?" wildcards; failures are silent.
void erase_matching(std::string_view pattern);
// Takes the exclusive lock on the working folder itself, without writing a
// file there. Returns a handle that holds the lock until it is closed;
// kFolderBusy when another process holds it; -1 when the folder cannot be
// locked at all (no permission to open it, a file system without locks).
constexpr int kFolderBusy = -2;
int lock_folder();
// The working folder's absolute path as the system gives it ("/" at the root).
std::string current_dir();

}  // namespace tesmur::files
