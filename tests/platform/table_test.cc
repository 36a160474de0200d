// Tables: the file layout, records, field put, movement, filters, missing and
// damaged tables, structure tables and copies.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <tuple>

#include "platform/engine.h"
#include "platform/text.h"
#include "table_fixture.h"

namespace tesmur::test {
namespace {

// Three fields make a record of 1 + 8 + 12 + 6 = 27 bytes, the first byte being the deletion mark,
// and a header of 32 + 3 * 32 + 1 = 129 bytes; the file sizes checked below are built from these
// two numbers.
const std::vector<FieldDef> kPeople = {{"nr", 'C', 8, 0}, {"name", 'C', 12, 0}, {"qty", 'N', 6, 2}};

// Builds an unsigned little-endian value from the four bytes at `at`. Each byte passes through
// unsigned char first, so a byte of 0x80 or more is not sign-extended into the upper bits. Bytes
// 03 00 00 00 give 3. The caller must keep at + 3 inside the string.
uint32_t le32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
// The 16-bit counterpart, used for the header and record lengths: bytes 0x81 0x00 give 129.
int le16(const std::string& b, size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}

// ---- file layout ----

TEST_F(TableTest, HeaderLayoutOfANewTable) {
  make(area, "people", kPeople, {{"n1", "Ann", "1.5"}, {"n2", "Bob", "2"}});
  db.close_all();
  const std::string b = bytes_of("people.dbf");
  // A 129-byte header plus two records of 27 bytes is 183, which holds only if nothing follows the
  // last record.
  ASSERT_EQ(b.size(), 32u + 3 * 32 + 1 + 2 * 27);  // no end-of-file byte
  EXPECT_EQ(static_cast<unsigned char>(b[0]), 0x03);
  // Bytes 1 to 3 hold the date of the last update: years since 1900, then the month counted from
  // 1, then the day.
  std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  EXPECT_EQ(static_cast<unsigned char>(b[1]), today.tm_year);
  EXPECT_EQ(static_cast<unsigned char>(b[2]), today.tm_mon + 1);
  EXPECT_EQ(static_cast<unsigned char>(b[3]), today.tm_mday);
  EXPECT_EQ(le32(b, 4), 2u);
  EXPECT_EQ(le16(b, 8), 32 + 3 * 32 + 1);
  EXPECT_EQ(le16(b, 10), 1 + 8 + 12 + 6);
  EXPECT_EQ(b.substr(32, 11), std::string("NR\0\0\0\0\0\0\0\0\0", 11));
  EXPECT_EQ(b[32 + 11], 'C');
  EXPECT_EQ(b.substr(64, 11), std::string("NAME\0\0\0\0\0\0\0", 11));
  EXPECT_EQ(b[96 + 11], 'N');
  EXPECT_EQ(b[96 + 16], 6);
  EXPECT_EQ(b[96 + 17], 2);
  EXPECT_EQ(b[128], '\x0D');
  // Each record is a blank mark, then every field padded to its width: C values on the right, and
  // the N6.2 value right-aligned with two decimals, so "1.5" becomes "  1.50".
  EXPECT_EQ(b.substr(129, 27), " n1      Ann           1.50");
  EXPECT_EQ(b.substr(156, 27), " n2      Bob           2.00");
}

// A memo field declared with width 0 gets width 10, and the table gets version 0x83 instead of
// 0x03. Its memo file starts as a single 512-byte block.
TEST_F(TableTest, MemoTableHeaderAndFreshMemoFile) {
  area.create("abs", {{"nr", 'C', 8, 0}, {"ab", 'M', 0, 0}});
  EXPECT_EQ(area.fields()[1].width, 10);
  db.close_all();
  const std::string b = bytes_of("abs.dbf");
  EXPECT_EQ(static_cast<unsigned char>(b[0]), 0x83);
  EXPECT_EQ(b[64 + 16], 10);
  const std::string memo = bytes_of("abs.dbt");
  ASSERT_EQ(memo.size(), 512u);
  EXPECT_EQ(le32(memo, 0), 1u);  // next free block
}

TEST_F(TableTest, RecordCountIsExactAfterEveryClose) {
  make(area, "t", kPeople, {{"n1"}, {"n2"}, {"n3"}});
  area.close();
  // The count is on disk as soon as the table is closed, and it is right again after a reopen and
  // one more append.
  EXPECT_EQ(le32(bytes_of("t.dbf"), 4), 3u);
  area.open("t");
  area.append_blank();
  db.close_all();
  const std::string b = bytes_of("t.dbf");
  EXPECT_EQ(le32(b, 4), 4u);
  // 129 + 4 * 27 = 237 bytes, so the appended record is written out in full.
  EXPECT_EQ(b.size(), 129u + 4 * 27);
  EXPECT_EQ(alert.count, 0);
}

// Each record is 1 + 7 + 200 = 208 bytes, so 40000 records come to about 8.3 MB.
TEST_F(TableTest, ManyRecordsSurviveThePageCache) {
  // Enough records for many cache pages, written, changed and read back.
  area.create("big", {{"k", 'N', 7, 0}, {"pad", 'C', 200, 0}});
  const int n = 40000;
  for (int i = 1; i <= n; ++i) {
    area.append_blank();
    area.put_number(0, i);
  }
  // Changes records 1, 998, 1995 and so on, every 997th, going back to parts of the file written
  // long before.
  for (int i = 1; i <= n; i += 997) {
    area.go_to(i);
    area.put(1, "changed " + std::to_string(i));
  }
  area.close();
  area.open("big");
  ASSERT_EQ(area.reccount(), n);
  int64_t expected = 1;
  for (area.go_top(); !area.eof(); area.skip(), ++expected) {
    ASSERT_EQ(area.number(0), static_cast<double>(expected));
    const std::string pad(text::trim_right(area.get(1)));
    // (expected - 1) % 997 == 0 picks exactly the records changed above; every other record must
    // still have a blank pad field.
    ASSERT_EQ(pad, (expected - 1) % 997 == 0 ? "changed " + std::to_string(expected) : "");
  }
  EXPECT_EQ(expected, n + 1);
}

// ---- records ----

TEST_F(TableTest, AppendBlankStandsOnABlankRecord) {
  make(area, "t", kPeople, {{"n1", "Ann", "1"}});
  area.append_blank();
  EXPECT_EQ(area.recno(), 2);
  EXPECT_FALSE(area.eof());
  EXPECT_FALSE(area.deleted());
  // A blank record holds spaces across each field's width, and a blank N field reads as 0.
  EXPECT_EQ(area.get(0), "        ");
  EXPECT_EQ(area.get(2), "      ");
  EXPECT_EQ(area.number(2), 0);
  area.skip();
  EXPECT_TRUE(area.eof());
  // Past the last record the position is count + 1, and reads there give empty text.
  EXPECT_EQ(area.recno(), 3);  // count + 1 at the end
  EXPECT_EQ(area.get(0), "");
}

// Each case makes a fresh one-field table, puts text into record 1, then checks the stored bytes
// and whether exactly one kValueTooWide alert was raised.
TEST_F(TableTest, FieldPutCases) {
  struct Case {
    char type;  // of the one field, CS
    int width;
    int decimals;
    std::string put;  // put as text
    std::string stored;
    bool alerts;
  };
  // Numbers round half away from zero: 0.0625 to three places is 0.063, and -2.5 to none is -3. A
  // number that does not fit after rounding leaves the field blank; 99.999 becomes 100.00, which
  // needs six places. Text that is too long for a C field is cut at the width.
  const Case cases[] = {
      {'C', 5, 0, "ab", "ab   ", false},
      {'C', 5, 0, "abcde   ", "abcde", false},  // only blanks cut
      {'C', 5, 0, "abcdef", "abcde", true},    // stays cut after Ignore
      {'C', 5, 0, "", "     ", false},
      {'N', 9, 3, "0.0625", "    0.063", false},  // 1/16, half away from zero
      {'N', 9, 3, "-0.0625", "   -0.063", false},
      {'N', 5, 0, "2.5", "    3", false},
      {'N', 5, 0, "-2.5", "   -3", false},
      {'N', 6, 2, "12.345", " 12.35", false},
      {'N', 5, 0, "", "    0", false},  // empty text reads as 0
      {'N', 5, 0, " 42abc", "   42", false},
      {'N', 5, 0, "123456", "     ", true},  // too wide: blank after Ignore
      {'N', 5, 0, "-9999", "-9999", false},
      {'N', 5, 0, "-10000", "     ", true},  // the minus sign counts
      {'N', 5, 2, "99.999", "     ", true},  // rounds up to 100.00
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.type) + std::to_string(c.width) + " <- \"" + c.put + "\"");
    // The counter is reset for each case, so the count and the last alert belong to that case
    // alone.
    alert = CountingAlert();
    // Creating cs again on each pass starts from an empty table, so the appended record is always
    // record 1, as the alert text expects.
    area.create("cs", {{"CS", c.type, c.width, c.decimals}});
    area.append_blank();
    area.put(0, c.put);
    EXPECT_EQ(area.get(0), c.stored);
    EXPECT_EQ(alert.count, c.alerts ? 1 : 0);
    if (c.alerts) {
      EXPECT_EQ(alert.last.code, ErrorCode::kValueTooWide);
      EXPECT_EQ(alert.last.where, "field put");
      // The text names the field in upper case, the table with its .dbf suffix, and the record
      // number.
      EXPECT_EQ(alert.last.text, "value too wide for field CS of cs.dbf, record 1");
      EXPECT_EQ(alert.last.place, "field put, field CS of cs.dbf");
    }
  }
}

// get(0) is read before put(0) writes, so a field can take a substring of its own value.
TEST_F(TableTest, FieldPutOfItsOwnShiftedText) {
  // The line table's shift: a field takes its own text from the fourth
  // character on.
  make(area, "data", {{"data", 'C', 12, 0}, {"fieldn", 'C', 3, 0}}, {{"AU Doe, Jane"}, {"PT J"}});
  // The prefix has to be copied out before the second pass drops it: "AU Doe, Jane" puts "AU "
  // into fieldn and leaves "Doe, Jane" in data.
  area.replace_all([](WorkArea& row) { row.put(1, row.get(0).substr(0, 3)); });
  area.replace_all([](WorkArea& row) { row.put(0, row.get(0).substr(3)); });
  EXPECT_EQ(column(area, "fieldn"), (std::vector<std::string>{"AU", "PT"}));
  // "PT J" is padded to 12 characters, so substr(3) leaves "J" followed by blanks, which trims to
  // "J".
  EXPECT_EQ(column(area, "data"), (std::vector<std::string>{"Doe, Jane", "J"}));
  EXPECT_EQ(alert.count, 0);
}

TEST_F(TableTest, PutNumberRoundsAndChecksWidth) {
  area.create("cp", {{"c_p", 'N', 9, 3}, {"freq", 'N', 5, 0}});
  area.append_blank();
  area.put_number(0, 1.0 / 16);
  EXPECT_EQ(area.get(0), "    0.063");
  // 99999 has five digits and just fits the N5 field; 100000 needs six, so it blanks the field and
  // raises one alert.
  area.put_number("freq", 99999);
  EXPECT_EQ(area.get(1), "99999");
  EXPECT_EQ(alert.count, 0);
  area.put_number("freq", 100000);
  EXPECT_EQ(area.get(1), "     ");
  EXPECT_EQ(alert.count, 1);
  EXPECT_EQ(alert.last.text, "value too wide for field FREQ of cp.dbf, record 1");
}

TEST_F(TableTest, UnknownFieldRaisesFieldNotFound) {
  make(area, "t", kPeople, {{"n1"}});
  // Looking up a field ignores case and gives -1 for an unknown name without an alert; only get
  // and put by an unknown name raise one.
  EXPECT_EQ(area.field_index("Name"), 1);
  EXPECT_EQ(area.field_index("none"), -1);
  EXPECT_EQ(alert.count, 0);
  EXPECT_EQ(area.get("none"), "");
  EXPECT_EQ(alert.count, 1);
  EXPECT_EQ(alert.last.code, ErrorCode::kFieldNotFound);
  area.put("none", "x");
  EXPECT_EQ(alert.count, 2);
  EXPECT_EQ(alert.last.code, ErrorCode::kFieldNotFound);
}

// delete_record only sets the mark. Scans still visit marked records, and only pack removes them
// and renumbers the rest.
TEST_F(TableTest, MarkedRecordsStayVisibleUntilPack) {
  make(area, "t", kPeople, {{"n1"}, {"n2"}, {"n3"}, {"n4"}, {"n5"}});
  area.go_to(2);
  area.delete_record();
  area.go_to(4);
  area.delete_record();
  EXPECT_EQ(area.reccount(), 5);
  EXPECT_EQ(column(area, "nr"), (std::vector<std::string>{"n1", "n2", "n3", "n4", "n5"}));
  std::vector<bool> marks;
  area.replace_all([&marks](WorkArea& a) { marks.push_back(a.deleted()); });
  EXPECT_EQ(marks, (std::vector<bool>{false, true, false, true, false}));
  area.pack();
  EXPECT_EQ(area.reccount(), 3);
  EXPECT_EQ(column(area, "nr"), (std::vector<std::string>{"n1", "n3", "n5"}));
  // After pack the records left are numbered 1 to 3, and the file shrinks to 129 + 3 * 27 = 210
  // bytes.
  EXPECT_EQ(recnos(area), (std::vector<int64_t>{1, 2, 3}));
  area.close();
  EXPECT_EQ(bytes_of("t.dbf").size(), 129u + 3 * 27);
}

// Each mark is set right after its append, so a single pack must drop 3000 records spread over the
// whole file.
TEST_F(TableTest, PackDropsEveryTenthRecordInOnePass) {
  area.create("t", {{"k", 'N', 8, 0}});
  for (int i = 1; i <= 30000; ++i) {
    area.append_blank();
    area.put_number(0, i);
    if (i % 10 == 0) area.delete_record();
  }
  area.pack();
  ASSERT_EQ(area.reccount(), 27000);
  int expected = 1;
  for (area.go_top(); !area.eof(); area.skip(), ++expected) {
    // Steps over the multiples of ten that pack removed: after 9 the next key expected is 11.
    if (expected % 10 == 0) ++expected;
    ASSERT_EQ(area.number(0), expected);
    ASSERT_FALSE(area.deleted());
  }
}

// ---- movement and filters ----

TEST_F(TableTest, MovementAtTheEnds) {
  make(area, "t", kPeople, {{"n1"}, {"n2"}, {"n3"}});
  // A record number out of range, here 0, lands at end of file with recno count + 1 = 4.
  area.go_to(0);
  EXPECT_TRUE(area.eof());
  EXPECT_EQ(area.recno(), 4);
  area.go_to(4);
  EXPECT_TRUE(area.eof());
  // A backward skip from end of file reaches the last record, because end of file counts as
  // position count + 1.
  area.skip(-1);  // from the end back to the last record
  EXPECT_EQ(area.recno(), 3);
  area.go_top();
  // There is no position before the first record: skip(-1) stays on record 1 and does not set end
  // of file.
  area.skip(-1);  // before the first: stays on it
  EXPECT_EQ(area.recno(), 1);
  EXPECT_FALSE(area.eof());
  area.skip(2);
  EXPECT_EQ(area.recno(), 3);
  // Five forward skips from record 3 run past the end and stop at end of file; skip(-2) then
  // counts from position 4 and lands on 2.
  area.skip(5);
  EXPECT_TRUE(area.eof());
  area.skip(-2);
  EXPECT_EQ(area.recno(), 2);

  // create replaces the table open in this area. In an empty table the top is already end of file,
  // at recno 0 + 1.
  area.create("empty", kPeople);
  area.go_top();
  EXPECT_TRUE(area.eof());
  EXPECT_EQ(area.recno(), 1);
  EXPECT_EQ(area.reccount(), 0);
  EXPECT_EQ(alert.count, 0);
}

TEST_F(TableTest, FilterHidesRecordsFromScansButNotFromGoTo) {
  make(area, "t", kPeople, {{"a1"}, {"b2"}, {"a3"}, {"b4"}, {"a5"}});
  area.go_to(2);
  area.set_filter([](const WorkArea& a) { return a.get(0)[0] == 'a'; });
  EXPECT_EQ(area.recno(), 2);  // setting the filter does not move
  // recnos moves with go_top and skip, so it sees only the records the filter lets through.
  EXPECT_EQ(recnos(area), (std::vector<int64_t>{1, 3, 5}));
  area.go_to(4);
  // go_to can stand on a hidden record, but a skip from there moves to the nearest visible one, 3.
  EXPECT_EQ(area.recno(), 4);  // moving by number ignores the filter
  area.skip(-1);
  EXPECT_EQ(area.recno(), 3);
  int updates = 0;
  // replace_all visits only the visible records, so the counter ends at 3 and records 2 and 4 keep
  // a blank name.
  area.replace_all([&updates](WorkArea& a) {
    ++updates;
    a.put(1, "seen");
  });
  EXPECT_EQ(updates, 3);
  area.set_filter(nullptr);
  EXPECT_EQ(column(area, "name"), (std::vector<std::string>{"seen", "", "seen", "", "seen"}));
}

TEST_F(TableTest, LocateFindsTheFirstVisibleMatch) {
  make(area, "t", kPeople, {{"a1", "x"}, {"b2", "y"}, {"a3", "y"}, {"b4", "y"}});
  area.set_filter([](const WorkArea& a) { return a.get(0)[0] == 'a'; });
  // Record 2 is the first with name "y", but the filter hides it, so locate stops on record 3.
  const RecordTest is_y = [](const WorkArea& a) { return a.get(1)[0] == 'y'; };
  EXPECT_TRUE(area.locate(is_y));
  EXPECT_TRUE(area.found());
  EXPECT_EQ(area.recno(), 3);
  // A failed locate clears found() and leaves the area at end of file.
  EXPECT_FALSE(area.locate([](const WorkArea& a) { return a.get(1)[0] == 'z'; }));
  EXPECT_FALSE(area.found());
  EXPECT_TRUE(area.eof());
}

// ---- missing and damaged tables ----

TEST_F(TableTest, MissingTableIsSilentUntilTheFirstPositioningOperation) {
  // Opening a missing table raises no alert by itself. The queries that follow return empty or
  // zero, and the calls up to clear_orders stay silent too.
  area.open("nothere");
  EXPECT_FALSE(area.is_open());
  EXPECT_TRUE(area.eof());
  EXPECT_EQ(area.reccount(), 0);
  EXPECT_EQ(area.get(0), "");
  EXPECT_EQ(area.get("nr"), "");
  EXPECT_EQ(area.number(0), 0);
  EXPECT_EQ(area.field_index("nr"), -1);
  EXPECT_FALSE(area.deleted());
  area.set_filter(nullptr);
  area.clear_orders();
  EXPECT_EQ(alert.count, 0);

  // Each of these operations needs a table and raises exactly one run-time kNoDatabase alert. Its
  // place names the operation, the work area and the file that was not found.
  const std::vector<std::pair<const char*, std::function<void()>>> operations = {
      {"go top", [&] { area.go_top(); }},
      {"go to", [&] { area.go_to(1); }},
      {"skip", [&] { area.skip(); }},
      {"seek", [&] { area.seek("x"); }},
      {"locate", [&] { area.locate([](const WorkArea&) { return true; }); }},
      {"field put", [&] { area.put(0, "x"); }},
      {"field put", [&] { area.put_number("qty", 1); }},
      {"append blank", [&] { area.append_blank(); }},
      {"replace", [&] { area.replace_all([](WorkArea&) {}); }},
      {"delete", [&] { area.delete_record(); }},
      {"pack", [&] { area.pack(); }},
      {"copy to", [&] { area.copy_to("out"); }},
      {"copy to", [&] { area.copy_to_delimited("out"); }},
      {"copy structure", [&] { area.copy_structure("out"); }},
      {"copy structure extended", [&] { area.copy_structure_extended("out"); }},
      {"append from", [&] { area.append_from_delimited("in"); }},
      {"append from", [&] { area.append_from_fixed("in"); }},
      {"index on", [&] { area.index_on({{"nr"}}, "nr"); }},
      {"set index", [&] { area.set_index("nr"); }},
  };
  for (const auto& [name, operation] : operations) {
    SCOPED_TRACE(name);
    alert = CountingAlert();
    operation();
    EXPECT_EQ(alert.count, 1);
    EXPECT_EQ(alert.last.code, ErrorCode::kNoDatabase);
    EXPECT_EQ(alert.last.kind, ErrorKind::kRunTime);
    EXPECT_EQ(alert.last.text, "No database opened");
    EXPECT_EQ(alert.last.where, std::string(name) + " in work area 1 (nothere.dbf was not found)");
  }
  EXPECT_FALSE(std::filesystem::exists("out.dbf"));
}

TEST_F(TableTest, TruncatedTableIsReportedAndNotReadPastItsEnd) {
  make(area, "cut", kPeople, {{"n1"}, {"n2"}, {"n3"}});
  db.close_all();
  // 129 + 2 * 27 + 10 keeps two whole records and the first 10 bytes of the third.
  std::filesystem::resize_file("cut.dbf", 129 + 2 * 27 + 10);
  area.open("cut");
  // The damage is reported as an I/O kCorruptTable alert naming the file, and the table stays open
  // with its whole records only.
  EXPECT_EQ(alert.count, 1);
  EXPECT_EQ(alert.last.code, ErrorCode::kCorruptTable);
  EXPECT_EQ(alert.last.kind, ErrorKind::kIO);
  EXPECT_NE(alert.last.text.find("cut.dbf"), std::string::npos);
  EXPECT_EQ(area.reccount(), 2);
  EXPECT_EQ(column(area, "nr"), (std::vector<std::string>{"n1", "n2"}));
}

TEST_F(TableTest, RecordsPastTheHeaderCountAreReportedAndKept) {
  make(area, "mh", {{"nr", 'C', 4, 0}}, {{"a1"}, {"a2"}, {"a3"}, {"a4"}});
  db.close_all();
  std::string file = bytes_of("mh.dbf");
  // Only the low byte of the count changes; for a count of 4 the upper three bytes were already
  // zero.
  file[4] = 2;  // the header counts two of the four records
  write_bytes("mh.dbf", file);

  area.open("mh");
  EXPECT_EQ(alert.count, 1);
  EXPECT_EQ(alert.last.code, ErrorCode::kCorruptTable);
  // The header's count wins: the records past it are reported once and then left out of the scans.
  EXPECT_EQ(alert.last.text, "table mh.dbf is damaged: its header gives 2 records, but the file holds 4");
  EXPECT_EQ(column(area, "nr"), (std::vector<std::string>{"a1", "a2"}));
  area.go_to(1);
  area.put("nr", "b1");
  area.close();
  // The header is 32 + 32 + 1 = 65 bytes and record 1 starts there with its mark, so its field
  // begins at 66, where 'a' becomes 'b'.
  file[1 + 32 + 32 + 1] = 'b';  // the change, and nothing else
  const std::string after = bytes_of("mh.dbf");
  // The bytes from offset 4 on must match, so the count stays 2 and the two uncounted records are
  // left in the file. Bytes 1 to 3 hold the update date and are not compared.
  EXPECT_EQ(after.substr(4), file.substr(4));

  // Pack may shorten the file: it rewrites the records it keeps.
  area.open("mh");
  area.pack();
  area.close();
  // Pack writes back only the two counted records: 65 + 2 * 5 = 75 bytes.
  EXPECT_EQ(bytes_of("mh.dbf").size(), 32u + 32 + 1 + 2 * 5);

  // Bytes that begin with an end-of-file mark or a zero hold no records.
  const std::string packed = bytes_of("mh.dbf");
  // Ten bytes are the length of two records. When they start with 0x1A or with a zero byte they
  // count as no records, so there is no alert and the count stays 2.
  for (const std::string& tail : {std::string("\x1A") + std::string(9, '\0'), std::string(10, '\0')}) {
    alert = CountingAlert();
    area.close();
    write_bytes("mh.dbf", packed + tail);
    area.open("mh");
    EXPECT_EQ(alert.count, 0);
    EXPECT_EQ(area.reccount(), 2);
  }
}

TEST_F(TableTest, DamagedHeaderIsReported) {
  // One C5 field A and the terminator, then what each case changes.
  const std::string good = raw_header(0x03, 0, {{"A", 'C', 5}});
  // Returns a copy of the good header with one byte changed, so each case differs from a valid
  // header in a single place.
  auto with = [&good](size_t at, char byte) {
    std::string b = good;
    b[at] = byte;
    return b;
  };
  // Two zero bytes of padding put the record at offset 67 and the count is one; the header length
  // is then set to 66, one byte short of the record.
  std::string short_padded = raw_header(0x03, 1, {{"A", 'C', 5}}, 2) + " abcde\x1A";
  short_padded[8] = 66;
  const struct {
    const char* name;
    std::string bytes;
    const char* why;
  } cases[] = {
      {"short", std::string("\x03\x7c\x01\x01", 4), "the file is too short for a table header"},
      {"badlen", with(10, 99), "its fields take 6 bytes a record, its header gives 99"},
      {"cut", good.substr(0, 50), "the file ends inside its list of fields (the header takes 65 bytes, the file holds 50)"},
      {"tiny", with(8, 20), "its header gives a header length of 20 bytes, too short for any field"},
      {"badtype", with(32 + 11, '\0'), "field 1 (A) has no valid type"},
      {"noname", with(32, '\0'), "field 1 has no name"},
      {"nofields", with(32, 0x0D), "it has no fields"},
      // A header length one byte off reads every record one byte out of
      // place; one more and the end-of-file byte keep the record count right.
      {"longer", with(8, 66) + " abcde\x1A",
       "its list of fields takes 65 bytes, its header gives a header length of 66, and the bytes after the list are "
       "not zeros"},
      {"shorter", with(8, 64) + " abcde", "its list of fields takes 65 bytes, its header gives a header length of 64"},
      {"noterminator", with(64, ' ') + " abcde",
       "its list of fields has no terminator (0x0D) within the header length of 65 bytes"},
      // Two bytes of zero padding, the header length one short of them: it
      // still ends in zeros, but the record starts a byte later.
      {"shortpadded", short_padded, "its list of fields takes 65 bytes, its header gives a header length of 66, and no "
       "record starts there"},
  };
  // Each case is written as its own file. It must fail to open and raise exactly one kCorruptTable
  // alert whose text ends with the case's reason.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    alert = CountingAlert();
    const std::string file = std::string(c.name) + ".dbf";
    write_bytes(file, c.bytes);
    area.open(c.name);
    EXPECT_FALSE(area.is_open());
    EXPECT_EQ(alert.count, 1);
    EXPECT_EQ(alert.last.code, ErrorCode::kCorruptTable);
    EXPECT_EQ(alert.last.text, "table " + file + " is damaged: " + c.why);
    // After close_all the file must still hold the bytes written to it, so a failed open writes
    // nothing back.
    db.close_all();
    EXPECT_EQ(bytes_of(file), c.bytes);
  }
}

TEST_F(TableTest, FieldOfAnUnknownTypeIsReportedAgainstItsTable) {
  write_bytes("mh.dbf", raw_header(0x03, 0, {{"NR", 'C', 4}, {"MH", 'X', 8}}));
  area.open("mh");
  ASSERT_TRUE(area.is_open());
  // The unknown type is reported once, when the structure is copied out, and the alert names the
  // field and the table.
  area.copy_structure_extended("temp");
  EXPECT_EQ(alert.count, 1);
  EXPECT_EQ(alert.last.code, ErrorCode::kBadStructure);
  EXPECT_EQ(alert.last.text, "field MH of mh.dbf cannot be copied into a new table: unknown field type \"X\"");
  // create_from raises nothing more and builds only NR, so no row for MH reached the structure
  // table.
  area.create_from("mh1", "temp");
  EXPECT_EQ(alert.count, 1);
  ASSERT_EQ(area.fields().size(), 1u);
  EXPECT_EQ(area.fields()[0].name, "NR");
}

// A table as other writers leave it: a longer header, lower-case type letters,
// logical and date fields and an end-of-file byte.
std::string foreign_table() {
  // The header is 32 + 4 * 32 + 1 + 263 = 424 bytes, and each record is 1 + 6 + 5 + 1 + 8 = 21
  // bytes; the '*' marks Bob's record deleted.
  std::string b = raw_header(0x03, 2, {{"name", 'c', 6}, {"qty", 'n', 5, 1}, {"ok", 'L', 1}, {"day", 'D', 8}}, 263);
  b += std::string(" ") + "Ann   " + "  2.5" + "T" + "20240131";
  b += std::string("*") + "Bob   " + " -1.0" + "F" + "19991231";
  b += '\x1A';
  return b;
}

TEST_F(TableTest, TablesOfOtherWritersOpen) {
  write_bytes("foreign.dbf", foreign_table());
  area.open("foreign");
  ASSERT_TRUE(area.is_open());
  EXPECT_EQ(alert.count, 0);
  ASSERT_EQ(area.fields().size(), 4u);
  EXPECT_EQ(area.fields()[0].name, "NAME");
  EXPECT_EQ(area.fields()[0].type, 'C');
  EXPECT_EQ(area.fields()[1].type, 'N');
  EXPECT_EQ(area.fields()[1].decimals, 1);
  EXPECT_EQ(area.fields()[2].type, 'L');
  EXPECT_EQ(area.fields()[3].type, 'D');
  EXPECT_EQ(area.reccount(), 2);
  area.go_top();
  EXPECT_EQ(area.get("name"), "Ann   ");
  EXPECT_EQ(area.number("qty"), 2.5);
  EXPECT_EQ(area.get("day"), "20240131");
  area.skip();
  EXPECT_TRUE(area.deleted());
  EXPECT_EQ(area.number("qty"), -1);

  area.copy_to_delimited("foreign");
  // Delimited output trims and quotes C values and writes N, L and D values as stored, without
  // quotes. Each line ends with CR LF, and the marked record is included.
  EXPECT_EQ(bytes_of("foreign.txt"), "\"Ann\",2.5,T,20240131\r\n\"Bob\",-1.0,F,19991231\r\n");
  area.copy_to("copy");
  area.open("copy");
  EXPECT_EQ(column(area, "ok"), (std::vector<std::string>{"T", "F"}));
  EXPECT_EQ(column(area, "day"), (std::vector<std::string>{"20240131", "19991231"}));

  // Written back, the table keeps its own header and loses the end byte.
  area.open("foreign");
  area.append_blank();
  area.put("name", "Cy");
  area.close();
  const std::string b = bytes_of("foreign.dbf");
  // 32 + 128 + 1 + 263 padding + 3 records of 21 = 487 bytes: the padding stays and the trailing
  // 0x1A is gone.
  EXPECT_EQ(b.size(), 32u + 128 + 1 + 263 + 3 * 21);
  EXPECT_EQ(b[4], 3);
  EXPECT_EQ(alert.count, 0);
}

// A table of another writer that marks its header: code page 0x03
// (Windows-1252), bytes in the reserved places of the header and of the field
// descriptors, and `padding` zeros after the terminator.
std::string marked_table(size_t padding = 0) {
  std::string b = raw_header(0x03, 3, {{"NR", 'C', 4}, {"MH", 'C', 8}}, padding);
  // The header's reserved bytes 12 to 31 get nonzero values, and byte 29 then carries the code
  // page.
  for (size_t i = 12; i < 32; ++i) b[i] = static_cast<char>(0x40 + i);
  b[29] = 0x03;
  // In each descriptor, bytes 12 to 31 other than width (16) and decimals (17) get nonzero values
  // too, so any rewrite of a descriptor would show.
  for (size_t at : {32u, 64u}) {
    for (size_t i = 12; i < 32; ++i)
      if (i != 16 && i != 17) b[at + i] = static_cast<char>(0x60 + i);
  }
  return b + " a1  Caf\xE9    " + " a2  Tea     " + " a3  Milk    ";
}

TEST_F(TableTest, UpdatesKeepTheHeaderOfAnotherWriter) {
  // Only the date of the last update and the record count change.
  const struct {
    const char* name;
    std::function<void(WorkArea&)> change;
    uint32_t count;
  } cases[] = {
      {"field put", [](WorkArea& a) { a.go_to(2); a.put("mh", "Coffee"); }, 3},
      {"append", [](WorkArea& a) { a.append_blank(); a.put("nr", "a4"); }, 4},
      {"pack", [](WorkArea& a) { a.go_to(2); a.delete_record(); a.pack(); }, 2},
  };
  // Runs every case with and without two padding bytes after the terminator; the header length
  // grows by the padding.
  for (size_t padding : {0, 2}) {
    const std::string original = marked_table(padding);
    const size_t header = 32 + 2 * 32 + 1 + padding;
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", padding " + std::to_string(padding));
      write_bytes("mh.dbf", original);
      area.open("mh");
      c.change(area);
      area.close();
      const std::string after = bytes_of("mh.dbf");
      ASSERT_GE(after.size(), header);
      EXPECT_EQ(after[0], original[0]);
      EXPECT_EQ(le32(after, 4), c.count);
      // Everything from the header length through the descriptors, the terminator and the padding
      // must come back byte for byte.
      EXPECT_EQ(after.substr(8, header - 8), original.substr(8, header - 8));
      // The mark and NR value of record 1 must stay at the same offset, so none of the changes
      // moves the records.
      EXPECT_EQ(after.substr(header, 5), original.substr(header, 5));  // the first record stays in place
    }
  }
  EXPECT_EQ(alert.count, 0);
}

TEST_F(TableTest, CopiesCarryTheCodePageOnly) {
  write_bytes("mh.dbf", marked_table());
  area.open("mh");
  // copy_to and copy_structure take code page 0x03 from this table. create_from builds from the
  // structure table instead and ends up with 0.
  area.copy_to("copy");
  area.copy_structure("empty");
  area.copy_structure_extended("fields");
  area.create_from("made", "fields");
  db.close_all();
  // The header of a new table of these fields, with the code page given.
  auto fresh = [](unsigned char code_page) {
    std::string b = raw_header(0, 0, {{"NR", 'C', 4}, {"MH", 'C', 8}});
    b[29] = static_cast<char>(code_page);
    return b.substr(8);
  };
  const struct {
    const char* table;
    unsigned char code_page;
  } cases[] = {{"copy.dbf", 0x03}, {"empty.dbf", 0x03}, {"made.dbf", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    // The bytes are compared from offset 8 through the terminator against a header whose reserved
    // bytes are zero. The source's other reserved bytes are not carried; only its code page is.
    EXPECT_EQ(bytes_of(c.table).substr(8, 32 + 2 * 32 + 1 - 8), fresh(c.code_page));
  }
  EXPECT_EQ(bytes_of("fields.dbf")[29], 0);
  area.open("copy");
  EXPECT_EQ(column(area, "mh"), (std::vector<std::string>{"Caf\xE9", "Tea", "Milk"}));
  EXPECT_EQ(alert.count, 0);
}

// ---- structure tables and copies ----

TEST_F(TableTest, CreateFromStructureRows) {
  area.create_structure_table("temp");
  // Type letters may be in either case. An empty length for a memo field gives 10, and empty
  // decimals give 0. The row of type "x" is left out with one kBadStructure alert, and the other
  // five fields are built.
  const std::vector<Row> rows = {{"nr", "c", "8", ""},   {"ab", "m", "", ""},  {"tc", "n", "6", ""},
                                 {"c_p", "N", "9", "3"}, {"ok", "l", "1", ""}, {"bad", "x", "3", ""}};
  for (const Row& row : rows) {
    area.append_blank();
    for (size_t f = 0; f < row.size(); ++f) area.put(static_cast<int>(f), row[f]);
  }
  // The memo file already there is replaced by a fresh 512-byte file whose first word gives 1 as
  // the next free block.
  write_bytes("core.dbt", std::string(4096, 'x'));  // an old memo file goes
  area.create_from("core", "temp");
  EXPECT_EQ(alert.count, 1);  // the row with type "x"
  EXPECT_EQ(alert.last.code, ErrorCode::kBadStructure);
  ASSERT_TRUE(area.is_open());
  EXPECT_EQ(area.table_name(), "core.dbf");
  EXPECT_EQ(area.reccount(), 0);
  const std::vector<FieldDef>& f = area.fields();
  ASSERT_EQ(f.size(), 5u);
  const std::vector<std::tuple<std::string, char, int, int>> expected = {
      {"NR", 'C', 8, 0}, {"AB", 'M', 10, 0}, {"TC", 'N', 6, 0}, {"C_P", 'N', 9, 3}, {"OK", 'L', 1, 0}};
  for (size_t i = 0; i < f.size(); ++i) {
    EXPECT_EQ(std::make_tuple(f[i].name, f[i].type, f[i].width, f[i].decimals), expected[i]);
  }
  area.close();
  const std::string memo = bytes_of("core.dbt");
  ASSERT_EQ(memo.size(), 512u);
  EXPECT_EQ(le32(memo, 0), 1u);
}

TEST_F(TableTest, CreateFromReplacesTheTableAndDropsAnOldMemoFile) {
  make(area, "mh1", {{"ab", 'M', 10, 0}}, {{"old memo"}});
  area.create_structure_table("temp");
  area.append_blank();
  area.put("field_name", "mh");
  area.put("field_type", "c");
  area.put("field_len", "60");
  area.create_from("mh1", "temp");
  EXPECT_EQ(area.reccount(), 0);
  EXPECT_EQ(area.fields().size(), 1u);
  // The new structure has no memo field, so the memo file of the old mh1 is removed.
  EXPECT_FALSE(std::filesystem::exists("mh1.dbt"));
  EXPECT_EQ(alert.count, 0);
}

TEST_F(TableTest, CopyStructureExtendedWritesOneRowPerField) {
  make(area, "t", {{"nr", 'C', 8, 0}, {"c_p", 'N', 9, 3}, {"ab", 'M', 10, 0}}, {{"n1"}});
  area.copy_structure_extended("temp");
  EXPECT_EQ(area.table_name(), "t.dbf");  // the area keeps its table
  db.close_all();
  const std::string b = bytes_of("temp.dbf");
  // A structure row is 19 bytes: the mark, a name of 10, a type of 1, a length of 3 and decimals
  // of 4. The rows start at the header length read from offset 8.
  EXPECT_EQ(le16(b, 10), 19);
  const size_t records = static_cast<size_t>(le16(b, 8));
  EXPECT_EQ(b.substr(records, 3 * 19), " NR        C  8   0 C_P       N  9   3 AB        M 10   0");
}

TEST_F(TableTest, CopyStructureMakesAnEmptyTable) {
  make(area, "t", kPeople, {{"n1"}});
  area.copy_structure("empty");
  area.open("empty");
  EXPECT_EQ(area.reccount(), 0);
  EXPECT_EQ(area.fields().size(), 3u);
  EXPECT_EQ(area.fields()[2].decimals, 2);
}

TEST_F(TableTest, CopyToReplacesTheTargetAndKeepsMarks) {
  make(area, "out", kPeople, {{"old"}, {"old"}, {"old"}, {"old"}});
  make(area, "t", kPeople, {{"n1", "Ann", "1"}, {"n2", "Bob", "2"}, {"n3", "Cy", "3"}});
  area.go_to(2);
  area.delete_record();
  // Hides n3. The value is compared padded to the field's eight characters.
  area.set_filter([](const WorkArea& a) { return a.get(0) != "n3      "; });
  area.copy_to("out");
  area.open("out");
  EXPECT_EQ(column(area, "nr"), (std::vector<std::string>{"n1", "n2"}));
  area.go_to(2);
  // The copy of n2 keeps its deletion mark, and qty keeps its stored form.
  EXPECT_TRUE(area.deleted());
  EXPECT_EQ(area.get("qty"), "  2.00");
  EXPECT_EQ(alert.count, 0);
}

TEST_F(TableTest, CopyOntoATableOpenInAnotherAreaIsRefused) {
  make(area, "t", kPeople, {{"n1"}});
  WorkArea& other = db.select(2);
  make(other, "u", kPeople, {{"u1"}});
  // Copying onto a table open in area 2 is refused with kCannotCreate, and u keeps its one record.
  area.copy_to("u");
  EXPECT_EQ(alert.count, 1);
  EXPECT_EQ(alert.last.code, ErrorCode::kCannotCreate);
  EXPECT_EQ(column(other, "nr"), (std::vector<std::string>{"u1"}));
}

TEST_F(TableTest, OneTableInTwoAreasSharesItsRecords) {
  make(area, "t", kPeople, {{"n1"}});
  WorkArea& other = db.select(2);
  // A second area opens the same file, and records appended or changed there are seen at once from
  // area 1.
  other.open("t");
  other.append_blank();
  other.put(0, "n2");
  EXPECT_EQ(area.reccount(), 2);
  area.go_to(2);
  EXPECT_EQ(area.get(0), "n2      ");
  other.put(0, "n2b");  // seen at once by the area standing on it
  EXPECT_EQ(area.get(0), "n2b     ");
  // Pack needs the table to itself.
  area.pack();
  // Pack is refused with kCannotOpen while area 2 also has the table open, and no record is
  // removed.
  EXPECT_EQ(alert.count, 1);
  EXPECT_EQ(alert.last.code, ErrorCode::kCannotOpen);
  EXPECT_EQ(area.reccount(), 2);
  db.close_all();
  EXPECT_EQ(le32(bytes_of("t.dbf"), 4), 2u);
}

TEST_F(TableTest, WriteFailureIsReported) {
  // A file size limit stands in for a full disk.
  struct rlimit old_limit {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  // With SIGXFSZ ignored, a write past the size limit fails with an error instead of ending the
  // process.
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  area.create("full", {{"text", 'C', 200, 0}});
  struct rlimit limit = old_limit;
  // 64 KiB leaves room for about (65536 - 65) / 201 = 325 records, well under the 2000 the loop
  // may try.
  limit.rlim_cur = 64 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  for (int i = 0; i < 2000 && alert.count == 0; ++i) {
    area.append_blank();
    area.put(0, "record " + std::to_string(i));
  }
  area.close();
  // The limit and the handler are restored only after close, so the writes made while closing also
  // meet the limit, and an alert raised by close counts in the checks.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  ASSERT_GE(alert.count, 1);
  EXPECT_EQ(alert.last.code, ErrorCode::kWriteFailed);
  EXPECT_EQ(alert.last.kind, ErrorKind::kIO);
  EXPECT_NE(alert.last.text.find("full.dbf"), std::string::npos);
}

}  // namespace
}  // namespace tesmur::test
