/*
 * Builds the import's working folder for a step tested alone. write_import_tables first lets
 * import::generate create the empty tables with no keystrokes, then hands core.dbf and au.dbf rows
 * to append_rows. append_rows opens a table in an engine of its own, fills each new blank row
 * field by field and closes the engine again. StepRun joins a console fed from a key string to
 * either a counting or an answering alert.
 */
#include "step_fixture.h"

#include "import/generate.h"

namespace tesmur::test {

void append_rows(const std::string& table, const std::vector<Row>& rows) {
  CountingAlert alert;
  alert.abort = true;  // a fixture that does not fit its fields is a broken test
  Engine db(alert);
  WorkArea& area = db.select(1);
  area.open(table);
  for (const Row& row : rows) {
    area.append_blank();
    for (const auto& [field, value] : row) area.put(field, value);
  }
  db.close_all();
}

void write_import_tables(const std::vector<Row>& records, const std::vector<Row>& authors) {
  {
    StringKeys keys("");
    Console console(keys, nullptr);
    CountingAlert alert;
    Runtime rt(console, alert);
    import::generate(rt);
  }
  std::vector<Row> keyed;
  for (size_t k = 0; k < records.size(); ++k) {
    Row row = records[k];
    // emplace leaves an "nr" the entry already has, so a given key wins; the number still follows
    // the entry's position.
    row.emplace("nr", "n" + std::to_string(k + 1));
    keyed.push_back(std::move(row));
  }
  append_rows("core.dbf", keyed);
  append_rows("au.dbf", authors);
}

Row author(const std::string& key, const std::string& name, int position) {
  return {{"nr", key}, {"au", name}, {"aunr", std::to_string(position)}};
}

// Members are set up in declaration order, so both alerts exist before rt takes a reference to one
// of them.
StepRun::StepRun(std::string k, bool answer_alerts)
    : keys(std::move(k)),
      console(keys, nullptr),
      answering(console),
      rt(console, answer_alerts ? static_cast<Alert&>(answering) : static_cast<Alert&>(counting)) {
  rt.out.set_echo(false);  // the import switched it off before its passes
}

}  // namespace tesmur::test
