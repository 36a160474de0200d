// Memo fields: the block rules of the memo file, reuse and growth, pack, and
// memo files of other writers.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <filesystem>
#include <set>

#include "platform/engine.h"
#include "table_fixture.h"

namespace tesmur::test {
namespace {

const std::vector<FieldDef> kCore = {{"nr", 'C', 8, 0}, {"ab", 'M', 10, 0}};
constexpr size_t kHeader = 32 + 2 * 32 + 1;
constexpr size_t kRecord = 1 + 8 + 10;

uint32_t next_free(const std::string& dbt) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(dbt[static_cast<size_t>(i)]);
  return v;
}

class MemoTest : public TableTest {
 protected:
  void SetUp() override {
    area.create("core", kCore);
    for (int i = 1; i <= 3; ++i) {
      area.append_blank();
      area.put(0, "n" + std::to_string(i));
    }
  }
  // The record's memo field as stored: the block number right-aligned in 10.
  std::string raw_field(int64_t recno) {
    area.close();
    const std::string dbf = bytes_of("core.dbf");
    area.open("core");
    return dbf.substr(kHeader + static_cast<size_t>(recno - 1) * kRecord + 9, 10);
  }
  std::string dbt() {
    area.close();
    std::string bytes = bytes_of("core.dbt");
    area.open("core");
    return bytes;
  }
};

TEST_F(MemoTest, MemoStartsABlockAndEndsWithTwoEndMarks) {
  area.go_to(1);
  area.put("ab", "hello");
  EXPECT_EQ(area.get("ab"), "hello");
  EXPECT_EQ(raw_field(1), "         1");
  const std::string file = dbt();
  ASSERT_EQ(file.size(), 2u * 512);
  EXPECT_EQ(next_free(file), 2u);
  EXPECT_EQ(file.substr(512, 512), "hello\x1A\x1A" + std::string(505, '\0'));  // zeros to the block's end
  EXPECT_EQ(raw_field(2), "          ");  // no memo: blank
  area.go_to(2);
  EXPECT_EQ(area.get("ab"), "");
}

TEST_F(MemoTest, BlockCountIncludesTheEndMark) {
  struct Case {
    size_t length;
    uint32_t blocks;
  };
  const Case cases[] = {{1, 1}, {510, 1}, {511, 2}, {1022, 2}, {1023, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    area.create("core", kCore);
    area.append_blank();
    area.put("ab", std::string(c.length, 'x'));
    EXPECT_EQ(next_free(dbt()), 1 + c.blocks);
  }
}

TEST_F(MemoTest, MemoThatFillsItsLastBlockEndsThere) {
  // 510 bytes and the two end marks fill one block, and the next memo
  // starts right after it; 511 bytes put the second mark into a block of
  // its own, which the memo keeps when it is rewritten.
  area.go_to(1);
  area.put("ab", std::string(510, 'a'));
  area.go_to(2);
  area.put("ab", std::string(511, 'b'));  // blocks 2-3
  area.go_to(3);
  area.put("ab", "c");  // block 4
  std::string file = dbt();
  EXPECT_EQ(next_free(file), 5u);
  EXPECT_EQ(file.substr(512, 512), std::string(510, 'a') + "\x1A\x1A");
  EXPECT_EQ(file.substr(1024, 1024), std::string(511, 'b') + "\x1A\x1A" + std::string(511, '\0'));
  area.go_to(1);
  area.put("ab", std::string(510, 'd'));  // fits: stays
  area.go_to(2);
  area.put("ab", std::string(1022, 'e'));  // fits its two blocks: stays
  EXPECT_EQ(raw_field(1), "         1");
  EXPECT_EQ(raw_field(2), "         2");
  area.go_to(1);
  area.put("ab", std::string(511, 'f'));  // outgrows its one block
  EXPECT_EQ(raw_field(1), "         5");
  EXPECT_EQ(next_free(dbt()), 7u);
  const std::vector<std::string> texts = {std::string(511, 'f'), std::string(1022, 'e'), "c"};
  for (int64_t r = 1; r <= 3; ++r) {
    area.go_to(r);
    EXPECT_EQ(area.get("ab"), texts[static_cast<size_t>(r - 1)]) << r;
  }
}

TEST_F(MemoTest, RewriteCountsTheOldMemosBlocksByTheEndItHas) {
  // Memo files of other writers and older tables: record 1's memo at block
  // 1, record 2's memo (if any) after it. A rewrite of record 1 stays when it
  // fits the blocks the old memo takes with the end it has, and else moves
  // to the end; either way record 2's memo is untouched, and so is record
  // 1's new text when a memo is added after it.
  const std::string single_full = std::string(511, 'a') + "\x1A";  // one block
  const std::string doubled_over = std::string(511, 'a') + "\x1A" + "\x1A" + std::string(511, '\0');  // two
  const std::string next = std::string("next\x1A") + std::string(507, '\0');
  struct Case {
    const char* name;
    std::string blocks;   // the memo file from block 1 on
    const char* second;   // record 2's memo field
    size_t rewrite;       // length of record 1's new text
    const char* block;    // record 1's memo field afterwards
  };
  const Case cases[] = {
      {"single mark, fits", single_full + next, "         2", 510, "         1"},
      {"single mark filling its block, next memo right after", single_full + next, "         2", 511, "         3"},
      {"doubled mark over a block's end, fits", doubled_over + next, "         3", 1022, "         1"},
      {"doubled mark over a block's end, outgrown", doubled_over + next, "         3", 1023, "         4"},
      {"no end mark, fits", std::string(512, 'a'), "          ", 510, "         1"},
      // The end marks added after the old text take block 2.
      {"no end mark, outgrown", std::string(512, 'a'), "          ", 511, "         3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    area.create("core", kCore);
    for (int i = 0; i < 3; ++i) area.append_blank();
    area.close();
    std::string file(512, '\0');
    file[0] = 1;  // stale: new memos go to the end of the file
    write_bytes("core.dbt", file + c.blocks);
    std::string dbf = bytes_of("core.dbf");
    dbf.replace(kHeader + 9, 10, "         1");
    dbf.replace(kHeader + kRecord + 9, 10, c.second);
    write_bytes("core.dbf", dbf);
    area.open("core");
    area.go_to(1);
    area.put("ab", std::string(c.rewrite, 'r'));
    EXPECT_EQ(raw_field(1), c.block);
    area.go_to(3);
    area.put("ab", "added");
    area.go_to(1);
    EXPECT_EQ(area.get("ab"), std::string(c.rewrite, 'r'));
    area.go_to(2);
    EXPECT_EQ(area.get("ab"), c.blocks.size() > 512 ? "next" : "");
    area.go_to(3);
    EXPECT_EQ(area.get("ab"), "added");
    EXPECT_EQ(alert.count, 0);
  }
}

TEST_F(MemoTest, RewrittenMemoThatFitsStaysInPlace) {
  area.go_to(1);
  area.put("ab", std::string(600, 'a'));  // blocks 1-2
  area.go_to(2);
  area.put("ab", "second");  // block 3
  area.go_to(1);
  area.put("ab", std::string(1022, 'b'));  // still two blocks
  EXPECT_EQ(raw_field(1), "         1");
  area.go_to(1);
  EXPECT_EQ(area.get("ab"), std::string(1022, 'b'));
  area.put("ab", "short");
  EXPECT_EQ(raw_field(1), "         1");
  area.go_to(1);
  EXPECT_EQ(area.get("ab"), "short");
  EXPECT_EQ(next_free(dbt()), 4u);
}

TEST_F(MemoTest, MemoOutgrowsBlocks) {
  area.go_to(1);
  area.put("ab", std::string(600, 'a'));  // blocks 1-2
  area.go_to(2);
  area.put("ab", "second");  // block 3
  area.go_to(1);
  area.put("ab", std::string(1100, 'c'));  // three blocks: moves to 4-6
  EXPECT_EQ(raw_field(1), "         4");
  const std::string file = dbt();
  EXPECT_EQ(next_free(file), 7u);
  EXPECT_EQ(file.substr(512, 3), "aaa");  // the old text stays until pack
  area.go_to(1);
  EXPECT_EQ(area.get("ab"), std::string(1100, 'c'));
  area.go_to(2);
  EXPECT_EQ(area.get("ab"), "second");
  EXPECT_EQ(alert.count, 0);
}

TEST_F(MemoTest, GrowingMemoKeepsItsLatestText) {
  // An abstract stored again after every line.
  area.go_to(3);
  std::string text;
  for (int line = 0; line < 40; ++line) {
    text += std::string(210, static_cast<char>('a' + line % 26));
    area.put("ab", text);
  }
  area.close();
  area.open("core");
  area.go_to(3);
  EXPECT_EQ(area.memo("ab"), text);
}

TEST_F(MemoTest, PackWritesACompactMemoFile) {
  area.go_to(1);
  area.put("ab", std::string(600, 'a'));
  area.put("ab", std::string(1100, 'b'));  // outgrown: blocks 1-2 left unused
  area.go_to(2);
  area.put("ab", "dropped");
  area.delete_record();
  area.go_to(3);
  area.put("ab", "third");
  area.pack();
  EXPECT_EQ(area.reccount(), 2);
  const std::string file = dbt();
  EXPECT_EQ(file.size(), 512u * (1 + 3 + 1));
  EXPECT_EQ(next_free(file), 5u);
  area.go_to(1);
  EXPECT_EQ(area.get("ab"), std::string(1100, 'b'));
  area.go_to(2);
  EXPECT_EQ(area.get("nr"), "n3      ");
  EXPECT_EQ(area.get("ab"), "third");
}

TEST_F(MemoTest, PackThatCannotWriteItsMemosLeavesTheTableAsItWas) {
  for (int i = 4; i <= 12; ++i) {
    area.append_blank();
    area.put(0, "n" + std::to_string(i));
  }
  for (int64_t r = 1; r <= 12; ++r) {
    area.go_to(r);
    area.put("ab", std::string(1500, static_cast<char>('a' + r)));
  }
  area.go_to(1);
  area.delete_record();
  area.close();
  area.open("core");
  // A file size limit stands in for a full disk while the new memo file grows.
  struct rlimit old_limit {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit = old_limit;
  limit.rlim_cur = 6000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  area.pack();
  setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(alert.count, 1);
  area.close();
  area.open("core");
  ASSERT_EQ(area.reccount(), 12);
  for (int64_t r = 1; r <= 12; ++r) {
    area.go_to(r);
    EXPECT_EQ(text::trim_right(area.get("nr")), "n" + std::to_string(r));
    EXPECT_EQ(area.get("ab"), std::string(1500, static_cast<char>('a' + r))) << r;
  }
}

TEST_F(MemoTest, CopyWritesMemosIntoTheNewMemoFile) {
  area.go_to(2);
  area.put("ab", std::string(700, 'm'));
  area.put("ab", std::string(2000, 'n'));
  area.copy_to("copy");
  WorkArea& out = db.select(2);
  out.open("copy");
  out.go_to(2);
  EXPECT_EQ(out.get("ab"), std::string(2000, 'n'));
  out.go_to(1);
  EXPECT_EQ(out.get("ab"), "");
  out.close();
  EXPECT_EQ(bytes_of("copy.dbt").size(), 512u * (1 + 4));
}

std::set<std::string> folder_files() {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) names.insert(entry.path().filename().string());
  return names;
}

TEST_F(MemoTest, TableMadeByACopyAppearsWholeOrNotAtAll) {
  area.go_to(1);
  area.put("ab", "first");
  area.close();
  std::string dbf = bytes_of("core.dbf");
  dbf.replace(kHeader + kRecord + 9, 10, "        99");  // record 2: a memo outside the file
  write_bytes("core.dbf", dbf);
  area.open("core");

  // Aborted at record 2: nothing under the new name, nothing left over.
  alert.abort = true;
  EXPECT_THROW(area.copy_to("copy"), AbortRun);
  EXPECT_EQ(folder_files(), (std::set<std::string>{"core.dbf", "core.dbt"}));
  // An older table of that name stays as it was.
  alert.abort = false;
  area.copy_structure("copy");
  const std::string old_copy = bytes_of("copy.dbf") + bytes_of("copy.dbt");
  alert.abort = true;
  EXPECT_THROW(area.copy_to("copy"), AbortRun);
  EXPECT_EQ(bytes_of("copy.dbf") + bytes_of("copy.dbt"), old_copy);
  EXPECT_EQ(folder_files(), (std::set<std::string>{"core.dbf", "core.dbt", "copy.dbf", "copy.dbt"}));

  // Ignored, the copy goes on and the table appears whole; every way of
  // making a table leaves only its own files.
  alert.abort = false;
  area.copy_to("copy");
  area.copy_structure_extended("fields");
  area.copy_structure("empty");
  db.select(2).create("made", kCore);
  db.select(2).create_from("made2", "fields");
  db.close_all();
  EXPECT_EQ(folder_files(), (std::set<std::string>{"core.dbf", "core.dbt", "copy.dbf", "copy.dbt", "fields.dbf",
                                                   "empty.dbf", "empty.dbt", "made.dbf", "made.dbt", "made2.dbf",
                                                   "made2.dbt"}));
  area.open("copy");
  EXPECT_EQ(area.reccount(), 3);
  EXPECT_EQ(area.get("ab"), "first");
}

TEST_F(MemoTest, MemoFilesOfOtherWritersRead) {
  // A single end mark, and a last memo without any that stops at the end;
  // block 0 still says block 1 is free.
  std::string file(512, '\0');
  file[0] = 1;
  file += std::string("abc\x1A", 4) + std::string(508, ' ');
  file += "tail without end mark";
  area.close();
  write_bytes("core.dbt", file);
  std::string dbf = bytes_of("core.dbf");
  dbf.replace(kHeader + 9, 10, "         1");
  dbf.replace(kHeader + kRecord + 9, 10, "         2");
  write_bytes("core.dbf", dbf);
  area.open("core");
  area.go_to(1);
  EXPECT_EQ(area.get("ab"), "abc");
  area.go_to(2);
  EXPECT_EQ(area.get("ab"), "tail without end mark");
  // New memos go after the last block of the file.
  area.go_to(3);
  area.put("ab", "new");
  EXPECT_EQ(raw_field(3), "         3");
  // A rewrite that fits the one block of "abc" stays there.
  area.go_to(1);
  area.put("ab", "abcd");
  EXPECT_EQ(raw_field(1), "         1");
  area.go_to(2);
  EXPECT_EQ(area.get("ab"), "tail without end mark");
  EXPECT_EQ(alert.count, 0);
}

TEST_F(MemoTest, DamagedMemoReferencesAreReported) {
  area.go_to(2);
  area.put("ab", "the only memo");  // block 1
  // Block numbers past the end of the two-block file; the second would
  // wrap around to block 1 if read in 32 bits.
  for (const char* field : {"        99", "4294967297"}) {
    SCOPED_TRACE(field);
    area.close();
    std::string dbf = bytes_of("core.dbf");
    dbf.replace(kHeader + 9, 10, field);
    write_bytes("core.dbf", dbf);
    alert = CountingAlert();
    area.open("core");
    area.go_to(1);
    EXPECT_EQ(area.get("ab"), "");
    EXPECT_EQ(alert.count, 1);
    EXPECT_EQ(alert.last.code, ErrorCode::kCorruptTable);
    EXPECT_NE(alert.last.text.find("core.dbt"), std::string::npos);
    EXPECT_NE(alert.last.text.find("outside the file"), std::string::npos);
  }
}

TEST_F(MemoTest, NextFreeBlockBeyondTheEndReadsAsTheEnd) {
  area.go_to(1);
  area.put("ab", "first");  // block 1
  std::string file = dbt();
  area.close();
  file.replace(0, 4, "\xFF\xFF\xFF\x7F");
  write_bytes("core.dbt", file);
  area.open("core");
  area.go_to(2);
  area.put("ab", "second");
  EXPECT_EQ(raw_field(2), "         2");
  file = dbt();
  EXPECT_EQ(file.size(), 3u * 512);
  EXPECT_EQ(next_free(file), 3u);
  area.go_to(1);
  EXPECT_EQ(area.get("ab"), "first");
  EXPECT_EQ(alert.count, 0);
}

// A table of another writer whose memo field is 4 characters wide, followed
// by a text field: the block number takes the field's own width.
TEST_F(MemoTest, NarrowMemoFieldUsesItsOwnWidth) {
  area.close();
  std::string dbf = raw_header(0x83, 1, {{"AB", 'M', 4}, {"TX", 'C', 6}});
  dbf += std::string(" ") + "   1" + "after ";
  std::string dbt(512, '\0');
  dbt[0] = 2;
  dbt += std::string("abc\x1A", 4) + std::string(508, '\0');
  write_bytes("narrow.dbf", dbf);
  write_bytes("narrow.dbt", dbt);

  area.open("narrow");
  EXPECT_EQ(area.get("ab"), "abc");
  area.put("ab", std::string(600, 'x'));  // outgrows block 1: goes to 2-3
  EXPECT_EQ(area.get("tx"), "after ");
  area.copy_to("copy");
  area.pack();
  area.close();
  EXPECT_EQ(bytes_of("narrow.dbf").substr(97), std::string(" ") + "   1" + "after ");

  for (const char* name : {"narrow", "copy"}) {
    SCOPED_TRACE(name);
    area.open(name);
    EXPECT_EQ(area.get("ab"), std::string(600, 'x'));
    EXPECT_EQ(area.get("tx"), "after ");
  }
  EXPECT_EQ(alert.count, 0);

  // A block number that the field cannot hold is refused, not cut.
  dbf[32 + 16] = 1;
  dbf[10] = 1 + 1 + 6;
  dbf.replace(97, std::string::npos, std::string(" ") + " " + "after ");
  area.close();
  write_bytes("narrow.dbf", dbf);
  write_bytes("narrow.dbt", std::string(10 * 512, '\0'));
  area.open("narrow");
  area.put("ab", "lands in block 10");
  EXPECT_EQ(alert.count, 1);
  EXPECT_EQ(alert.last.code, ErrorCode::kValueTooWide);
  EXPECT_NE(alert.last.text.find("field AB of narrow.dbf"), std::string::npos);
  EXPECT_EQ(area.get("ab"), "");
  EXPECT_EQ(area.get("tx"), "after ");
}

TEST_F(MemoTest, MissingMemoFileIsReported) {
  area.close();
  std::filesystem::remove("core.dbt");
  area.open("core");
  EXPECT_EQ(alert.count, 1);
  EXPECT_EQ(alert.last.code, ErrorCode::kCorruptTable);
  EXPECT_EQ(alert.last.text, "memo file core.dbt of core.dbf is missing");
  EXPECT_EQ(area.reccount(), 3);
  area.go_to(1);
  EXPECT_EQ(area.get("ab"), "");

  // A Visual FoxPro writer's memo file beside the table is named, and not read.
  area.close();
  write_bytes("core.fpt", std::string(512, '\0'));
  area.open("core");
  EXPECT_EQ(alert.count, 2);
  EXPECT_EQ(alert.last.text,
            "memo file core.dbt of core.dbf is missing; core.fpt is there, but a Visual FoxPro memo file is not "
            "read: save the table as dBASE III");
  area.go_to(1);
  EXPECT_EQ(area.get("ab"), "");
}

TEST_F(MemoTest, EmptyTextLeavesNoMemo) {
  area.go_to(1);
  area.put("ab", "text");
  area.put("ab", "");
  EXPECT_EQ(area.get("ab"), "");
  EXPECT_EQ(raw_field(1), "          ");
}

}  // namespace
}  // namespace tesmur::test
