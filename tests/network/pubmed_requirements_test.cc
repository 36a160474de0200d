// PubMed tables that break what the outputs need of them (a field read as
// text that is not a character field, article keys of different widths),
// as a spreadsheet easily saves them: the alert names the table, the field
// and what is needed before either table changes; Ignore goes on as before.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "network/fixtures.h"
#include "support/temp_dir.h"

namespace tesmur::test {
namespace {

// The fields of ti.dbf and mh.dbf that differ from the usual ones.
struct Shapes {
  FieldDef ti_nr{"NR", 'C', 8, 0};
  FieldDef ti_pmid{"PMID", 'C', 10, 0};
  FieldDef mh_nr{"NR", 'C', 8, 0};
};

// One article whose Web of Science record has times cited and whose terms
// carry a "*", so that a run that went on would change both tables.
void write_tables(const Shapes& s, bool with_core = true) {
  const std::string ti_key = s.ti_nr.type == 'C' ? "a1" : "1";
  const std::string mh_key = s.mh_nr.type == 'C' ? "a1" : "1";
  write_table("ti.dbf", {s.ti_nr, s.ti_pmid, {"CR", 'C', 150, 0}, {"TC", 'N', 6, 0}},
              {{ti_key, "101", "Own A", "0"}});
  write_table("mh.dbf", {s.mh_nr, {"MH", 'C', 60, 0}}, {{mh_key, "*Humans"}, {mh_key, "Mice"}, {mh_key, "Humans"}});
  if (with_core) write_core({{"101", "Author A, 2005, J EXAMPLE, V1, P1", "5"}});
}

// The alerts a run wrote to standard error: a heading line each.
size_t alerts_in(const std::string& err) {
  size_t count = 0;
  for (size_t line = 0; line < err.size(); line = err.find('\n', line) + 1) {
    const std::string_view rest = std::string_view(err).substr(line);
    if (rest.starts_with("Run-time error ") || rest.starts_with("I/O error ")) ++count;
    if (err.find('\n', line) == std::string::npos) break;
  }
  return count;
}

TEST(PubmedRequirements, FieldReadAsTextMustBeCharacter) {
  const struct {
    const char* name;
    FieldDef Shapes::*field;  // saved as a number of the same width
    std::string text;
  } cases[] = {
      {"numeric pmid of ti.dbf", &Shapes::ti_pmid,
       "field PMID of ti.dbf is numeric (N 10); it must be a character field"},
      {"numeric nr of ti.dbf", &Shapes::ti_nr, "field NR of ti.dbf is numeric (N 8); it must be a character field"},
      {"numeric nr of mh.dbf", &Shapes::mh_nr, "field NR of mh.dbf is numeric (N 8); it must be a character field"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Shapes shapes;
    (shapes.*c.field).type = 'N';
    write_tables(shapes);
    const std::string ti = read_file("ti.dbf"), mh = read_file("mh.dbf");
    const RunResult run = run_tesmur("ya");  // Y, then Abort at the alert
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.err.find(c.text), std::string::npos) << run.err;
    EXPECT_EQ(read_file("ti.dbf"), ti);
    EXPECT_EQ(read_file("mh.dbf"), mh);
    EXPECT_FALSE(std::filesystem::exists("mh_orig.dbf"));
  }
}

TEST(PubmedRequirements, IgnoreGoesOnAsBefore) {
  TempDir dir;
  Shapes shapes;
  shapes.ti_pmid = {"PMID", 'N', 10, 0};
  write_tables(shapes);
  const RunResult run = run_tesmur("yiy");  // Y, then Ignore and Yes
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(alerts_in(run.err), 1u) << run.err;
  // The PMID is stored right-aligned, so it reads as blank-led: not present.
  EXPECT_EQ(read_file("string.wos"), "\nPMID = (\n )");
  EXPECT_TRUE(std::filesystem::exists("mtrx.sps"));
}

TEST(PubmedRequirements, ArticleKeysOfDifferentWidths) {
  const std::string text =
      "field NR of ti.dbf is C 6 and field NR of mh.dbf is C 8; the article keys must have the same width in "
      "both tables, because the occurrence matrix compares them as stored";
  Shapes shapes;
  shapes.ti_nr = {"NR", 'C', 6, 0};
  {
    SCOPED_TRACE("Abort");
    TempDir dir;
    write_tables(shapes);
    const std::string ti = read_file("ti.dbf"), mh = read_file("mh.dbf");
    const RunResult run = run_tesmur("ya");
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.err.find(text), std::string::npos) << run.err;
    EXPECT_EQ(read_file("ti.dbf"), ti);
    EXPECT_EQ(read_file("mh.dbf"), mh);
    EXPECT_FALSE(std::filesystem::exists("mh_orig.dbf"));
  }
  {
    SCOPED_TRACE("Skip all");
    // Every output is that of the same tables with equal widths, but the
    // matrix, whose keys match nowhere (the syntax names its own folder).
    const char* outputs[] = {"string.wos", "mtrx.net", "string.pubmed", "cr_mh.net", "jcr_mh.net", "jcr_mh_a.net"};
    std::map<std::string, std::string> equal;
    {
      TempDir dir;
      write_tables({});
      ASSERT_EQ(run_tesmur("y").exit_code, 0);
      for (const char* name : outputs) equal[name] = read_file(name);
      EXPECT_EQ(read_file("mtrx.txt"), "1");
    }
    TempDir dir;
    write_tables(shapes);
    const RunResult run = run_tesmur("ys");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(alerts_in(run.err), 1u) << run.err;
    for (const char* name : outputs) EXPECT_EQ(read_file(name), equal[name]) << name;
    EXPECT_EQ(read_file("mtrx.txt"), "0");
  }
  {
    SCOPED_TRACE("without core.dbf only string.wos is written, mh.dbf unread");
    TempDir dir;
    write_tables(shapes, /*with_core=*/false);
    const RunResult run = run_tesmur("y");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(read_file("string.wos"), "\nPMID = (\n101\n )");
  }
}

// The check reads the tables apart from the run: one that cannot be read is
// reported where a step opens it, once, as before.
TEST(PubmedRequirements, UnreadableTableReportedOnlyByItsSteps) {
  TempDir dir;
  write_tables({});
  std::string mh = read_file("mh.dbf");
  mh.resize(mh.size() - 100);  // the last record cut short
  write_file("mh.dbf", mh);
  const RunResult run = run_tesmur("yiy");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(alerts_in(run.err), 1u) << run.err;
}

}  // namespace
}  // namespace tesmur::test
