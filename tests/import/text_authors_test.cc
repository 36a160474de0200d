// Pass 2 of the import: joined text fields of core.dbf and the author,
// full-name and e-mail lists, over a line table written by the fixture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/line_table_fixture.h"
#include "import/passes.h"
#include "platform/runtime.h"
#include "platform/text.h"
#include "support/program.h"
#include "support/temp_dir.h"

namespace tesmur::test {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Writes the line table and the core keys, runs the pass and expects no alert.
void run_pass(const std::vector<std::string>& lines, int records) {
  CountingAlert alert;
  run_on_lines(lines, records, import::text_author_pass, alert);
  EXPECT_EQ(alert.count, 0) << alert.last.text;
}

// A table's rows as (nr, au, aunr) with the padding of the text fields removed.
Rows list_rows(const std::string& table) {
  Rows rows;
  for (auto& row : read_table(table))
    rows.push_back({std::string(text::trim_right(row[0])), std::string(text::trim_right(row[1])),
                    std::string(text::trim(row[2]))});
  return rows;
}

std::string core_field(int record, const std::string& field) {
  CountingAlert alert;
  Engine db(alert);
  WorkArea& core = db.select(1);
  core.open("core.dbf");
  core.go_to(record);
  return core.get(field);
}

std::string pad(const std::string& s, size_t width) { return text::pad_right(s, width); }

TEST(TextAuthorPass, WorkedExample) {
  TempDir dir;
  run_pass({"PT J", "TI Citation analysis of", "   journal networks", "SO JOURNAL OF", "   INFORMETRICS",
            "AU Alder, A", "   Birch, B", "   Cedar, C", "ER", "PT J", "TI Maps of cita|||", "   tion networks"},
           2);
  EXPECT_EQ(core_field(1, "ti"), pad("Citation analysis of journal networks", 254));
  EXPECT_EQ(core_field(1, "so"), pad("JOURNAL OF INFORMETRICS", 154));
  EXPECT_EQ(core_field(2, "ti"), pad("Maps of citation networks", 254));
  EXPECT_EQ(list_rows("au.dbf"), (Rows{{"n1", "Alder, A", "1"}, {"n1", "Birch, B", "2"}, {"n1", "Cedar, C", "3"}}));
}

TEST(TextAuthorPass, JoinedFields) {
  TempDir dir;
  const std::string long_source(170, 'S');
  run_pass({"FN Clarivate Analytics Web of Science",  // header rows: never read
            "TI Header title", "VR 1.0", "PT J",
            // Trailing blanks before the join go; exactly one blank between real lines.
            "TI Two real   ", "   lines", "SC Chemistry; |||", "   Physics",
            // A marker after a blank keeps the blank; a marker right after a word closes it up.
            "WC Comp|||", "   uter Science, Inter|||", "   disciplinary Applications",
            "ID ONE", "   TWO", "   THREE", "FU Fund A", "FX Thanks", "   to all", "SE Series One ", "   Two",
            "SO " + long_source, "ER", "", "PT J", "TI First", "TI Second", "   line", "EF"},
           2);
  EXPECT_EQ(core_field(1, "ti"), pad("Two real lines", 254));
  EXPECT_EQ(core_field(1, "sc"), pad("Chemistry; Physics", 254));
  EXPECT_EQ(core_field(1, "wc"), pad("Computer Science, Interdisciplinary Applications", 254));
  EXPECT_EQ(core_field(1, "id"), pad("ONE TWO THREE", 254));
  EXPECT_EQ(core_field(1, "fu"), pad("Fund A", 254));
  EXPECT_EQ(core_field(1, "fx"), pad("Thanks to all", 254));
  EXPECT_EQ(core_field(1, "se"), pad("Series One Two", 154));
  EXPECT_EQ(core_field(1, "so"), long_source.substr(0, 154));
  // A tag twice in one record: the later occurrence wins.
  EXPECT_EQ(core_field(2, "ti"), pad("Second line", 254));
  EXPECT_EQ(core_field(2, "ab"), "");
}

TEST(TextAuthorPass, LongJoinKeepsTheFirst254Characters) {
  TempDir dir;
  const std::string line(200, 'k');
  run_pass({"PT J", "ID " + line, "   " + line}, 1);
  EXPECT_EQ(core_field(1, "id"), (line + " " + line).substr(0, 254));
}

TEST(TextAuthorPass, AbstractMemo) {
  TempDir dir;
  const std::string l1(200, 'a'), l2(200, 'b'), l3 = "last words";
  // The third record's abstract comes to 511 bytes: with its two end marks
  // it takes a second block, so its version before the last line is stored
  // and outgrown.
  const std::string f1(150, 'f'), f2(149, 'g');
  run_pass({"PT J", "AB One line only", "PT J", "AB " + l1, "   " + l2, "   " + l3, "PT J", "AB " + f1, "   " + f2,
            "   h", "PT J", "AB Next"},
           4);
  // A one-line abstract keeps its value at the full width of the line table.
  EXPECT_EQ(core_field(1, "ab"), pad("One line only", 210));
  const std::string v2 = l1 + " " + pad(l2, 210);
  const std::string v3 = l1 + " " + l2 + " " + pad(l3, 210);
  EXPECT_EQ(core_field(2, "ab"), v3);

  // Stored after every line: the second version still fits the block of the
  // first, the third outgrows it and moves to fresh blocks at the end, and
  // the memo file keeps the version it outgrew.
  EXPECT_EQ(core_field(2, "ab").size(), 612u);
  const std::string w = f1 + " " + f2 + " " + pad("h", 210);
  ASSERT_EQ(w.size(), 511u);
  EXPECT_EQ(core_field(3, "ab"), w);
  std::string expected(9 * 512, '\0');
  expected[0] = 9;  // next free block
  expected[16] = 0x03;
  auto place = [&](size_t block, const std::string& memo) {
    expected.replace(block * 512, memo.size(), memo);
    expected.replace(block * 512 + memo.size(), 2, "\x1A\x1A");  // the end mark, then zeros
  };
  place(1, pad("One line only", 210));
  place(2, v2);
  place(3, v3);
  place(5, f1 + " " + pad(f2, 210));
  place(6, w);
  place(8, pad("Next", 210));
  EXPECT_EQ(read_file("core.dbt"), expected);
}

TEST(TextAuthorPass, AbstractMemoAsIfStoredAfterEveryLine) {
  // Random abstracts (blank lines, markers anywhere, lines holding the memo end
  // mark, a second AB in a record) give the memo file that storing every
  // version of the joined text, line after line, gives.
  TempDir dir;
  uint32_t seed = 7;
  auto below = [&](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  std::vector<std::string> lines;
  std::vector<std::vector<std::string>> versions;  // per record, in store order
  const int records = 150;
  for (int k = 0; k < records; ++k) {
    lines.push_back("PT J");
    versions.emplace_back();
    for (int tag = 0; tag < 1 + (below(5) == 0); ++tag) {
      std::string text;
      const int count = 1 + static_cast<int>(below(25));
      for (int i = 0; i < count; ++i) {
        std::string value(below(4) == 0 ? 0 : below(211), 'x');
        for (char& c : value) c = "a||| "[below(5)];
        if (!value.empty() && below(3) == 0) value.replace(value.size() - std::min<size_t>(3, value.size()), 3, "|||");
        if (below(40) == 0) value[0] = '\x1A';
        lines.push_back((i == 0 ? "AB " : "   ") + value);
        const std::string full = pad(value.substr(0, 210), 210);
        if (i == 0) {
          text = full;
        } else {
          text.resize(text::trim_right(text).size());
          if (text.ends_with("|||")) text.resize(text.size() - 3);
          else text += ' ';
          text += full;
        }
        versions.back().push_back(text);
      }
      lines.push_back("DT Article");
    }
  }
  run_pass(lines, records);

  {
    CountingAlert alert;
    Engine db(alert);
    WorkArea& ref = db.select(1);
    ref.create("ref.dbf", {{"NR", 'C', 8, 0}, {"AB", 'M', 10, 0}});
    for (const auto& record : versions) {
      ref.append_blank();
      for (const std::string& v : record) ref.put(1, v);
    }
    db.close_all();
    EXPECT_EQ(alert.count, 0);
  }
  EXPECT_EQ(read_file("core.dbt"), read_file("ref.dbt"));
  // A memo reads up to its first end mark.
  for (int k = 0; k < records; ++k)
    EXPECT_EQ(core_field(k + 1, "ab"), versions[k].back().substr(0, versions[k].back().find('\x1A'))) << k;
}

TEST(TextAuthorPass, ListRows) {
  TempDir dir;
  const std::string cut_line = std::string(97, 'x') + "|||";
  run_pass({"PT J", "AU Alder, A", "   ", "   Birch, B   ",  // an empty line gives a blank author
            "AF   Alder, Ann", "EM a@x.org; b@y.org", "   c@z.org", "AU Second, Run",
            "PT J", "AU " + cut_line, "   rest of the line", "ER", "PT J", "EM one@x.org"},
           3);
  EXPECT_EQ(list_rows("au.dbf"), (Rows{{"n1", "Alder, A", "1"},
                                       {"n1", "", "2"},
                                       {"n1", "Birch, B", "3"},
                                       {"n1", "Second, Run", "1"},  // a second run, numbered from 1
                                       {"n2", std::string(80, 'x'), "1"},
                                       {"n2", "rest of the line", "2"}}));
  // Leading blanks of a line's value stay.
  EXPECT_EQ(list_rows("af.dbf"), (Rows{{"n1", "  Alder, Ann", "1"}}));
  EXPECT_EQ(list_rows("em.dbf"),
            (Rows{{"n1", "a@x.org; b@y.org", "1"}, {"n1", "c@z.org", "2"}, {"n3", "one@x.org", "1"}}));
}

TEST(TextAuthorPass, EmptiesTheListsAndReadsNothingWithoutARecord) {
  TempDir dir;
  write_line_table({"FN header", "AU Nobody, N", "ER"});
  write_table("au.dbf", {{"NR", 'C', 8, 0}, {"AU", 'C', 80, 0}, {"AUNR", 'N', 4, 0}}, {{"n9", "Old, O", "1"}});
  StringKeys keys("");
  Console console(keys, nullptr);
  CountingAlert alert;
  Runtime rt(console, alert);
  import::text_author_pass(rt);
  EXPECT_EQ(alert.count, 0);
  EXPECT_TRUE(read_table("au.dbf").empty());
  EXPECT_TRUE(read_table("core.dbf").empty());
}

}  // namespace
}  // namespace tesmur::test
