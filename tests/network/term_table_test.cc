// The MeSH term table mh1 and its by-products, through whole runs.
#include <gtest/gtest.h>

#include <filesystem>

#include "network/fixtures.h"
#include "platform/text.h"
#include "support/temp_dir.h"

namespace tesmur::test {
namespace {

// Holds one row of mh1 as text. nr and mh are trimmed, and the other fields keep their stored
// padding (8, 5, 6 and 9 wide in the examples), so a comparison checks field widths too.
struct Term {
  std::string nr, mh, vrecno, freq, tc, c_p;
  bool operator==(const Term&) const = default;
};

// Lets gtest print a mismatching Term as one line of pipe-separated fields.
std::ostream& operator<<(std::ostream& os, const Term& t) {
  return os << t.nr << "|" << t.mh << "|" << t.vrecno << "|" << t.freq << "|" << t.tc << "|" << t.c_p;
}

// mh1 with its text fields trimmed and its numbers as stored.
std::vector<Term> read_mh1() {
  std::vector<Term> terms;
  // Only the two text columns are trimmed; the number columns are compared exactly as they are
  // padded in the file.
  for (const auto& row : read_table("mh1.dbf"))
    terms.push_back({std::string(text::trim_right(row[0])), std::string(text::trim_right(row[1])), row[2],
                     row[3], row[4], row[5]});
  return terms;
}

// Writes a ti table with no articles, the given term rows and an empty core table, then runs with
// answer y. The core table makes y go past the advice to the processing stage.
void second_run(const std::vector<TermRow>& rows, int term_width = 60) {
  write_ti({}, 6);
  write_mh(rows, 6, term_width);
  write_core({});
  RunResult run = run_tesmur("y");
  ASSERT_EQ(run.exit_code, 0) << run.err;
}

TEST(TermTable, WorkedExample) {
  TempDir dir;
  second_run({{"n1", "Humans"}, {"n1", "*Neoplasms, Experimental"}, {"n2", "Humans"}, {"n2", "Mice"}});
  // Each distinct cleaned term appears once, in byte order of the term, paired with the key of its
  // first row, and each line ends in CRLF; Humans keeps n1 although n2 also has it.
  EXPECT_EQ(read_file("mh.txt"),
            "\"n1\",\"Humans\"\r\n\"n2\",\"Mice\"\r\n\"n1\",\"Neoplasms, Experimental\"\r\n");
  EXPECT_EQ(read_mh1(), (std::vector<Term>{
                            {"n1", "Humans", "       1", "    2", "     0", "    0.000"},
                            {"n2", "Mice", "       2", "    1", "     0", "    0.000"},
                            {"n1", "Neoplasms, Experimental", "       3", "    1", "     0", "    0.000"},
                        }));
  // mh_orig keeps the terms as they came; mh.dbf is cleaned in place.
  EXPECT_EQ(text::trim_right(read_table("mh_orig.dbf")[1][1]), "*Neoplasms, Experimental");
  // The second row of mh.dbf lost its star, while the same row of mh_orig still has it.
  EXPECT_EQ(text::trim_right(read_table("mh.dbf")[1][1]), "Neoplasms, Experimental");
  for (const char* index : {"pmid.idx", "cr.idx", "cr2.idx", "cr3.idx"})
    EXPECT_TRUE(std::filesystem::exists(index)) << index;
}

// Each case lists the expected mh1 rows in order, which is byte order of the cleaned term: a space
// (32) sorts before H (72), which sorts before h (104), and a blank term sorts first.
TEST(TermTable, CleaningAndDistinctTerms) {
  struct Case {
    const char* name;
    std::vector<TermRow> rows;
    std::vector<std::pair<std::string, std::string>> terms;  // term, freq as stored
  };
  const Case cases[] = {
      {"star and apostrophe removed anywhere",
       {{"n1", "*Humans"}, {"n2", "Humans"}, {"n2", "Alzheimer's Disease"}, {"n3", "Brain/*physiology"}},
       {{"Alzheimers Disease", "    1"}, {"Brain/physiology", "    1"}, {"Humans", "    2"}}},
      {"case and leading blanks stay distinct",
       {{"n1", "humans"}, {"n1", "Humans"}, {"n2", " Humans"}},
       {{" Humans", "    1"}, {"Humans", "    1"}, {"humans", "    1"}}},
      {"blank term first, counted",
       {{"n1", "Mice"}, {"n1", ""}, {"n2", ""}, {"n2", "1 Term"}},
       {{"", "    2"}, {"1 Term", "    1"}, {"Mice", "    1"}}},
      {"marked rows counted",
       {{"n1", "Mice", true}, {"n2", "Mice"}},
       {{"Mice", "    2"}}},
      {"empty table", {}, {}},
  };
  // Every case starts in a fresh folder, so no files are carried over from one case to the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    second_run(c.rows);
    std::vector<Term> terms = read_mh1();
    ASSERT_EQ(terms.size(), c.terms.size());
    for (size_t i = 0; i < terms.size(); ++i) {
      EXPECT_EQ(terms[i].mh, c.terms[i].first);
      EXPECT_EQ(terms[i].freq, c.terms[i].second);
      // vrecno is the row's position counted from 1, right-aligned in 8 columns.
      EXPECT_EQ(terms[i].vrecno, text::right(static_cast<int64_t>(i + 1), 8));
    }
  }
}

// A blank term still gets its own line, with both values quoted.
TEST(TermTable, BlankTermIsAnEmptyQuotedPair) {
  TempDir dir;
  second_run({{"n1", ""}});
  EXPECT_EQ(read_file("mh.txt"), "\"n1\",\"\"\r\n");
}

// With no term rows, mh.txt exists but is empty, and mh1 has no records.
TEST(TermTable, EmptyTermTableGivesEmptyFiles) {
  TempDir dir;
  second_run({});
  EXPECT_EQ(read_file("mh.txt"), "");
  EXPECT_TRUE(read_table("mh1.dbf").empty());
}

// A second whole run must not copy the already cleaned mh.dbf over mh_orig; if it did, the star of
// *Humans would be lost.
TEST(TermTable, SecondRunKeepsTheOriginalCopy) {
  TempDir dir;
  second_run({{"n1", "*Humans"}});
  std::string first_copy = read_file("mh_orig.dbf");
  ASSERT_EQ(run_tesmur("y").exit_code, 0);
  EXPECT_EQ(read_file("mh_orig.dbf"), first_copy);
  EXPECT_EQ(text::trim_right(read_table("mh_orig.dbf")[0][1]), "*Humans");
}

TEST(TermTable, DoubleQuoteCutsTheTermOnTheWayBack) {
  TempDir dir;
  second_run({{"n1", "Word \"quoted\" rest"}, {"n2", "Word"}, {"n3", "Word"}});
  // The quoted term comes back as the bare word, before the real term Word;
  // its run finds no record, so the lower-numbered Word gets the real count.
  std::vector<Term> terms = read_mh1();
  // The three input rows give two mh1 rows; the two rows holding Word are merged into one.
  ASSERT_EQ(terms.size(), 2u);
  EXPECT_EQ(terms[0].mh, "Word");
  // 2 is the count of the rows keyed n2 and n3.
  EXPECT_EQ(terms[0].freq, "    2");
  EXPECT_EQ(terms[1].mh, "Word");
  EXPECT_EQ(terms[1].freq, "    0");
}

}  // namespace
}  // namespace tesmur::test
