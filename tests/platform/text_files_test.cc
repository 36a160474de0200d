// The delimited copy and append, and the fixed-column import.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/engine.h"
#include "table_fixture.h"

namespace tesmur::test {
namespace {

// ---- delimited ----

TEST_F(TableTest, DelimitedCopyOfTheTermTableExample) {
  // The fixture holds "Humans" under both n1 and n2, and one term that starts with a star.
  make(area, "mh", {{"nr", 'C', 6, 0}, {"mh", 'C', 60, 0}},
       {{"n1", "Humans"}, {"n1", "*Neoplasms, Experimental"}, {"n2", "Humans"}, {"n2", "Mice"}});
  const int mh = area.field_index("mh");
  // Each record's mh loses its stars, so "*Neoplasms, Experimental" becomes "Neoplasms,
  // Experimental". It then sorts after "Mice", where '*' (0x2A) had put it before every letter.
  area.replace_all([mh](WorkArea& row) {
    std::string term(row.get(mh));
    term.erase(std::remove(term.begin(), term.end(), '*'), term.end());
    row.put(mh, term);
  });
  // The unique setting is on when the index is built, so only the first record of each key is
  // kept. The n2 "Humans" drops out and the copy has three lines, not four.
  db.set_unique(true);
  area.index_on({{"mh"}}, "cr");
  // The copy follows the index order. Character values are quoted, fields are separated by commas
  // and lines end in CR LF, so the comma in "Neoplasms, Experimental" stays inside its quotes.
  area.copy_to_delimited("mh.txt");
  EXPECT_EQ(bytes_of("mh.txt"), "\"n1\",\"Humans\"\r\n\"n2\",\"Mice\"\r\n\"n1\",\"Neoplasms, Experimental\"\r\n");

  // Read back into a table with four numeric fields more.
  area.copy_structure_extended("temp");
  // Work area 2 takes the structure table, with one record per field of the table, so appending
  // records to it adds fields.
  WorkArea& structure = db.select(2);
  structure.open("temp");
  // Each row gives name, type, width and decimals, put in that order into the structure's first
  // four fields.
  const std::vector<Row> added = {{"vrecno", "n", "8", ""}, {"freq", "n", "5", ""}, {"tc", "n", "6", ""},
                                  {"c_p", "n", "9", "3"}};
  for (const Row& row : added) {
    structure.append_blank();
    for (size_t f = 0; f < row.size(); ++f) structure.put(static_cast<int>(f), row[f]);
  }
  // mh1 is built from the structure records: nr and mh plus the four numeric fields. The rest of
  // the test reads mh1 through this area.
  structure.create_from("mh1", "temp");
  structure.append_from_delimited("mh.txt");
  db.set_unique(false);
  // One record per line read. The numeric fields get no value from the file and read as zero at
  // their width: freq N5 gives "    0" and c_p N9.3 gives "    0.000".
  EXPECT_EQ(structure.reccount(), 3);
  EXPECT_EQ(column(structure, "mh"), (std::vector<std::string>{"Humans", "Mice", "Neoplasms, Experimental"}));
  EXPECT_EQ(column(structure, "nr"), (std::vector<std::string>{"n1", "n2", "n1"}));
  structure.go_top();
  EXPECT_EQ(structure.get("freq"), "    0");
  EXPECT_EQ(structure.get("c_p"), "    0.000");
  EXPECT_EQ(alert.count, 0);
}

// The memo field is left out of the copy. Character values keep their leading blanks but not their
// trailing ones. Numbers are written unpadded with all their decimals, so 3.5 in N5.2 gives "3.50"
// and an empty N4 gives "0".
TEST_F(TableTest, DelimitedCopyLayout) {
  make(area, "t",
       {{"name", 'C', 8, 0}, {"ab", 'M', 10, 0}, {"qty", 'N', 5, 2}, {"n", 'N', 4, 0}},
       {{"  lead", "memo left out", "3.5", "-12"}, {"", "", "", ""}});
  area.copy_to_delimited("t");  // ".txt" added
  EXPECT_EQ(bytes_of("t.txt"), "\"  lead\",3.50,-12\r\n\"\",0.00,0\r\n");
  // A filter that takes no record still leaves an empty output file.
  area.set_filter([](const WorkArea&) { return false; });
  area.copy_to_delimited("none.txt");
  EXPECT_TRUE(std::filesystem::exists("none.txt"));
  EXPECT_EQ(bytes_of("none.txt"), "");
}

TEST_F(TableTest, DelimitedReadRules) {
  struct Case {
    std::string line;
    std::string a, b, n;
  };
  const Case cases[] = {
      {"\"x,y\",\"z\",5", "x,y", "z", "    5"},        // a comma inside quotes stays
      {"\"ab\"cd,\"e\"", "ab", "e", "    0"},          // after the closing quote up to the comma is skipped
      {"\"say \"hi\" now\",\"e\"", "say", "e", "    0"},  // a quote inside ends the value
      {"  \tfoo ,bar", "foo", "bar", "    0"},        // leading blanks and tabs skipped
      {"\"a\",  \"b\"", "a", "\"b\"", "    0"},        // a quote after blanks is text
      {"\"unterminated", "unterminated", "", "    0"},
      {"x", "x", "", "    0"},                          // missing pieces: empty
      {",,7", "", "", "    7"},
      {"\"q\",, 12.6", "q", "", "   13"},              // rounded into N5
      {"\"a\",\"b\",\"c\"", "a", "b", "    0"},        // numeric piece "\"c\"" reads as 0
      {"", "", "", "    0"},
  };
  std::string file;
  for (const Case& c : cases) file += c.line + "\r\n";
  // The last line has no LF. Its CR and the 0x1A are cut, so it still gives the record "last".
  file += "\"last\"\r\x1A";  // no LF: still a line; CR and 0x1A cut
  write_bytes("in.txt", file);
  // The memo field ab sits between a and b. Delimited pieces skip it and go to a, b and n in
  // order.
  area.create("t", {{"a", 'C', 12, 0}, {"ab", 'M', 10, 0}, {"b", 'C', 6, 0}, {"n", 'N', 5, 0}});
  area.append_from_delimited("in");
  // Each case gives one record, the empty line included, plus one for "last".
  ASSERT_EQ(area.reccount(), static_cast<int64_t>(std::size(cases)) + 1);
  area.go_top();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(text::trim_right(area.get("a")), c.a);
    EXPECT_EQ(text::trim_right(area.get("b")), c.b);
    EXPECT_EQ(area.get("n"), c.n);
    EXPECT_EQ(area.get("ab"), "");
    area.skip();
  }
  EXPECT_EQ(area.get("a"), "last        ");
  EXPECT_EQ(alert.count, 0);
}

TEST_F(TableTest, DelimitedEndOfFileMarkGivesNoRecord) {
  // A line may end in LF alone, and the lone 0x1A after the last line end adds no record.
  write_bytes("in.txt", "\"a\"\n\"b\"\r\n\x1A");
  area.create("t", {{"a", 'C', 4, 0}});
  area.append_from_delimited("in.txt");
  EXPECT_EQ(column(area, "a"), (std::vector<std::string>{"a", "b"}));
}

// A value wider than its field is cut to the width. One alert names the field in capitals, the
// table file and the record number.
TEST_F(TableTest, DelimitedTextTooWideIsCutWithTheAlert) {
  write_bytes("in.txt", "\"abcdef\"\r\n");
  area.create("t", {{"a", 'C', 4, 0}});
  area.append_from_delimited("in");
  EXPECT_EQ(area.get("a"), "abcd");
  EXPECT_EQ(alert.count, 1);
  EXPECT_EQ(alert.last.code, ErrorCode::kValueTooWide);
  EXPECT_EQ(alert.last.text, "value too wide for field A of t.dbf, record 1");
}

// Each type reads back to the same bytes: N6.2 with two decimals, logicals as T or F, dates as
// their eight digits.
TEST_F(TableTest, DelimitedRoundTripOfEveryType) {
  write_bytes("day.txt", "\"x\",2.50,T,20240229\r\n\"y\",-1.25,F,19991231\r\n");
  area.create("t", {{"s", 'C', 3, 0}, {"q", 'N', 6, 2}, {"ok", 'L', 1, 0}, {"d", 'D', 8, 0}});
  area.append_from_delimited("day");
  area.copy_to_delimited("back");
  EXPECT_EQ(bytes_of("back.txt"), bytes_of("day.txt"));
}

// Records appended while the index is open take their places in key order. "b" sorts before "bb"
// because it ends first.
TEST_F(TableTest, AppendThroughAnIndexKeepsItCurrent) {
  write_bytes("in.txt", "\"c\"\r\n\"a\"\r\n\"b\"\r\n");
  make(area, "t", {{"k", 'C', 2, 0}}, {{"bb"}});
  area.index_on({{"k"}}, "k");
  area.append_from_delimited("in");
  EXPECT_EQ(column(area, "k"), (std::vector<std::string>{"a", "b", "bb", "c"}));
}

// The alert names the file with ".txt" added, and no record is appended.
TEST_F(TableTest, DelimitedMissingInputIsReported) {
  area.create("t", {{"a", 'C', 4, 0}});
  area.append_from_delimited("nothere");
  EXPECT_EQ(alert.count, 1);
  EXPECT_EQ(alert.last.code, ErrorCode::kCannotOpen);
  EXPECT_NE(alert.last.text.find("nothere.txt"), std::string::npos);
  EXPECT_EQ(area.reccount(), 0);
}

// ---- fixed columns ----

TEST_F(TableTest, FixedImportOfTheLineTable) {
  const std::string long_line = "CR " + std::string(199, 'r');  // 202 characters
  // In order, this gives: a lone CR inside a line stays in the value, a line of 0x1A alone in
  // mid-file gives an empty record, and the closing "ER" without a line end is still a record. The
  // long line is 205 characters and fits in data.
  write_bytes("data2.txt", "PT J\r\nAU Doe, J\r\n\r\n   a\rb\r\n" + long_line + "|||\r\n\x1A\r\nER");
  area.create("data", {{"data", 'C', 210, 0}, {"fieldn", 'C', 3, 0}});
  area.append_from_fixed("data2");
  EXPECT_EQ(column(area, "data"), (std::vector<std::string>{"PT J", "AU Doe, J", "", "   a\rb",
                                                            long_line + "|||", "", "ER"}));
  // No line reaches past data's span, so fieldn stays empty in all seven records.
  EXPECT_EQ(column(area, "fieldn"), std::vector<std::string>(7, ""));
  EXPECT_EQ(alert.count, 0);
}

TEST_F(TableTest, FixedImportTakesABareLastLineForABlankRow) {
  // After the last line end, a line of line-end bytes alone is a blank line,
  // not an end-of-file mark; nothing after the last line end is no line.
  for (const char* tail : {"\x1A", "\r", "\r\x1A"}) {
    // Each tail follows the last CR LF, and each adds one blank record.
    SCOPED_TRACE(testing::PrintToString(tail));
    write_bytes("in.txt", std::string("a\r\n") + tail);
    area.create("t", {{"s", 'C', 2, 0}});
    area.append_from_fixed("in");
    EXPECT_EQ(column(area, "s"), (std::vector<std::string>{"a", ""}));
  }
  // With nothing after the last line end, there is no second record.
  write_bytes("in.txt", "a\r\n");
  area.create("t", {{"s", 'C', 2, 0}});
  area.append_from_fixed("in");
  EXPECT_EQ(column(area, "s"), (std::vector<std::string>{"a"}));
  EXPECT_EQ(alert.count, 0);
}

TEST_F(TableTest, FixedImportWidensFieldsForTheCut) {
  // a C3 takes 53 characters, n N2 takes 7, b C4 takes 54.
  const std::string a = "abc" + std::string(50, ' ');
  const std::string n = "     42";
  const std::string b = "wxyz" + std::string(50, ' ');
  write_bytes("in.txt", a + n + b + "ignored\n" + a + " 7.6" + "\n" + "abcd\n");
  area.create("t", {{"a", 'C', 3, 0}, {"n", 'N', 2, 0}, {"b", 'C', 4, 0}});
  area.append_from_fixed("in");
  EXPECT_EQ(column(area, "a"), (std::vector<std::string>{"abc", "abc", "abc"}));
  EXPECT_EQ(column(area, "n"), (std::vector<std::string>{"42", " 8", ""}));
  EXPECT_EQ(column(area, "b"), (std::vector<std::string>{"wxyz", "", ""}));
  // "abcd" is cut to "abc" by the field put, with the alert.
  EXPECT_EQ(alert.count, 1);
  EXPECT_EQ(alert.last.code, ErrorCode::kValueTooWide);
  EXPECT_EQ(alert.last.text, "value too wide for field A of t.dbf, record 3");
}

TEST_F(TableTest, FixedImportOfAMissingFileRaisesTheAlert) {
  area.create("data", {{"data", 'C', 210, 0}});
  // The name already ends in ".txt". The alert is an IO alert and no record is added.
  area.append_from_fixed("data2.txt");
  EXPECT_EQ(alert.count, 1);
  EXPECT_EQ(alert.last.code, ErrorCode::kCannotOpen);
  EXPECT_EQ(alert.last.kind, ErrorKind::kIO);
  EXPECT_EQ(area.reccount(), 0);
}

TEST_F(TableTest, FixedImportReadsLargeFilesInBlocks) {
  std::string file;
  for (int i = 0; i < 20000; ++i) file += "line " + std::to_string(i) + "\r\n";
  write_bytes("big.txt", file);
  area.create("t", {{"data", 'C', 20, 0}});
  area.append_from_fixed("big");
  ASSERT_EQ(area.reccount(), 20000);
  area.go_to(12345);
  EXPECT_EQ(text::trim_right(area.get(0)), "line 12344");
}

}  // namespace
}  // namespace tesmur::test
