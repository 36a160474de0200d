// Pass 3 of the import: addresses and countries in cs.dbf, and the links of
// csau.dbf, over a line table written by the fixture. The author tables come
// from the text and author pass over the same lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "import/author_links.h"
#include "import/line_table_fixture.h"
#include "import/passes.h"
#include "platform/runtime.h"
#include "platform/text.h"
#include "support/program.h"
#include "support/screen.h"
#include "support/temp_dir.h"

namespace tesmur::test {
namespace {

using Rows = std::vector<std::vector<std::string>>;

void run_passes(const std::vector<std::string>& lines, int records, Alert& alert) {
  run_on_lines(lines, records, [](Runtime& rt) {
    import::text_author_pass(rt);
    import::address_pass(rt);
  }, alert);
}

void run_passes(const std::vector<std::string>& lines, int records) {
  CountingAlert alert;
  run_passes(lines, records, alert);
  EXPECT_EQ(alert.count, 0) << alert.last.text;
}

// Every row with its fields trimmed on both sides.
Rows rows_of(const std::string& table) {
  Rows rows = read_table(table);
  for (auto& row : rows)
    for (auto& field : row) field = std::string(text::trim(field));
  return rows;
}

TEST(AddressPass, WorkedExamples) {
  TempDir dir;
  run_passes({"PT J", "AF Alder, Ann", "   Birch, Bo", "   Cedar, Cy",
              "C1 [Alder, Ann; Birch, Bo] Univ X, Dept Y, City A, Country A.",
              "   [Cedar, Cy] Univ Z, City B, Country B.",
              "RP Alder, A (reprint author), Univ X, Dept Y, City A, Country A.", "ER",
              "PT J", "AF Alder, Ann", "   Birch, Bo", "   Cedar, Cy",
              "C1 [Alder, Ann; Birch, Bo; Cedar, C|||", "   y] Univ X, City A, Country A.", "ER",
              "PT J", "C1 UNIV X, DEPT Y, CITY C, NY 10001.", "ER",
              "PT J", "C1 [Alder, Ann] Univ X, City C, NY 10001 USA.", "ER",
              "PT J", "RP Alder, A (reprint author), Natl Univ X, Dept Y, Singapore, Singapore", "ER",
              "PT J", "RP Alder, A (reprint author), Univ L, Luxembourg, Luxembourg", "ER", "EF"},
             6);
  EXPECT_EQ(rows_of("cs.dbf"), (Rows{{"n1", "1", "Univ X, Dept Y, City A, Country A", "Country A"},
                                     {"n1", "2", "Univ Z, City B, Country B", "Country B"},
                                     {"n2", "1", "Univ X, City A, Country A", "Country A"},
                                     {"n3", "1", "UNIV X, DEPT Y, CITY C, NY 10001", "USA"},
                                     {"n4", "1", "Univ X, City C, NY 10001 USA", "USA"},
                                     {"n5", "999", "Natl Univ X, Dept Y, Singapore", "Singapore"},
                                     {"n6", "999", "Univ L, Luxembourg, Luxembourg", "Luxembourg"}}));
  EXPECT_EQ(rows_of("csau.dbf"), (Rows{{"n1", "1", "1"},
                                       {"n1", "2", "1"},
                                       {"n1", "3", "2"},
                                       {"n2", "1", "1"},
                                       {"n2", "2", "1"},
                                       {"n2", "3", "1"}}));
  for (const char* index : {"au8.idx", "au9.idx", "nr.idx"}) EXPECT_TRUE(std::filesystem::exists(index)) << index;
}

TEST(AddressPass, AddressRows) {
  TempDir dir;
  run_passes({"PT J", "TI No address at all", "ER",
              // Three addresses in line order; the rest of a cut address does not count.
              "PT J", "C1 Univ P, City P, Country P.", "   Univ Q, Dept |||", "   Q, City Q, Country Q.",
              "   Univ R, City R, Country R.", "ER",
              // Cut twice without a list: two pieces make one address, the third the next.
              "PT J", "C1 Univ X, Dept |||", "   Y, City |||", "   A, Country A", "ER",
              // A list over several cut rows closes up before list and address part.
              "PT J", "C1 [Alder, Ann; Bi|||", "   rch, Bo; Ce|||", "   dar, Cy] Univ X, Ci|||",
              "   ty A, Country A", "   [Dove, D] Univ D, Country D", "ER",
              // A list without "]": the whole text is the address.
              "PT J", "C1 [Alder, Ann Univ X, Country A", "ER",
              // A list and nothing more: the row goes at the end.
              "PT J", "C1 [Alder, Ann]", "   Univ Y, Country Y", "ER"},
             6);
  EXPECT_EQ(rows_of("cs.dbf"), (Rows{{"n2", "1", "Univ P, City P, Country P", "Country P"},
                                     {"n2", "2", "Univ Q, Dept Q, City Q, Country Q", "Country Q"},
                                     {"n2", "3", "Univ R, City R, Country R", "Country R"},
                                     {"n3", "1", "Univ X, Dept Y, City", "City"},
                                     {"n3", "2", "A, Country A", "Country A"},
                                     {"n4", "1", "Univ X, City A, Country A", "Country A"},
                                     {"n4", "2", "Univ D, Country D", "Country D"},
                                     {"n5", "1", "[Alder, Ann Univ X, Country A", "Country A"},
                                     {"n6", "2", "Univ Y, Country Y", "Country Y"}}));
}

TEST(AddressPass, ReprintRows) {
  TempDir dir;
  run_passes({// Only a reprint address; two real lines join with one blank.
              "PT J", "RP Alder, A (reprint author), Univ X, Dept Y,", "   City A, Country A", "ER",
              // A cut reprint text closes up.
              "PT J", "RP Alder, A (reprint author), Univ X, Ci|||", "   ty B, Country B", "ER",
              // Same city and country, another institution: removed.
              "PT J", "C1 Univ X, Dept Y, City A, Country A.", "RP Alder, A (reprint author), Inst Q, City A, Country A.",
              "ER",
              // Another city of the same country stays; the city test is case-sensitive.
              "PT J", "C1 Univ X, City A, Country A", "RP Alder, A (reprint author), Univ X, City B, Country A",
              "ER", "PT J", "C1 Univ X, City A, Country A", "RP Alder, A (reprint author), Univ X, CITY A, Country A",
              "ER",
              // An address without a comma removes nothing.
              "PT J", "C1 Country A", "RP Alder, A (reprint author), Univ X, Country A", "ER",
              // A reprint line before the addresses starts no comparison and stays.
              "PT J", "RP Alder, A (reprint author), Univ X, City A, Country A", "C1 Univ X, City A, Country A",
              "ER",
              // No comma after the cut at ")": no row, unless it is Luxembourg.
              "PT J", "RP Alder, A (reprint author), Nowhere", "ER", "PT J",
              "RP Alder, A (reprint author), Luxembourg", "ER"},
             9);
  EXPECT_EQ(rows_of("cs.dbf"), (Rows{{"n1", "999", "Univ X, Dept Y, City A, Country A", "Country A"},
                                     {"n2", "999", "Univ X, City B, Country B", "Country B"},
                                     {"n3", "1", "Univ X, Dept Y, City A, Country A", "Country A"},
                                     {"n4", "1", "Univ X, City A, Country A", "Country A"},
                                     {"n4", "999", "Univ X, City B, Country A", "Country A"},
                                     {"n5", "1", "Univ X, City A, Country A", "Country A"},
                                     {"n5", "999", "Univ X, CITY A, Country A", "Country A"},
                                     {"n6", "1", "Country A", "Country A"},
                                     {"n6", "999", "Univ X, Country A", "Country A"},
                                     {"n7", "999", "Univ X, City A, Country A", "Country A"},
                                     {"n7", "1", "Univ X, City A, Country A", "Country A"},
                                     {"n9", "999", "Luxembourg", "Luxembourg"}}));
}

TEST(AddressPass, CutAddressAtTheEndOfItsField) {
  // A reprint row after a cut address is left for the walk; without a bracket
  // list its value is still taken in as the address's one further piece
  // (and the reprint row then repeats that address and goes).
  // In an export without end-of-record lines the next record's first row is
  // never taken as a piece, so the record keys stay in step.
  TempDir dir;
  run_passes({"PT J", "C1 [Alder, A] Univ X, City |||", "RP Univ Y, City Y, Country Y", "ER",
              "PT J", "C1 Univ X, City |||", "RP Univ Y, City Y, Country Y", "ER",
              "PT J", "C1 Univ X, Dept |||", "PT J", "C1 [Alder, A|||", "PT J", "C1 Univ Z, Country Z"},
             5);
  EXPECT_EQ(rows_of("cs.dbf"), (Rows{{"n1", "1", "Univ X, City", "City"},
                                     {"n1", "999", "Univ Y, City Y, Country Y", "Country Y"},
                                     {"n2", "1", "Univ X, City Univ Y, City Y, Country Y", "Country Y"},
                                     {"n3", "1", "Univ X, Dept", "Dept"},
                                     {"n4", "1", "[Alder, A", "A"},
                                     {"n5", "1", "Univ Z, Country Z", "Country Z"}}));
}

TEST(AuthorLinks, NamesOfTheList) {
  TempDir dir;
  run_passes({"PT J", "AU Alder, A", "   Birch, B", "   Cedar, C", "   Alder, A",
              "AF Alder, Ann", "   Birch, Bo", "   Cedar, Cy", "   Alder, Ann",
              // The example's order: names of the list first, then key order.
              "C1 [Cedar, Cy; Alder, Ann] Univ X, Country A",
              // Case, a beginning only, a name of another record only: no row.
              "   [alder, ann; Alder, A; Elm, Eve] Univ Y, Country B",
              "ER", "PT J", "AF Elm, Eve", "ER",
              // The lookup lands on the first full name that begins with the
              // name (a tab sorts below the blank): it is another name, so no row.
              "PT J", "AF Oak, O", "   Oak, O\tX", "C1 [Oak, O] Univ Z, Country Z", "ER"},
             3);
  EXPECT_EQ(rows_of("csau.dbf"), (Rows{{"n1", "3", "1"}, {"n1", "1", "1"}, {"n1", "4", "1"}}));
}

TEST(AuthorLinks, ShortKeyFallback) {
  // A name that no full name begins with: the record's short names that begin
  // with its short key, in the order of au9.
  TempDir dir;
  run_passes({"PT J", "AU Alder, ABC", "   Alder, AB", "   Xylo, Q", "   Alder, A", "AF Alder, Ann B",
              "C1 [alder, ab; Xyl; Zed, Z] Univ X, Country A", "ER",
              "PT J", "AU Alder, AB", "ER"},
             2);
  // "ALDER, AB" finds Alder, AB (2) and Alder, ABC (1), not those of n2;
  // "Xyl" (no ", ") takes three characters; "ZED, Z" answers to no one.
  EXPECT_EQ(rows_of("csau.dbf"), (Rows{{"n1", "2", "1"}, {"n1", "1", "1"}, {"n1", "3", "1"}}));
}

TEST(AuthorLinks, EmptyListFindsOnlyBlankFullNames) {
  TempDir dir;
  run_passes({"PT J", "AF Alder, Ann", "   ", "C1 [] Univ X, Country A", "   [ ; ] Univ Y, Country B", "ER"}, 1);
  EXPECT_EQ(rows_of("csau.dbf"), (Rows{{"n1", "2", "1"}, {"n1", "2", "2"}, {"n1", "2", "2"}}));
}

TEST(AuthorLinks, AsIfEveryFullNameWithTheNameWereWalked) {
  // Random records sharing names (prefixes, case, a tab, names of other
  // records only, names no full name begins with): the links are those of
  // the lookup through an index on the full names and the walk over every
  // row that carries the name, whatever its record; for a name that nothing
  // begins with, those of the walk through an index on the upper-cased short
  // names from the name's short key.
  TempDir dir;
  // The first twelve are full names too; the next one a short name only;
  // the last two only in the lists.
  const std::vector<std::string> pool = {"Alder, Ann", "Alder, A", "Alder, Anne", "alder, ann", "Birch, Bo",
                                         "Birch, B",   "Oak",      "Oak\tX",      "",           "Zed, Zoe",
                                         "ZED, Z",     "Elm, Eve", "Quill, Quentin", "quill, qu", "Xyl"};
  uint32_t seed = 11;
  auto below = [&](size_t n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<size_t>((seed >> 8) % n);
  };
  struct Address {
    std::string key;
    int number;
    std::string list;
  };
  std::vector<std::string> lines;
  std::vector<Address> addresses;
  const int records = 150;
  for (int k = 1; k <= records; ++k) {
    const std::string key = "n" + std::to_string(k);
    lines.push_back("PT J");
    for (const char* tag : {"AU ", "AF "}) {
      const size_t count = below(5);
      const size_t names = tag[1] == 'U' ? 13 : 12;
      for (size_t i = 0; i < count; ++i) lines.push_back((i == 0 ? tag : "   ") + pool[below(names)]);
    }
    const size_t count = below(4);
    for (size_t a = 0; a < count; ++a) {
      std::string list = "[";
      const size_t names = below(4);
      for (size_t i = 0; i < names; ++i) list += (i == 0 ? "" : "; ") + pool[below(pool.size())];
      lines.push_back((a == 0 ? "C1 " : "   ") + list + "] Univ X, Country A");
      addresses.push_back({key, static_cast<int>(a + 1), list});
    }
    lines.push_back("ER");
  }
  run_passes(lines, records);

  CountingAlert alert;
  Engine db(alert);
  WorkArea& full = db.select(1);
  full.open("af.dbf");
  full.index_on({{"au"}, false}, "ref8");
  WorkArea& short_names = db.select(2);
  short_names.open("au.dbf");
  short_names.index_on({{"au"}, true}, "ref9");
  Rows expected;
  size_t by_short_key = 0;
  for (const Address& address : addresses) {
    std::string names = address.list.substr(1) + ";";
    for (size_t from = 0, semicolon; (semicolon = names.find(';', from)) != std::string::npos; from = semicolon + 1) {
      const std::string name(text::trim_left(std::string_view(names).substr(from, semicolon - from)));
      auto link = [&](WorkArea& table) {
        if (text::trim_right(table.get("nr")) == address.key)
          expected.push_back({address.key, std::string(text::trim(table.get("aunr"))), std::to_string(address.number)});
      };
      if (full.seek(name)) {
        for (; !full.eof() && text::trim_right(full.get("au")) == text::trim_right(name); full.skip()) link(full);
        continue;
      }
      const std::string key = import::short_key(name);
      if (key.empty() || !short_names.seek(key)) continue;
      const size_t before = expected.size();
      for (; !short_names.eof() && text::equals_prefix(text::upper(short_names.get("au")), key); short_names.skip())
        link(short_names);
      by_short_key += expected.size() - before;
    }
  }
  db.close_all();
  EXPECT_EQ(alert.count, 0);
  EXPECT_GT(expected.size(), 20u);
  EXPECT_GT(by_short_key, 3u);
  EXPECT_EQ(rows_of("csau.dbf"), expected);
}

std::string long_reprint(char filler) {
  // A reprint line of several corresponding authors, cut by the pre-pass.
  std::string text = "Alder, A (corresponding author), Univ X, City A, Country A; Birch, B (corresponding author), ";
  text += std::string(180, filler) + ", City B, Country B.";
  return text;
}

std::vector<std::string> cut_lines(const std::string& tag, const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size(); at += 100) {
    std::string piece = text.substr(at, 100);
    if (at + 100 < text.size()) piece += "|||";
    lines.push_back((at == 0 ? tag : "   ") + piece);
  }
  return lines;
}

TEST(AddressPass, ReprintTooWideIsCutAfterTheAlert) {
  TempDir dir;
  std::vector<std::string> lines = {"PT J"};
  for (const std::string& line : cut_lines("RP ", long_reprint('u'))) lines.push_back(line);
  lines.insert(lines.end(), {"ER", "PT J", "C1 Univ Q, City Q, Country Q", "ER", "PT J"});
  for (const std::string& line : cut_lines("RP ", long_reprint('v'))) lines.push_back(line);

  // Skip all, answered once, lets every later cut of the field through.
  ScriptedKeys keys("s");
  Console console(keys, nullptr);
  keys.attach(console);
  ConsoleAlert alert(console);
  run_passes(lines, 3, alert);
  ASSERT_EQ(keys.screens.size(), 1u);
  bool shown = false;
  for (const std::string& row : keys.screens[0].rows)
    shown = shown || row.find("value too wide for field CS of cs.dbf, record 1") != std::string::npos;
  EXPECT_TRUE(shown);

  const std::string cut_u = long_reprint('u').substr(33, 254);
  const std::string cut_v = long_reprint('v').substr(33, 254);
  Rows cs = rows_of("cs.dbf");
  ASSERT_EQ(cs.size(), 3u);
  EXPECT_EQ(cs[0], (std::vector<std::string>{"n1", "999", cut_u, std::string(text::trim(cut_u.substr(cut_u.rfind(',') + 1)))}));
  EXPECT_EQ(cs[1], (std::vector<std::string>{"n2", "1", "Univ Q, City Q, Country Q", "Country Q"}));
  EXPECT_EQ(cs[2][2], cut_v);
}

TEST(AddressPass, MissingTablesRaiseTheAlert) {
  // Every table missing, then only the full-name table: each pass raises the
  // alert, comes to its end after Ignore and leaves what it could write.
  TempDir dir;
  StringKeys keys("");
  Console console(keys, nullptr);
  CountingAlert alert;
  Runtime rt(console, alert);
  import::text_author_pass(rt);
  import::address_pass(rt);
  EXPECT_GT(alert.count, 0);
  EXPECT_EQ(alert.last.code, ErrorCode::kNoDatabase);

  write_line_table({"PT J", "AU Alder, A", "C1 [Alder, Ann] Univ X, Country A", "RP Univ Y, Country B"});
  write_core_keys(1);
  std::filesystem::remove("af.dbf");
  CountingAlert second;
  Runtime again(console, second);
  import::address_pass(again);
  EXPECT_GT(second.count, 0);
  EXPECT_EQ(rows_of("cs.dbf"), (Rows{{"n1", "1", "Univ X, Country A", "Country A"},
                                     {"n1", "999", "Univ Y, Country B", "Country B"}}));
  EXPECT_TRUE(read_table("csau.dbf").empty());
}

}  // namespace
}  // namespace tesmur::test
