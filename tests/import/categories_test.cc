// The category counts wc10.dbf and the vector wc10.vec.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "import/category_list.h"
#include "import/passes.h"
#include "platform/text.h"
#include "step_fixture.h"
#include "support/program.h"
#include "support/temp_dir.h"

namespace tesmur::test {
namespace {

// Runs the category step over wc.dbf rows (key, category).
void count(const std::vector<std::pair<std::string, std::string>>& rows) {
  write_import_tables({});
  std::vector<std::vector<std::string>> wc;
  for (const auto& [key, category] : rows) wc.push_back({key, category, "1"});
  write_table("wc.dbf", {{"NR", 'C', 8, 0}, {"WC", 'C', 60, 0}, {"WCNR", 'N', 4, 0}}, wc);
  StepRun run;
  import::category_step(run.rt);
  EXPECT_EQ(run.counting.count, 0) << run.counting.last.where << ": " << run.counting.last.text;
}

// The vector file for counts given by category number (from 1).
std::string vector_with(const std::map<int, int>& counts) {
  std::string file = "\n*Vertices 224";
  for (int k = 1; k <= 224; ++k) file += "\n" + std::to_string(counts.count(k) ? counts.at(k) : 0);
  return file + "\n";
}

TEST(Categories, WorkedExample) {
  TempDir dir;
  count({{"n1", "INFORMATION SCIENCE & LIBRARY SCIENCE"},
         {"n1", "COMPUTER SCIENCE, INFORMATION SYSTEMS"},
         {"n2", "Information Science & Library Science"},
         {"n2", "PHYSICS"}});
  std::string vec = read_file("wc10.vec");
  EXPECT_EQ(vec.size(), 463u);
  EXPECT_EQ(vec, vector_with({{39, 1}, {107, 2}, {164, 1}}));
}

TEST(Categories, EmptyCategoryTable) {
  TempDir dir;
  count({});
  EXPECT_EQ(read_file("wc10.vec"), vector_with({}));
  auto rows = read_table("wc10.dbf");
  ASSERT_EQ(rows.size(), 224u);
  for (size_t k = 0; k < rows.size(); ++k) {
    EXPECT_EQ(rows[k][0], text::pad_right(import::kCategories[k], 60));
    EXPECT_EQ(rows[k][1], "      ");  // no match leaves the count blank
  }
  EXPECT_TRUE(std::filesystem::exists("sc.idx"));
}

TEST(Categories, LookupCases) {
  struct Case {
    const char* category;
    int counted_under;  // 0: not counted
  };
  const Case cases[] = {
      {"ACOUSTICS", 1},
      {"BUSINESS", 22},
      {"business", 22},
      {"Business, Finance", 23},
      {"HISTORY", 98},
      {"History & Philosophy of Science", 99},
      {"ENGINEERING", 61},           // the beginning of listed names: the first of them
      {"", 1},                       // a blank category: the first name of the list
      {" ACOUSTICS", 0},             // begins with a blank
      {"BUSINESS, MARKETING", 0},    // a listed name that goes on
      {"ACOUSTICS AND MORE", 0},
      {"Zoology", 224},
      {"WOMEN'S STUDIES", 223},
      {"UNLISTED CATEGORY", 0},
  };
  TempDir dir;
  std::vector<std::pair<std::string, std::string>> rows;
  std::map<int, int> expected;
  for (const Case& c : cases) {
    rows.push_back({"n1", c.category});
    if (c.counted_under > 0) ++expected[c.counted_under];
  }
  count(rows);
  EXPECT_EQ(read_file("wc10.vec"), vector_with(expected));
  auto table = read_table("wc10.dbf");
  ASSERT_EQ(table.size(), 224u);
  for (const auto& [k, n] : expected) EXPECT_EQ(table[static_cast<size_t>(k - 1)][1], text::right(n, 6)) << k;
}

TEST(Categories, RowsCountNotRecords) {
  TempDir dir;
  std::vector<std::pair<std::string, std::string>> rows(12, {"n1", "Oncology"});
  rows.push_back({"n2", "ONCOLOGY"});
  count(rows);
  EXPECT_EQ(read_file("wc10.vec"), vector_with({{151, 13}}));
  EXPECT_EQ(read_file("wc10.vec").size(), 464u);
  // The structure table of wc10.dbf stays, its decimals blank.
  auto structure = read_table("temp.dbf");
  ASSERT_EQ(structure.size(), 2u);
  EXPECT_EQ(structure[0], (std::vector<std::string>{"sc        ", "c", " 60", "    "}));
  EXPECT_EQ(structure[1], (std::vector<std::string>{"number    ", "n", "  6", "    "}));
}

// The lookup relies on the list's order: every name sorts below the next one
// when both are padded with blanks to the field's 60 characters.
TEST(Categories, ListOrder) {
  ASSERT_EQ(import::kCategories.size(), 224u);
  EXPECT_EQ(import::kCategories[21], "BUSINESS");
  EXPECT_EQ(import::kCategories[22], "BUSINESS, FINANCE");
  for (size_t k = 0; k < import::kCategories.size(); ++k) {
    std::string_view name = import::kCategories[k];
    EXPECT_LE(name.size(), 48u) << name;
    EXPECT_EQ(text::upper(name), name);
    if (k > 0) {
      EXPECT_LT(text::compare_bytes(text::pad_right(import::kCategories[k - 1], 60), text::pad_right(name, 60)), 0)
          << name;
    }
  }
}

}  // namespace
}  // namespace tesmur::test
