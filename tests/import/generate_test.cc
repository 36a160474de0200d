// The empty tables that the import creates at its start.
#include "import/generate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/runtime.h"
#include "support/program.h"
#include "support/temp_dir.h"

namespace tesmur::test {
namespace {

// The 12-byte header is zero-filled first, so a table that is missing or too short gives 0. Bytes
// 10 and 11 hold the record length, low byte first: 214 is stored as 0xD6 then 0x00.
int record_length(const std::string& table) {
  std::ifstream in(table, std::ios::binary);
  unsigned char header[12] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  return header[10] | header[11] << 8;
}

// Opens the table in work area 1 of a new engine. It lists each field as name, type, width and
// decimals, then adds the row count, for example "NR C8.0; rows 0".
std::string field_list(const std::string& table) {
  CountingAlert alert;
  Engine db(alert);
  WorkArea& area = db.select(1);
  area.open(table);
  std::string list;
  for (const FieldDef& f : area.fields())
    list += f.name + " " + f.type + std::to_string(f.width) + "." + std::to_string(f.decimals) + ";";
  return list + " rows " + std::to_string(area.reccount());
}

// Runs the generation step with no keys and no display, and expects it to raise no alert.
void generate_here() {
  StringKeys keys("");
  Console console(keys, nullptr);
  CountingAlert alert;
  Runtime rt(console, alert);
  import::generate(rt);
  EXPECT_EQ(alert.count, 0);
}

TEST(Generate, TablesWithExactlyTheirFields) {
  TempDir dir;
  // Tables left by an earlier run, with rows and other fields, are replaced.
  write_table("core.dbf", {{"X", 'C', 3, 0}, {"AB", 'M', 10, 0}}, {{"old", "an old memo"}});
  write_table("au.dbf", {{"NR", 'C', 8, 0}}, {{"n1"}});
  generate_here();

  struct Expected {
    const char* table;
    int length;
    const char* fields;
  };
  // Each record length is the sum of the field widths plus one byte. For data.dbf that is 210 + 3
  // + 1 = 214, for au.dbf 8 + 80 + 4 + 1 = 93, and for csau.dbf 8 + 6 + 6 + 1 = 21.
  const Expected expected[] = {
      {"data.dbf", 214, "DATA C210.0;FIELDN C3.0; rows 0"},
      {"au.dbf", 93, "NR C8.0;AU C80.0;AUNR N4.0; rows 0"},
      {"af.dbf", 93, "NR C8.0;AU C80.0;AUNR N4.0; rows 0"},
      {"em.dbf", 93, "NR C8.0;AU C80.0;AUNR N4.0; rows 0"},
      {"cs.dbf", 349, "NR C8.0;CSNR N6.0;CS C254.0;COUNTRY C80.0; rows 0"},
      {"cr.dbf", 652, "NR C8.0;CR C254.0;RAU C254.0;RPY N5.0;JOURNALCR C40.0;DOI C90.0; rows 0"},
      {"core.dbf", 2741,
       "NR C8.0;TI C254.0;SO C154.0;SE C154.0;LA C10.0;DT C50.0;AB M10.0;SN C15.0;PU C50.0;TC N6.0;"
       "BP C10.0;EP C10.0;PG C3.0;J9 C40.0;PY C10.0;PD C10.0;VL C10.0;IS C5.0;UT C30.0;PMID C10.0;"
       "RP C254.0;DE C254.0;NREF N5.0;WC C254.0;SC C254.0;ID C254.0;FU C254.0;FX C254.0;Z9 N6.0;"
       "U1 N6.0;U2 N6.0;GA C10.0;CR C80.0; rows 0"},
      {"csau.dbf", 21, "NR C8.0;AFNR N6.0;CSNR N6.0; rows 0"},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.table);
    EXPECT_EQ(record_length(e.table), e.length);
    EXPECT_EQ(field_list(e.table), e.fields);
  }
  // Generation must not leave its scratch table behind.
  EXPECT_FALSE(std::filesystem::exists("temp.dbf"));
  // The memo file holds its header block alone: the old memo is gone.
  EXPECT_EQ(std::filesystem::file_size("core.dbt"), 512u);
}

}  // namespace
}  // namespace tesmur::test
