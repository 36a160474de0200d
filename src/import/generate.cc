/*
 * Creates the empty tables that the import's passes fill. For each field list in definitions(),
 * its fields are written as rows of the structure table temp.dbf, and every table sharing that
 * list is created from it. The structure table is emptied between lists, so each table gets only
 * its own fields, and it is erased at the end.
 */
#include "import/generate.h"

#include <vector>

#include "platform/files.h"
#include "platform/runtime.h"

namespace tesmur::import {
namespace {

struct FieldRow {
  const char* name;
  const char* type;   // lower case, as the structure table holds it
  const char* width;  // empty for the memo field: the engine makes it 10
};

struct Definition {
  std::vector<const char*> tables;  // the tables that share this field list
  std::vector<FieldRow> fields;
};

// Six field lists, built once on the first call; their order is the order in which the tables are
// created.
const std::vector<Definition>& definitions() {
  static const std::vector<Definition> kDefinitions = {
      {{"data"}, {{"data", "c", "210"}, {"fieldn", "c", "3"}}},
      {{"au", "af", "em"}, {{"nr", "c", "8"}, {"au", "c", "80"}, {"aunr", "n", "4"}}},
      {{"cs"},
       {{"nr", "c", "8"}, {"csnr", "n", "6"}, {"cs", "c", "254"}, {"country", "c", "80"}}},
      {{"cr"},
       {{"nr", "c", "8"},
        {"cr", "c", "254"},
        {"rau", "c", "254"},
        {"rpy", "n", "5"},
        {"journalcr", "c", "40"},
        {"doi", "c", "90"}}},
      {{"core"},
       {{"nr", "c", "8"},    {"ti", "c", "254"},   {"so", "c", "154"},  {"se", "c", "154"},
        {"la", "c", "10"},   {"dt", "c", "50"},    {"ab", "m", ""},     {"sn", "c", "15"},
        {"pu", "c", "50"},   {"tc", "n", "6"},     {"bp", "c", "10"},   {"ep", "c", "10"},
        {"pg", "c", "3"},    {"j9", "c", "40"},    {"py", "c", "10"},   {"pd", "c", "10"},
        {"vl", "c", "10"},   {"is", "c", "5"},     {"ut", "c", "30"},   {"pmid", "c", "10"},
        {"rp", "c", "254"},  {"de", "c", "254"},   {"nref", "n", "5"},  {"wc", "c", "254"},
        {"sc", "c", "254"},  {"id", "c", "254"},   {"fu", "c", "254"},  {"fx", "c", "254"},
        {"z9", "n", "6"},    {"u1", "n", "6"},     {"u2", "n", "6"},    {"ga", "c", "10"},
        {"cr", "c", "80"}}},
      {{"csau"}, {{"nr", "c", "8"}, {"afnr", "n", "6"}, {"csnr", "n", "6"}}},
  };
  return kDefinitions;
}

}  // namespace

void generate(Runtime& rt) {
  WorkArea& area = rt.db.current();
  files::erase("temp.dbf");
  area.create_structure_table("temp.dbf");
  const auto& defs = definitions();
  for (size_t i = 0; i < defs.size(); ++i) {
    for (const FieldRow& field : defs[i].fields) {
      area.append_blank();
      area.put("field_name", field.name);
      area.put("field_type", field.type);
      // An empty width leaves field_len unset, so the memo field gets the engine's width.
      if (*field.width) area.put("field_len", field.width);
    }
    // An existing file of the same name is erased first, so each run starts from an empty table.
    for (const char* table : defs[i].tables) {
      std::string file = std::string(table) + ".dbf";
      files::erase(file);
      area.create_from(file, "temp.dbf");
    }
    // The rows of this list are deleted and packed away before the next list is written. After the
    // last list this is skipped, since temp.dbf is erased right after.
    if (i + 1 < defs.size()) {
      area.open("temp.dbf");
      area.replace_all([](WorkArea& row) { row.delete_record(); });
      area.pack();
    }
  }
  files::erase("temp.dbf");
  rt.clear_all();
}

}  // namespace tesmur::import
