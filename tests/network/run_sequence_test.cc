// The entry dialogue and the early stop without Web of Science data, through
// the screen model.
#include "network/tesmur.h"

#include <gtest/gtest.h>

#include "network/fixtures.h"
#include "platform/runtime.h"
#include "support/screen.h"
#include "support/temp_dir.h"

namespace tesmur::test {
namespace {

// Session wires the scripted keys, the console and the runtime into one object. Members are built
// in declaration order, so keys exists before console takes it, and console before rt takes
// console; reordering the fields would hand out references to unbuilt members.
struct Session {
  // The console is given this->keys, the member, because the parameter keys has already been moved
  // from by then.
  explicit Session(std::string keys) : keys(std::move(keys)), console(this->keys, nullptr), rt(console, alert) {
    // The keys object can only be attached here, since the console needed the keys to be built
    // first; after this the two refer to each other, and the tests read the recorded screens from
    // keys.screens.
    this->keys.attach(console);
  }
  // Runs the program once; every answer it asks for comes from the key script given to the
  // constructor.
  void run() { network::tesmur(rt); }

  ScriptedKeys keys;
  Console console;
  CountingAlert alert;
  Runtime rt;
};

TEST(EntryDialogue, ExplanationAndQuestionLayout) {
  TempDir dir;
  Session s("y");
  s.run();
  ASSERT_FALSE(s.keys.screens.empty());
  // The first recorded screen is the question itself, taken when the program asks for its first
  // key.
  const Screen& q = s.keys.screens[0];
  EXPECT_EQ(q.rows[0], std::string(80, ' '));
  EXPECT_EQ(q.at(2, 0, 58), "The program tesmur.exe writes a reference network of MeSH ");
  EXPECT_EQ(q.at(3, 0, 57), "terms in the Pajek format combining WoS and Pubmed data. ");
  EXPECT_EQ(q.at(5, 0, 57), "The pubmed data is harvested and processed following the ");
  EXPECT_EQ(q.at(6, 0, 39), "instruction at docs/pubmed-tables.md . ");
  EXPECT_EQ(q.at(8, 0, 56), "The WoS data has to be saved in the \"Plain Text\" format.");
  EXPECT_EQ(q.at(9, 0, 56), "This input file is to be (re)named \"data.txt\". The files");
  EXPECT_EQ(q.at(10, 0, 58), "ti.dbf, ti.dbt, and mh.dbf are needed in the same folder. ");
  EXPECT_EQ(q.at(12, 0, 54), "The file mtrx.net contains the (asymmetrical) matrix. ");
  EXPECT_EQ(q.at(13, 0, 52), "The row variables are the referencing articles; the ");
  EXPECT_EQ(q.at(14, 0, 33), "column variables the MeSH terms. ");
  // These blank rows separate the explanation paragraphs and the question, so each line of text
  // must stay on its own row.
  for (int row : {1, 4, 7, 11, 15, 16}) EXPECT_EQ(q.rows[row], std::string(80, ' ')) << row;
  // On row 17 only columns 3 to 41 hold text: 3 columns before it plus the 38 columns from 42 to
  // 79 make the 41 blanks.
  EXPECT_EQ(q.at(17, 0, 3) + q.at(17, 42, 38), std::string(41, ' '));
  EXPECT_EQ(q.at(17, 3, 39), "Do you have the data already organized ");
  EXPECT_EQ(q.at(18, 3, 39), "in .dbf files (by YOQ.exe)?      (Y/N) ");
  // The field at columns 42 to 44 already shows Y before any key is read; the terminal test sees
  // the same thing on row 18.
  EXPECT_EQ(q.at(18, 42, 3), " Y ");
  EXPECT_EQ(q.cursor_row, 18);  // the answer field at column 43
}

// With no core table in the empty temporary folder, answer y leads to the advice and one wait, so
// exactly two screens are recorded.
TEST(EntryDialogue, AdviceWithoutCoreTable) {
  TempDir dir;
  Session s("y");
  s.run();
  ASSERT_EQ(s.keys.screens.size(), 2u);  // the question, then the wait
  const Screen& advice = s.keys.screens[1];
  // The advice screen is cleared first: every row outside 15 to 17 is blank, and none of the
  // question's text is left over.
  for (int row = 0; row < 25; ++row) {
    if (row >= 15 && row <= 17) continue;
    EXPECT_EQ(advice.rows[row], std::string(80, ' ')) << row;
  }
  EXPECT_EQ(advice.at(15, 3, 49), "Use first 'string.wos' to generate the file with ");
  EXPECT_EQ(advice.at(16, 3, 49), "citation information in the Web of Science       ");
  // The prompt begins at column 0, while the advice lines are indented by 3.
  EXPECT_EQ(advice.at(17, 0, 30), "Press any key to continue ... ");
}

// Only n or N goes on to the import. Every other key, including Enter and Escape, stops early, and
// so does an empty script that has no key to give.
TEST(EntryDialogue, OnlyNRunsTheImport) {
  struct Case {
    std::string keys;
    bool imports;
  };
  const Case cases[] = {{"n", true},   {"N", true},  {"y", false},  {"Y", false},
                        {" ", false},  {"x", false}, {"\r", false}, {"\x1b", false},
                        {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("keys " + c.keys);
    TempDir dir;
    Session s(c.keys);
    s.run();
    // Every case reaches a second screen, whether that is the import's pause or the early stop's
    // prompt.
    ASSERT_GE(s.keys.screens.size(), 2u);
    // The import's pause shows "Any key >" at row 16; the early stop shows
    // its own prompt at row 17.
    EXPECT_EQ(s.keys.screens[1].at(16, 0, 9) == "Any key >", c.imports);
  }
}

}  // namespace
}  // namespace tesmur::test
