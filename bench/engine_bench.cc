// Benchmark of the table engine's primitives at one million records: append,
// index build over a 49-character text key, one million lookups, and pack
// with every tenth record marked. Compares the append with writing the same
// bytes through a plain buffered file.
//
// Usage: engine_bench [records] [folder]   (defaults: 1000000, a new temporary folder)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/alert.h"
#include "platform/engine.h"

namespace {

using Clock = std::chrono::steady_clock;

// Wall time since `start` in seconds, taken from the steady clock so that a change of the system
// clock cannot skew a lap.
double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A 49-character key of the shape of a cited reference: random but
// repeatable, with shared prefixes as real references have.
std::string key_for(uint64_t n) {
  // The journal is kJournals[n % 5], the year 1950 + n % 70 and the volume n % 400; for n = 0 the
  // text is "AUTHOR00000 A, 1950, J BIOL CHEM, V0, P0", 40 characters long.
  static const char* kJournals[] = {"J BIOL CHEM", "NATURE", "SCIENCE", "CELL", "P NATL ACAD SCI USA"};
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "AUTHOR%05llu A, %04llu, %s, V%llu, P%llu",
                static_cast<unsigned long long>(n * 2654435761u % 99991),
                static_cast<unsigned long long>(1950 + n % 70), kJournals[n % 5],
                static_cast<unsigned long long>(n % 400), static_cast<unsigned long long>(n));
  std::string key(buffer);
  // Pads to exactly 49 characters with spaces (the n = 0 key gains 9). Longer texts are cut, which
  // can drop the end of the P number.
  key.resize(49, ' ');
  return key;
}

}  // namespace

int main(int argc, char** argv) {
  const int64_t records = argc > 1 ? std::atoll(argv[1]) : 1000000;
  std::filesystem::path folder =
      argc > 2 ? std::filesystem::path(argv[2])
               : std::filesystem::temp_directory_path() / ("tesmur-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::filesystem::current_path(folder);

  tesmur::CountingAlert alert;
  alert.abort = true;
  tesmur::Engine db(alert);
  tesmur::WorkArea& area = db.select(1);
  const std::vector<tesmur::FieldDef> fields = {
      {"NR", 'C', 8, 0}, {"CR", 'C', 49, 0}, {"MH", 'C', 49, 0}, {"COOCC", 'N', 8, 0}};
  // One byte ahead of the field widths 8 + 49 + 49 + 8, 115 bytes in all, so one million records
  // count as 115 MB in the rates.
  const int record_length = 1 + 8 + 49 + 49 + 8;
  std::vector<std::string> keys;
  keys.reserve(static_cast<size_t>(records));
  // The keys are built before any timing, so neither the plain write nor the append pays for
  // formatting them.
  for (int64_t i = 0; i < records; ++i) keys.push_back(key_for(static_cast<uint64_t>(i)));

  // Plain buffered write of the same bytes, as the yardstick for appends.
  auto start = Clock::now();
  {
    FILE* plain = std::fopen("plain.bin", "wb");
    std::string record(record_length, ' ');
    for (int64_t i = 0; i < records; ++i) {
      // Puts the key at offset 9, after the leading byte and the 8-character NR field, where the
      // CR field lies in a table record.
      record.replace(9, 49, keys[static_cast<size_t>(i)]);
      std::fwrite(record.data(), 1, record.size(), plain);
    }
    std::fclose(plain);
  }
  double plain_seconds = seconds_since(start);

  start = Clock::now();
  area.create("bench.dbf", fields);
  const int nr = 0, cr = 1, mh = 2, coocc = 3;
  for (int64_t i = 0; i < records; ++i) {
    area.append_blank();
    // i % 500000 + 1 gives each NR value twice at one million records: i = 0 and i = 500000 both
    // write "n1".
    area.put(nr, "n" + std::to_string(i % 500000 + 1));
    area.put(cr, keys[static_cast<size_t>(i)]);
    area.put(mh, "Humans");
    area.put_number(coocc, static_cast<double>(i % 1000));
  }
  // Closing falls inside the timed span, so the append time includes it; reopening is left out of
  // the index timing.
  area.close();
  double append_seconds = seconds_since(start);
  double megabytes = static_cast<double>(records) * record_length / 1e6;

  area.open("bench.dbf");
  start = Clock::now();
  area.index_on({{"cr"}}, "bench.idx");
  double index_seconds = seconds_since(start);

  // A fixed seed replays the same lookups in every run. Keys are drawn with repeats, and hits
  // counts the seeks that return true.
  std::mt19937_64 random(42);
  int64_t hits = 0;
  start = Clock::now();
  for (int64_t i = 0; i < records; ++i) {
    hits += area.seek(keys[random() % keys.size()]) ? 1 : 0;
  }
  double seek_seconds = seconds_since(start);

  // The order that index_on set is dropped before the marking walk. The marking is not timed; only
  // pack is.
  area.clear_orders();
  // Marks records 10, 20, 30 and so on, which is 100,000 of one million.
  for (int64_t recno = 10; recno <= records; recno += 10) {
    area.go_to(recno);
    area.delete_record();
  }
  start = Clock::now();
  area.pack();
  double pack_seconds = seconds_since(start);
  int64_t left = area.reccount();
  area.close();

  std::printf("records                      %lld\n", static_cast<long long>(records));
  std::printf("plain buffered write          %.3f s  %.0f MB/s\n", plain_seconds, megabytes / plain_seconds);
  // The last column is plain time over append time: 0.2 s plain against 1.0 s append prints 20%.
  std::printf("append (blank + 4 field puts) %.3f s  %.0f records/s  %.0f MB/s  (%.0f%% of plain)\n",
              append_seconds, records / append_seconds, megabytes / append_seconds,
              100.0 * plain_seconds / append_seconds);
  std::printf("index build, 49-char key      %.3f s\n", index_seconds);
  std::printf("lookups                       %.3f s  (%lld hits)\n", seek_seconds, static_cast<long long>(hits));
  std::printf("pack, every tenth marked      %.3f s  (%lld records left)\n", pack_seconds,
              static_cast<long long>(left));

  // Leaves the folder before removing it, and removes it only when this program made it. A folder
  // given on the command line keeps its files.
  std::filesystem::current_path(folder.parent_path());
  if (argc <= 2) std::filesystem::remove_all(folder);
  return 0;
}
