// The core field pass: one core.dbf row per record with its key and the
// fields that the export gives on a single line.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "first_steps.h"
#include "platform/text.h"
#include "support/program.h"
#include "support/temp_dir.h"

namespace tesmur::test {
namespace {

std::string blanks(size_t n) { return std::string(n, ' '); }
std::string pad(std::string_view s, size_t width) { return text::pad_right(s, width); }
// Right-aligns s in a field of the given width, the way numeric fields are stored; s must be no
// wider than width.
std::string right(std::string_view s, size_t width) { return blanks(width - s.size()) + std::string(s); }

// Column names of core.dbf in field order, matched by position to the values read_table returns;
// 33 names, one per field descriptor counted in core_records.
const std::vector<std::string> kCoreFields = {"nr", "ti", "so", "se", "la", "dt", "ab", "sn", "pu", "tc", "bp",
                                              "ep", "pg", "j9", "py", "pd", "vl", "is", "ut", "pmid", "rp", "de",
                                              "nref", "wc", "sc", "id", "fu", "fx", "z9", "u1", "u2", "ga", "cr"};

// core.dbf as rows of named fields, each as stored (padded).
std::vector<std::map<std::string, std::string>> core_rows() {
  std::vector<std::map<std::string, std::string>> rows;
  for (const auto& values : read_table("core.dbf")) {
    std::map<std::string, std::string> row;
    // Values past the named columns are dropped, and a row with fewer values lacks those keys, so
    // a later .at() on them throws.
    for (size_t i = 0; i < values.size() && i < kCoreFields.size(); ++i) row[kCoreFields[i]] = values[i];
    rows.push_back(std::move(row));
  }
  return rows;
}

StepsResult import_export(const std::string& data) {
  write_file("data.txt", data);
  // Writing data.txt first means a second call in the same folder imports the new export.
  return run_first_steps(UpTo::kCoreFields);
}

// The raw bytes of core.dbf's records, after its header.
std::string core_records() {
  const std::string file = read_file("core.dbf");
  // 32-byte dBASE file header, then 33 field descriptors of 32 bytes each, then the 1-byte
  // terminator: 1089 bytes before the first record.
  const size_t header = 32 + 33 * 32 + 1;
  // A file no longer than its header gives no records, and an empty string.
  return file.size() > header ? file.substr(header) : std::string();
}

TEST(CoreFields, WorkedExampleByteForByte) {
  TempDir dir;
  const std::string data =
      "\xEF\xBB\xBF" "FN Clarivate Analytics Web of Science\r\n"
      "VR 1.0\r\n"
      "PT J\r\n"
      "AU Doe, J\r\n"
      "   Roe, R\r\n"
      "TI A title\r\n"
      "SO SCIENTOMETRICS\r\n"
      "LA English\r\n"
      "DT Article\r\n"
      "DE citation analysis; h-index\r\n"
      "   bibliometrics\r\n"
      "RP Doe, J (corresponding author), Univ Amsterdam, Amsterdam, Netherlands.\r\n"
      "NR 25\r\n"
      "TC 12\r\n"
      "Z9 13\r\n"
      "U1 2\r\n"
      "U2 7\r\n"
      "PU SPRINGER\r\n"
      "SN 0138-9130\r\n"
      "J9 SCIENTOMETRICS\r\n"
      "PD MAR\r\n"
      "PY 1999\r\n"
      "VL 45\r\n"
      "IS 3\r\n"
      "BP 3\r\n"
      "EP 20\r\n"
      "PG 18\r\n"
      "GA 123AB\r\n"
      "UT WOS:000079588100001\r\n"
      "PM 12345678\r\n"
      "ER\r\n"
      "\r\n"
      "PT J\r\n"
      "TC 0\r\n"
      "ER\r\n"
      "\r\n"
      "EF\r\n";
  ASSERT_NE(data.size() % 100, 0u);  // so that no chunk-break line follows
  EXPECT_EQ(import_export(data).alerts, 0);

  // Lines of at most 98 characters: the copy is the export itself, and each
  // line a row split after its third character.
  EXPECT_EQ(read_file("data2.txt"), data);
  const auto lines = read_table("data.dbf");
  size_t row = 0;
  // Each line of data ends in CR LF, so find never fails here; the BOM stays on the first line,
  // whose three-byte tag is therefore the BOM itself and whose text starts "FN Clarivate".
  for (size_t at = 0; at < data.size(); ++row) {
    const size_t end = data.find("\r\n", at);
    const std::string line = data.substr(at, end - at);
    ASSERT_LT(row, lines.size());
    // Field 1 holds the first three characters, padded: "ER" becomes "ER " and an empty line three
    // blanks; field 0 holds the rest, padded to 210.
    EXPECT_EQ(lines[row][1], pad(line.substr(0, std::min<size_t>(3, line.size())), 3)) << line;
    EXPECT_EQ(lines[row][0], pad(line.size() > 3 ? line.substr(3) : "", 210)) << line;
    at = end + 2;
  }
  EXPECT_EQ(lines.size(), row);

  const std::string text5 = blanks(5 * 254);  // wc, sc, id, fu, fx
  // A blank deletion flag, then each field at its width. TI, SO and AB are left blank although the
  // export has them, and DE keeps only its first line.
  const std::string first =
      " " + pad("n1", 8) + blanks(254 + 154 + 154) + pad("English", 10) + pad("Article", 50) + blanks(10) +
      pad("0138-9130", 15) + pad("SPRINGER", 50) + right("12", 6) + pad("3", 10) + pad("20", 10) + pad("18", 3) +
      pad("SCIENTOMETRICS", 40) + pad("1999", 10) + pad("MAR", 10) + pad("45", 10) + pad("3", 5) +
      pad("WOS:000079588100001", 30) + pad("12345678", 10) +
      pad("Doe, J (corresponding author), Univ Amsterdam, Amsterdam, Netherlands.", 254) +
      pad("citation analysis; h-index", 254) + right("25", 5) + text5 + right("13", 6) + right("2", 6) +
      right("7", 6) + pad("123AB", 10) + blanks(80);
  // A record with only its record line gets its key and a 0 in each numeric field (tc, nref, z9,
  // u1, u2); every other field is blank.
  const std::string second = " " + pad("n2", 8) + blanks(254 + 154 + 154 + 10 + 50 + 10 + 15 + 50) + right("0", 6) +
                             blanks(10 + 10 + 3 + 40 + 10 + 10 + 10 + 5 + 30 + 10 + 254 + 254) + right("0", 5) +
                             text5 + right("0", 6) + right("0", 6) + right("0", 6) + blanks(10 + 80);
  // 1 flag byte plus field widths summing to 2740; these checks catch a miscounted expected string
  // before the byte comparison.
  ASSERT_EQ(first.size(), 2741u);
  ASSERT_EQ(second.size(), 2741u);
  // Equality with the two records alone means nothing follows them in the file.
  EXPECT_EQ(core_records(), first + second);
}

TEST(CoreFields, KeysInExportOrder) {
  TempDir dir;
  std::string data;
  // Records separated by LF-only lines and an empty line, so LF line ends are read as well as CR
  // LF.
  for (int k = 1; k <= 10; ++k) data += "PT J\nTC " + std::to_string(k) + "\nER\n\n";
  EXPECT_EQ(import_export(data).alerts, 0);
  const auto rows = core_rows();
  ASSERT_EQ(rows.size(), 10u);
  for (int k = 1; k <= 10; ++k) {
    // The key is "n" and the record's position in the export, left-aligned in 8 characters.
    EXPECT_EQ(rows[k - 1].at("nr"), pad("n" + std::to_string(k), 8));
    EXPECT_EQ(rows[k - 1].at("tc"), right(std::to_string(k), 6));
  }
}

TEST(CoreFields, RecordsFound) {
  struct Case {
    const char* name;
    std::string data;
    size_t records;
  };
  // "PT J" with no line end after it opens no record, both alone and after a full record; only the
  // upper-case tag at the start of a line counts.
  const std::vector<Case> cases = {
      {"NoRecordLine", "FN Web\nVR 1.0\nTI Lost\nEF\n", 0},
      {"EmptyExport", "", 0},
      {"RecordLineAlone", "PT J", 0},  // the last row opens no record
      {"RecordLineThenEnd", "PT J\nER\n", 1},
      {"TrailingRecordLine", "PT J\nTC 1\nPT J", 1},
      {"LowerCaseTagIsNoRecord", "pt J\nTC 1\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    EXPECT_EQ(import_export(c.data).alerts, 0);
    EXPECT_EQ(core_rows().size(), c.records);
  }
}

TEST(CoreFields, RecordOfItsRecordLineAloneHasOnlyItsKey) {
  TempDir dir;
  import_export("PT J\nPT J\nER\n");
  const auto rows = core_rows();
  ASSERT_EQ(rows.size(), 2u);
  // Walks every named field of the first record, which has nothing between its record line and the
  // next one.
  for (const auto& [field, value] : rows[0]) {
    if (field == "nr") {
      EXPECT_EQ(value, pad("n1", 8));
    } else if (field == "tc" || field == "z9" || field == "u1" || field == "u2" || field == "nref") {
      EXPECT_EQ(text::trim(value), "0") << field;
    } else {
      EXPECT_EQ(text::trim(value), "") << field;
    }
  }
}

TEST(CoreFields, NumbersAtTheStartOfTheValue) {
  struct Case {
    const char* line;
    const char* field;
    std::string stored;
  };
  // The number is read after the tag's blank, past further blanks and tabs, and may carry a sign,
  // decimals or an exponent; a value with no leading number stores 0.
  const std::vector<Case> cases = {
      {"TC 12", "tc", "    12"},
      {"TC none", "tc", "     0"},
      {"TC", "tc", "     0"},          // the code alone: a blank value
      {"NR  25", "nref", "   25"},     // a second blank before the number
      {"NR \t7 refs", "nref", "    7"},  // a tab is skipped too
      {"Z9 2.5", "z9", "     3"},      // rounded, halves away from zero
      {"Z9 -2.5", "z9", "    -3"},
      {"U1 .5", "u1", "     1"},
      {"U1 5.", "u1", "     5"},
      {"U2 1e3", "u2", "  1000"},
      {"U2 +42x", "u2", "    42"},
      {"TC5", "tc", "     0"},        // not the tag "TC "
      {"tc 5", "tc", "     0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    EXPECT_EQ(import_export(std::string("PT J\n") + c.line + "\nER\n").alerts, 0);
    const auto rows = core_rows();
    ASSERT_EQ(rows.size(), 1u);
    // nref is 5 wide and the other numeric fields 6, hence the differing leading blanks.
    EXPECT_EQ(rows[0].at(c.field), c.stored);
  }
}

TEST(CoreFields, NumberTooWideRaisesTheAlertAndStaysBlank) {
  TempDir dir;
  // TC 1234567 needs 7 characters for a 6-wide field and raises the one alert; NR -1234 fills its
  // 5-wide field exactly and passes.
  StepsResult result = import_export("PT J\nTC 1234567\nNR -1234\nER\n");
  EXPECT_EQ(result.alerts, 1);
  EXPECT_EQ(result.last.code, ErrorCode::kValueTooWide);
  EXPECT_EQ(result.last.text, "value too wide for field TC of core.dbf, record 1");
  const auto rows = core_rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].at("tc"), blanks(6));
  EXPECT_EQ(rows[0].at("nref"), "-1234");
}

TEST(CoreFields, TextValuesCutToTheirFieldsWithoutAlert) {
  TempDir dir;
  StepsResult result = import_export(
      "PT J\n"
      "PM 123456789012\n"
      "PG 1234\n"
      "LA English; German; French\n"
      "PY 1999\n"
      "PY 2000\n"  // the last line of a tag wins
      "DE one; two\n"
      "   three\n"  // continuation lines are not read
      "ER\n");
  EXPECT_EQ(result.alerts, 0);
  const auto rows = core_rows();
  ASSERT_EQ(rows.size(), 1u);
  // PM gives 12 digits, so the 10-wide pmid keeps the first 10; pg keeps 3 of 4 and la 10
  // characters, all without alert.
  EXPECT_EQ(rows[0].at("pmid"), "1234567890");
  EXPECT_EQ(rows[0].at("pg"), "123");
  EXPECT_EQ(rows[0].at("la"), "English; G");
  EXPECT_EQ(rows[0].at("py"), pad("2000", 10));
  EXPECT_EQ(rows[0].at("de"), pad("one; two", 254));
}

TEST(CoreFields, CutAddressAndKeywordsKeepTheirFirstPart) {
  TempDir dir;
  // Both lines start at offset 0 of a chunk after a 100-byte first line,
  // so each is cut after 100 characters.
  const std::string address = "RP " + std::string(150, 'a');
  const std::string keywords = "DE " + std::string(150, 'k');
  std::string first = "PT J" + std::string(95, ' ') + "\n";  // 100 bytes
  std::string data = first + address + std::string(46, ' ') + "\n" + keywords + std::string(46, ' ') + "\nER\n";
  ASSERT_EQ(data.find("DE "), 300u);
  EXPECT_EQ(import_export(data).alerts, 0);
  const auto rows = core_rows();
  ASSERT_EQ(rows.size(), 1u);
  // 97 characters: the 100 read from the chunk minus the three-character tag; the rest of the line
  // is not read.
  EXPECT_EQ(rows[0].at("rp"), pad(std::string(97, 'a'), 254));
  EXPECT_EQ(rows[0].at("de"), pad(std::string(97, 'k'), 254));
}

TEST(CoreFields, WalkStartsAtTheFirstTagHoldingPT) {
  TempDir dir;
  // "XPT" holds "PT", so the pass starts after it; its rows make record n1.
  import_export("FN x\nTC 9\nXPT\nTC 5\nPT J\nTC 7\nER\n");
  const auto rows = core_rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].at("tc"), right("5", 6));
  EXPECT_EQ(rows[1].at("nr"), pad("n2", 8));
  EXPECT_EQ(rows[1].at("tc"), right("7", 6));
}

TEST(CoreFields, RerunStartsFromAnEmptyTable) {
  TempDir dir;
  // The first run leaves two rows; the second must empty core.dbf before writing, or three rows
  // would remain.
  import_export("PT J\nTC 1\nPT J\nTC 2\n");
  import_export("PT J\nTC 3\n");
  const auto rows = core_rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].at("tc"), right("3", 6));
}

}  // namespace
}  // namespace tesmur::test
