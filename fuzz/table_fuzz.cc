// Fuzz target for the table engine: a table and its memo file from arbitrary
// bytes, opened, walked record by record with every field read, copied (as a
// table, as delimited text and as structure rows, each read back), indexed,
// changed and packed. The alert ignores every failure, so a run goes
// through every operation whatever the damage.
//
// Input: two bytes giving the length of the table file (little-endian), the
// table file's bytes, then the memo file's bytes (none: no memo file).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_folder.h"
#include "platform/alert.h"
#include "platform/engine.h"

namespace {

void read_all(tesmur::WorkArea& area) {
  const int fields = static_cast<int>(area.fields().size());
  for (area.go_top(); !area.eof(); area.skip()) {
    for (int f = 0; f < fields; ++f) {
      area.get(f);
      area.number(f);
    }
    area.deleted();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tesmur::fuzz::make_folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tesmur;
  if (size < 2) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const size_t table_size = std::min<size_t>(static_cast<size_t>(data[0] | data[1] << 8), size - 2);
  const fuzz::InFolder in_folder;
  fuzz::write_file("t.dbf", bytes.substr(2, table_size));
  if (size > 2 + table_size) fuzz::write_file("t.dbt", bytes.substr(2 + table_size));
  {
    CountingAlert alert;
    Engine db(alert);
    WorkArea& area = db.select(1);
    area.open("t");
    if (area.is_open()) {
      read_all(area);
      area.copy_to("c");
      area.copy_to_delimited("c");
      area.copy_structure_extended("s");
      WorkArea& copy = db.select(2);
      copy.open("c");
      read_all(copy);
      if (!copy.fields().empty()) {
        copy.index_on({{copy.fields().front().name}, true}, "c");
        read_all(copy);
        copy.seek("A");
        // Backwards through the order, then a filter and a search.
        copy.go_to(copy.reccount());
        for (int64_t i = 0; i < copy.reccount() && !copy.eof(); ++i) copy.skip(-1);
        copy.set_filter([](const WorkArea& a) { return !a.deleted(); });
        copy.locate([](const WorkArea& a) { return a.recno() % 2 == 0; });
        copy.set_filter(nullptr);
        // The delimited copy read back in, one more record appended.
        copy.append_from_delimited("c");
        copy.append_blank();
        copy.put(0, "appended");
        read_all(copy);
      }
      copy.close();
      // A new table from the structure rows.
      copy.create_from("n", "s");
      read_all(copy);
      copy.close();
      // Changes in place: a memo (or text) on the first record, the last
      // record marked, then pack.
      area.go_top();
      for (size_t f = 0; f < area.fields().size() && !area.eof(); ++f) area.put(static_cast<int>(f), "fuzz");
      area.go_to(area.reccount());
      area.delete_record();
      area.pack();
      read_all(area);
    }
    db.close_all();
  }
  return 0;
}
