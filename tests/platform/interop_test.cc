// Our tables read by other dBASE libraries, and theirs read by our engine.
// The libraries run in the system's python; the tests skip without them.

#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/engine.h"
#include "support/program.h"
#include "support/python.h"
#include "table_fixture.h"

namespace tesmur::test {
namespace {

const std::string kScript = TESMUR_SOURCE_DIR "/tests/platform/dbf_interop.py";

std::string escaped(std::string_view value) {
  std::string out;
  for (char c : value) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '|': out += "\\|"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default: out += c;
    }
  }
  return out;
}

// A table as our engine reads it, in the listing layout of the script.
std::string listing(WorkArea& area) {
  std::string out;
  for (const FieldDef& f : area.fields()) {
    out += "F " + f.name + " " + f.type + " " + std::to_string(f.width) + " " + std::to_string(f.decimals) + "\n";
  }
  for (area.clear_orders(), area.go_top(); !area.eof(); area.skip()) {
    out += area.deleted() ? "D" : "L";
    for (size_t i = 0; i < area.fields().size(); ++i) {
      const FieldDef& f = area.fields()[i];
      const std::string_view stored = area.get(static_cast<int>(i));
      out += "|";
      if (f.type == 'N') {
        const double value = area.number(static_cast<int>(i));
        char digits[64];
        auto result = std::to_chars(digits, digits + sizeof digits, value);
        out.append(digits, result.ptr);
      } else if (f.type == 'L') {
        out += stored == "T" ? "T" : stored == "F" ? "F" : "None";
      } else if (f.type == 'D') {
        out += text::trim(stored).empty() ? "None" : std::string(stored);
      } else {
        out += escaped(text::trim_right(stored));
      }
    }
    out += "\n";
  }
  return out;
}

class InteropTest : public TableTest {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kPython)) GTEST_SKIP() << kPython << " is missing";
  }
  // Runs the helper script; its listing, or a failure with its messages.
  std::string run(const std::string& mode, const std::string& table) {
    const std::string command =
        std::string(kPython) + " '" + kScript + "' " + mode + " " + table + " >listing.out 2>listing.err";
    if (std::system(command.c_str()) != 0) {
      ADD_FAILURE() << "the script failed: " << bytes_of("listing.err");
      return {};
    }
    return bytes_of("listing.out");
  }
  // A table with every kind of field we write, memos of several sizes (one
  // outgrown), and a marked record.
  void make_sample() {
    area.create("ours", {{"nr", 'C', 8, 0},
                         {"name", 'C', 20, 0},
                         {"qty", 'N', 8, 2},
                         {"cnt", 'N', 5, 0},
                         {"ab", 'M', 10, 0},
                         {"ok", 'L', 1, 0},
                         {"day", 'D', 8, 0}});
    const std::vector<Row> rows = {{"n1", "Ann", "1.5", "12", "short", "T", "20240131"},
                                   {"n2", "Bob", "-2.25", "0", std::string(600, 'y'), "F", "19991231"},
                                   {"n3", "Cy \xE9", "0", "-7", "", "F", "20000101"},
                                   {"n4", "Dee", "1234.5", "99999", "line1\r\nline2", "T", "20240229"}};
    for (const Row& row : rows) {
      area.append_blank();
      for (size_t f = 0; f < row.size(); ++f) area.put(static_cast<int>(f), row[f]);
    }
    area.go_to(2);
    area.put("ab", std::string(1500, 'x'));  // outgrows its two blocks
    area.delete_record();
    ASSERT_EQ(alert.count, 0);
    db.close_all();
  }
  const std::string sample_listing_ =
      "F NR C 8 0\nF NAME C 20 0\nF QTY N 8 2\nF CNT N 5 0\nF AB M 10 0\nF OK L 1 0\nF DAY D 8 0\n"
      "L|n1|Ann|1.5|12|short|T|20240131\n"
      "D|n2|Bob|-2.25|0|" + std::string(1500, 'x') + "|F|19991231\n"
      "L|n3|Cy \xE9|0|-7||F|20000101\n"
      "L|n4|Dee|1234.5|99999|line1\\r\\nline2|T|20240229\n";
};

TEST_F(InteropTest, DbfreadReadsOurTables) {
  if (!python_has("dbfread")) GTEST_SKIP() << "python3-dbfread is not installed";
  make_sample();
  // dbfread decodes latin-1 (the listing comes back as UTF-8) and gives a
  // blank memo field as None.
  std::string expected = sample_listing_;
  expected.replace(expected.find('\xE9'), 1, "\xC3\xA9");
  expected.replace(expected.find("|-7||"), 5, "|-7|None|");
  EXPECT_EQ(run("dbfread", "ours.dbf"), expected);
}

TEST_F(InteropTest, PythonDbfReadsOurMemos) {
  if (!python_has("dbf")) GTEST_SKIP() << "python3-dbf is not installed";
  make_sample();
  std::string expected = sample_listing_;
  expected.replace(expected.find('\xE9'), 1, "\xC3\xA9");
  EXPECT_EQ(run("dbf", "ours.dbf"), expected);
}

TEST_F(InteropTest, BothLibrariesReadTheAbstractsOfARealImportAlike) {
  const std::string data = sample_data_dir();
  if (data.empty()) GTEST_SKIP() << "the sample data folder ../shared/data is absent";
  if (!python_has("dbf") || !python_has("dbfread")) GTEST_SKIP() << "python3-dbf or python3-dbfread is missing";
  // python3-dbf reads a memo up to a doubled end mark, dbfread up to the
  // first one: only memos that end with 0x1A 0x1A read alike in both.
  std::filesystem::copy_file(data + "/wos/ccbaumler_colorectal_wos-plaintext-savedrecs.txt", "data.txt");
  write_table("ti.dbf", {{"NR", 'C', 8, 0}, {"PMID", 'C', 10, 0}, {"CR", 'C', 150, 0}, {"TC", 'N', 6, 0}}, {});
  write_table("mh.dbf", {{"NR", 'C', 8, 0}, {"MH", 'C', 80, 0}}, {});
  // N, any key, and Skip all at the alert for a reprint address too wide
  // for its field.
  const RunResult import = run_tesmur("n ss");
  ASSERT_EQ(import.exit_code, 0) << import.err;
  std::string report;
  EXPECT_TRUE(run_python_script(kScript, "memos core.dbf", &report)) << report;
  EXPECT_EQ(report.rfind("records 137, memos 137, ", 0), 0u) << report;
}

TEST_F(InteropTest, WeReadTablesWrittenByPythonDbf) {
  if (!python_has("dbf")) GTEST_SKIP() << "python3-dbf is not installed";
  run("write", "theirs.dbf");
  area.open("theirs");
  ASSERT_TRUE(area.is_open());
  EXPECT_EQ(listing(area),
            "F NAME C 20 0\nF QTY N 8 2\nF NOTE M 10 0\nF FLAG L 1 0\nF DAY D 8 0\n"
            "L|Ann|1.5|short memo|T|20240131\n"
            "D|Bob|-2.25|" + std::string(1500, 'x') + "|F|19991231\n"
            "L|Cy|0||F|None\n");
  area.copy_to_delimited("theirs");
  EXPECT_EQ(bytes_of("theirs.txt"),
            "\"Ann\",1.50,T,20240131\r\n\"Bob\",-2.25,F,19991231\r\n\"Cy\",0.00,F,\r\n");
  // Records and memos we add are read back by the other library.
  area.append_blank();
  area.put("name", "Dee");
  area.put("note", "added");
  area.go_to(1);
  area.put("note", std::string(700, 'z'));
  EXPECT_EQ(alert.count, 0);
  db.close_all();
  if (!python_has("dbfread")) return;
  EXPECT_EQ(run("dbfread", "theirs.dbf"),
            "F NAME C 20 0\nF QTY N 8 2\nF NOTE M 10 0\nF FLAG L 1 0\nF DAY D 8 0\n"
            "L|Ann|1.5|" + std::string(700, 'z') + "|T|20240131\n"
            "D|Bob|-2.25|" + std::string(1500, 'x') + "|F|19991231\n"
            "L|Cy|0||F|None\n"
            "L|Dee|None|added|None|None\n");
}

TEST_F(InteropTest, WeReadTheTablesOfThePubmedStep) {
  const std::filesystem::path data = TESMUR_SOURCE_DIR "/../shared/data/pubmed";
  const std::string tool = TESMUR_SOURCE_DIR "/../shared/tools/mkpubmed.py";
  if (!std::filesystem::is_directory(data)) GTEST_SKIP() << "no sample data folder " << data;
  if (!python_has("dbf") || !python_has("dbfread")) GTEST_SKIP() << "python3-dbf or python3-dbfread is missing";
  std::vector<std::filesystem::path> inputs;
  for (const auto& entry : std::filesystem::directory_iterator(data)) inputs.push_back(entry.path());
  std::sort(inputs.begin(), inputs.end());
  ASSERT_FALSE(inputs.empty());
  for (const auto& input : inputs) {
    SCOPED_TRACE(input.filename().string());
    const std::string command = std::string(kPython) + " '" + tool + "' '" + input.string() +
                                "' --out . --limit 20 >make.out 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << bytes_of("make.out");
    for (const char* table : {"ti.dbf", "mh.dbf"}) {
      SCOPED_TRACE(table);
      area.open(table);
      ASSERT_TRUE(area.is_open());
      EXPECT_LE(area.reccount(), table == std::string("ti.dbf") ? 20 : 100000);
      std::string ours = listing(area);
      area.close();
      // Both readers decode the same bytes; compare as bytes of latin-1.
      std::string theirs = run("dbfread", table);
      std::string latin1;
      for (size_t i = 0; i < theirs.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(theirs[i]);
        if ((c == 0xC2 || c == 0xC3) && i + 1 < theirs.size()) {
          latin1 += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(theirs[++i]) & 0x3F));
        } else {
          latin1 += theirs[i];
        }
      }
      EXPECT_EQ(ours, latin1);
    }
    // The term table's unique copy runs over it without an alert.
    area.open("mh");
    db.set_unique(true);
    area.index_on({{"mh"}}, "cr");
    area.copy_to_delimited("mh");
    db.set_unique(false);
    area.close();
    EXPECT_EQ(alert.count, 0);
  }
}

}  // namespace
}  // namespace tesmur::test
