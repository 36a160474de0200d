// The keyword split pass: de.dbf, id.dbf and wc.dbf, one row per list item.
#include <gtest/gtest.h>

#include <filesystem>

#include "import/passes.h"
#include "platform/text.h"
#include "step_fixture.h"
#include "support/program.h"
#include "support/temp_dir.h"

namespace tesmur::test {
namespace {

// One row of a split table: the record key, the item text, and the item's position in its list,
// counting from 1.
struct Item {
  std::string key, item;
  int position;
  bool operator==(const Item&) const = default;
};

// Lets gtest print an Item in failure messages instead of raw bytes.
void PrintTo(const Item& i, std::ostream* os) { *os << "(" << i.key << ", \"" << i.item << "\", " << i.position << ")"; }

// Columns 0 and 1 are right-trimmed of their padding. The numeric text of column 2 is turned into
// an int, so " 2" becomes 2.
std::vector<Item> items(const std::string& table) {
  std::vector<Item> out;
  for (const auto& row : read_table(table))
    out.push_back({std::string(text::trim_right(row[0])), std::string(text::trim_right(row[1])),
                   static_cast<int>(text::number_from_text(row[2]))});
  return out;
}

// Unlike the listing in the generation test, this one shows only name, type and width, with no
// decimals and no row count.
std::string field_list(const std::string& table) {
  CountingAlert alert;
  Engine db(alert);
  WorkArea& area = db.select(1);
  area.open(table);
  std::string list;
  for (const FieldDef& f : area.fields()) list += f.name + " " + f.type + std::to_string(f.width) + ";";
  return list;
}

// Writes the records into the import tables and runs the split pass alone. On any alert it reports
// where the last alert came from and what it said.
void run_pass(const std::vector<Row>& records) {
  write_import_tables(records);
  StepRun run;
  import::keyword_split_pass(run.rt);
  EXPECT_EQ(run.counting.count, 0) << run.counting.last.where << ": " << run.counting.last.text;
}

TEST(KeywordSplit, WorkedExamples) {
  TempDir dir;
  // Records get the keys n1, n2, ... in the order given, which the expected keys below follow.
  run_pass({{{"wc", "SOCIOLOGY"}},
            {{"wc", "INFORMATION SCIENCE & LIBRARY SCIENCE; COMPUTER SCIENCE, INFORMATION SYSTEMS"},
             {"de", "citation analysis;h-index"}}});
  EXPECT_EQ(items("wc.dbf"), (std::vector<Item>{{"n1", "SOCIOLOGY", 1},
                                                {"n2", "INFORMATION SCIENCE & LIBRARY SCIENCE", 1},
                                                {"n2", "COMPUTER SCIENCE, INFORMATION SYSTEMS", 2}}));
  // The character behind the semicolon is dropped, whatever it is.
  EXPECT_EQ(items("de.dbf"), (std::vector<Item>{{"n2", "citation analysis", 1}, {"n2", "-index", 2}}));
  // No record has an id list, so id.dbf stays empty.
  EXPECT_TRUE(items("id.dbf").empty());
}

TEST(KeywordSplit, SplitRules) {
  struct Case {
    const char* name;
    std::string list;
    std::vector<std::pair<std::string, int>> rows;
  };
  const std::string long_item(100, 'k');
  // Items are cut to 80 characters, the width of the AU column, wherever they stand in the list.
  const Case cases[] = {
      {"blank list", "", {}},
      {"list that begins with a blank", " lead; x", {}},
      {"list that begins below the blank", "\tx; y", {}},
      {"single item keeps its commas", "single, with comma", {{"single, with comma", 1}}},
      {"three items", "a; b; c", {{"a", 1}, {"b", 2}, {"c", 3}}},
      {"ends in a separator", "a; b; ", {{"a", 1}, {"b", 2}}},
      {"ends in a bare semicolon", "a; b;", {{"a", 1}, {"b", 2}}},
      {"empty item counts", "a; ; c", {{"a", 1}, {"", 2}, {"c", 3}}},
      {"last rest after two blanks", "a;  b", {{"a", 1}}},
      {"middle item keeps a second blank", "a;  b; c", {{"a", 1}, {" b", 2}, {"c", 3}}},
      {"two semicolons, middle", "a;; b; c", {{"a", 1}, {" b", 2}, {"c", 3}}},
      {"two semicolons, last", "a;; b", {{"a", 1}}},
      {"semicolon then text", "a;;b", {{"a", 1}, {"b", 2}}},
      {"long single item is cut", long_item, {{long_item.substr(0, 80), 1}}},
      {"long last item is cut", "a; " + long_item, {{"a", 1}, {long_item.substr(0, 80), 2}}},
      {"long middle item is cut", long_item + "; b", {{long_item.substr(0, 80), 1}, {"b", 2}}},
  };
  TempDir dir;
  std::vector<Row> records;
  // Each case is one record with the same list in both de and id, so the two tables must come out
  // identical.
  for (const Case& c : cases) records.push_back({{"de", c.list}, {"id", c.list}});
  run_pass(records);
  std::vector<Item> expected;
  // The key of case k is n(k+1). Cases that expect no rows add nothing, so their keys simply do
  // not appear in the output.
  for (size_t k = 0; k < std::size(cases); ++k)
    for (const auto& [item, position] : cases[k].rows) expected.push_back({"n" + std::to_string(k + 1), item, position});
  EXPECT_EQ(items("de.dbf"), expected);
  EXPECT_EQ(items("id.dbf"), expected);
}

TEST(KeywordSplit, TablesAndCategoryWidth) {
  TempDir dir;
  const std::string long_category(70, 'C');
  // A full-width key takes all 8 characters.
  run_pass({{{"nr", "n1234567"}, {"wc", "Acoustics; " + long_category}, {"de", "x"}, {"id", "y"}}});
  EXPECT_EQ(field_list("de.dbf"), "NR C8;AU C80;AUNR N4;");
  EXPECT_EQ(field_list("id.dbf"), "NR C8;AU C80;AUNR N4;");
  // Categories get a narrower item column than keywords: 60 characters instead of 80, with the
  // number column named WCNR.
  EXPECT_EQ(field_list("wc.dbf"), "NR C8;WC C60;WCNR N4;");
  // The 70-character category is cut to the 60 characters of the WC column.
  EXPECT_EQ(items("wc.dbf"), (std::vector<Item>{{"n1234567", "Acoustics", 1}, {"n1234567", long_category.substr(0, 60), 2}}));
  EXPECT_EQ(items("de.dbf"), (std::vector<Item>{{"n1234567", "x", 1}}));
  EXPECT_EQ(items("id.dbf"), (std::vector<Item>{{"n1234567", "y", 1}}));
  // The structure table of wc.dbf stays behind.
  auto structure = read_table("temp.dbf");
  // One structure row per field of wc.dbf: NR, WC and WCNR. Column 0 holds the field name and
  // column 2 the width.
  ASSERT_EQ(structure.size(), 3u);
  EXPECT_EQ(text::trim_right(structure[1][0]), "WC");
  EXPECT_EQ(text::trim(structure[1][2]), "60");
  EXPECT_EQ(text::trim_right(structure[2][0]), "WCNR");
}

TEST(KeywordSplit, ReplacesEarlierTables) {
  TempDir dir;
  // The old de.dbf has a different layout and an old row. Both must be gone after the pass.
  write_table("de.dbf", {{"OLD", 'C', 5, 0}}, {{"old"}});
  write_table("wc.dbf", {{"NR", 'C', 8, 0}, {"WC", 'C', 60, 0}, {"WCNR", 'N', 4, 0}}, {{"n9", "OLD", "1"}});
  // Any sc.dbf, even one that is not a table, is removed by the pass.
  write_file("sc.dbf", "left by another program");
  run_pass({{{"de", "new"}}});
  EXPECT_EQ(items("de.dbf"), (std::vector<Item>{{"n1", "new", 1}}));
  // wc.dbf is rebuilt even though the record has no categories, so the old n9 row disappears.
  EXPECT_TRUE(items("wc.dbf").empty());
  EXPECT_FALSE(std::filesystem::exists("sc.dbf"));
}

}  // namespace
}  // namespace tesmur::test
