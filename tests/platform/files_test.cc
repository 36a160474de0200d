/*
 * Tests the handle-based file helpers: open, create, read, write and close return values, read
 * error reporting, exists, plain and wildcard erase, the folder lock and the current folder. Each
 * test first makes a test::TempDir, which becomes the current folder (the last test checks this),
 * so every relative name lands in a fresh folder. Handles from open_read, create and lock_folder
 * are all released through files::close.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "support/program.h"
#include "support/temp_dir.h"

namespace tesmur {
namespace {

using test::read_file;

// Binary mode keeps the bytes untranslated; the temporary stream closes at the end of the
// statement, so the file is complete before the next call reads it.
void put(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}

// Every return value of the handle, read and write operations, one row each:
// `run` performs the case in a fresh folder holding "in.txt" = "abcdef" and
// returns the operation's result; `after` is the buffer or file it leaves.
TEST(FilesTest, ReturnValues) {
  struct Case {
    const char* name;
    std::function<int(std::string& after)> run;
    int result;
    std::string after;
  };
  // Opens in.txt, first reads `skip` bytes to move the position, then reads `n` bytes into a copy
  // of `buffer`. Example: "XXXX" with n=4 and skip=4 over "abcdef" gets only "ef", so the result
  // is 2 and the buffer "efXX".
  auto read_into = [](std::string buffer, int n, int skip = 0) {
    return [buffer, n, skip](std::string& after) {
      int h = files::open_read("in.txt");
      std::string skipped(static_cast<size_t>(skip), ' ');
      if (skip > 0) files::read(h, skipped, skip);
      after = buffer;
      int got = files::read(h, after, n);
      files::close(h);
      return got;
    };
  };
  // Closing before read_file makes sure the written bytes are in the file when it is read back.
  auto write_out = [](std::string bytes, int count) {
    return [bytes, count](std::string& after) {
      int h = files::create("out.txt");
      int put_count = files::write(h, bytes, count);
      files::close(h);
      after = read_file("out.txt");
      return put_count;
    };
  };
  const Case cases[] = {
      {"read fills the start of the buffer", read_into("XXXXX", 3), 3, "abcXX"},
      {"read of all", read_into("123456", 6), 6, "abcdef"},
      {"read past the end gives the rest", read_into("XXXX", 4, 4), 2, "efXX"},
      {"read at the end gives 0", read_into("XX", 2, 6), 0, "XX"},
      {"read into a shorter buffer gives -1", read_into("XX", 3), -1, "XX"},
      {"read of 0 bytes", read_into("XX", 0), 0, "XX"},
      {"write of a count", write_out("hello", 3), 3, "hel"},
      {"write of a count past the length", write_out("hello", 9), 5, "hello"},
      {"write of 0 writes nothing", write_out("hello", 0), 0, ""},
      {"write without a count writes all", write_out("hello", -1), 5, "hello"},
      {"open of a missing file gives -1",
       [](std::string&) { return files::open_read("missing.txt"); }, -1, ""},
      {"create in a missing folder gives -1",
       [](std::string&) { return files::create("no/such/out.txt"); }, -1, ""},
      {"create empties an existing file",
       [](std::string& after) {
         int h = files::create("in.txt");
         files::close(h);
         after = read_file("in.txt");
         // Maps any valid handle to 1, so the case does not depend on which handle number create
         // hands out.
         return h >= 0 ? 1 : -1;
       },
       1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder per case, so an out.txt or an emptied in.txt from an earlier case cannot
    // affect a later one.
    test::TempDir dir;
    put("in.txt", "abcdef");
    std::string after;
    EXPECT_EQ(c.run(after), c.result);
    EXPECT_EQ(after, c.after);
  }
}

TEST(FilesTest, ReadTellsAFailureFromTheEnd) {
  test::TempDir dir;
  put("in.txt", "abc");
  std::filesystem::create_directory("folder");
  std::string buffer(4, ' ');
  // Starting at -1 proves that read sets the error to 0 rather than leaving it untouched.
  int error = -1;
  const int file = files::open_read("in.txt");
  EXPECT_EQ(files::read(file, buffer, 4, error), 3);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(files::read(file, buffer, 4, error), 0);  // the end
  EXPECT_EQ(error, 0);
  files::close(file);
  const int folder = files::open_read("folder");  // opens, but cannot be read
  ASSERT_GE(folder, 0);
  EXPECT_EQ(files::read(folder, buffer, 4, error), 0);
  EXPECT_EQ(error, EISDIR);
  // Only the four-argument read tells a failure from the end; here both return 0.
  EXPECT_EQ(files::read(folder, buffer, 4), 0);  // without the error: as at the end
  files::close(folder);
}

TEST(FilesTest, ExistsOnlyForRegularFiles) {
  test::TempDir dir;
  put("core.dbf", "x");
  std::filesystem::create_directory("folder");
  EXPECT_TRUE(files::exists("core.dbf"));
  EXPECT_FALSE(files::exists("folder"));
  EXPECT_FALSE(files::exists("missing.dbf"));
  // Names are compared case-sensitively, so the upper-case name does not match core.dbf.
  EXPECT_FALSE(files::exists("CORE.DBF"));
}

TEST(FilesTest, EraseIsSilent) {
  test::TempDir dir;
  put("a.txt", "x");
  files::erase("a.txt");
  EXPECT_FALSE(std::filesystem::exists("a.txt"));
  files::erase("a.txt");  // already gone: nothing happens
  std::filesystem::create_directory("folder");
  files::erase("folder");
  EXPECT_TRUE(std::filesystem::exists("folder"));
}

TEST(FilesTest, EraseMatchingWildcards) {
  test::TempDir dir;
  // `*` matches any run and `?` exactly one character: "a?.dbf" takes ab.dbf but neither abc.dbf
  // nor xb.dbf, and "*.ntx" misses "a.ntxx" and the dotless "ntx".
  for (const char* name : {"a.ntx", "bb.ntx", "a.ntxx", "ntx", "ab.dbf", "abc.dbf", "xb.dbf"}) {
    put(name, "x");
  }
  std::filesystem::create_directory("d.ntx");
  files::erase_matching("*.ntx");
  files::erase_matching("a?.dbf");
  for (const char* gone : {"a.ntx", "bb.ntx", "ab.dbf"}) {
    EXPECT_FALSE(std::filesystem::exists(gone)) << gone;
  }
  for (const char* kept : {"a.ntxx", "ntx", "abc.dbf", "xb.dbf", "d.ntx"}) {
    EXPECT_TRUE(std::filesystem::exists(kept)) << kept;
  }
  files::erase_matching("*");
  EXPECT_TRUE(std::filesystem::exists("d.ntx"));  // folders are never erased
  EXPECT_FALSE(std::filesystem::exists("xb.dbf"));
}

// The lock holds against every other taker, in this process too, until its
// handle is closed; it writes nothing in the folder and binds no other folder.
TEST(FilesTest, FolderLockIsExclusiveUntilClosed) {
  test::TempDir dir;
  const int held = files::lock_folder();
  ASSERT_GE(held, 0);
  // A second take from the same process fails while the first handle is open.
  EXPECT_EQ(files::lock_folder(), files::kFolderBusy);
  // An empty folder shows that the lock left no file behind.
  EXPECT_TRUE(std::filesystem::is_empty("."));
  {
    // The nested folder becomes current, so its lock is separate and succeeds; leaving the scope
    // returns to `dir`.
    test::TempDir other;
    const int elsewhere = files::lock_folder();
    EXPECT_GE(elsewhere, 0);
    files::close(elsewhere);
  }
  files::close(held);
  const int again = files::lock_folder();
  EXPECT_GE(again, 0);
  files::close(again);
}

TEST(FilesTest, CurrentDirIsAbsoluteWithoutTrailingSeparator) {
  test::TempDir dir;
  std::string here = files::current_dir();
  EXPECT_EQ(here, std::filesystem::current_path().string());
  EXPECT_EQ(std::filesystem::canonical(here), std::filesystem::canonical(dir.path()));
  EXPECT_NE(here.back(), '/');
  // At the root the separator is the whole path and is kept.
  ASSERT_EQ(chdir("/"), 0);  // the folder's destructor goes back
  EXPECT_EQ(files::current_dir(), "/");
}

}  // namespace
}  // namespace tesmur
