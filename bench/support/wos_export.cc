/*
 * Writes a generated export file with a chosen number of records, the same file for the same seed.
 * write_wos_export opens the file, writes two header lines, calls write_record for k = 1 up to the
 * record count, and ends with an unterminated EF. Every value comes from one shared Random, so
 * each record depends on all the draws before it. Lines go through a Writer, which gathers text in
 * memory, writes it out once a finished line brings it to 1 MiB, and counts lines and bytes into
 * the caller's ExportStats.
 */
#include "support/wos_export.h"

#include <cstdio>
#include <memory>
#include <vector>
#include <string_view>

namespace tesmur::bench {
namespace {

class Random {
 public:
  // The seed is the only source of variation: the same seed replays the same sequence, and so the
  // same file.
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t next() {  // splitmix64
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Takes a remainder, so n must be positive. between is inclusive at both ends: between(1, 3) is
  // 1 + below(3), which is 1, 2 or 3.
  int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
  int between(int low, int high) { return low + below(high - low + 1); }
  template <size_t N>
  const char* pick(const char* const (&list)[N]) {
    return list[next() % N];
  }

 private:
  uint64_t state_;
};

const char* const kSurnames[] = {"Wolf",   "Cowley",   "Breister", "Matatov", "Lucio",  "Polak",  "Ridlon",
                                 "Gaskins", "Anantharaman", "Alkhammash", "Alshehri", "Bahieldin", "Smith",
                                 "Garcia", "Muller",   "Rossi",    "Tanaka",  "Nguyen", "Kowalski", "Okafor"};
const char* const kGiven[] = {"Patricia G.", "Elise S.", "Adam", "Sarah", "Luke", "Paige", "Jason M.",
                              "H. Rex", "Karthik", "Amani M.", "Wafa A.", "Ahmed", "John", "Maria"};
const char* const kWords[] = {"gut", "microbiome", "colorectal", "cancer", "metabolism", "sulfur", "bacterial",
                              "diversity", "association", "human", "genes", "analysis", "network", "citation",
                              "clinical", "cohort", "risk", "inflammation", "dietary", "fiber", "obesity",
                              "pathway", "expression", "patients", "model", "evidence", "significant", "the",
                              "of", "and", "in", "with", "for", "between", "a", "was", "were", "that"};
const char* const kJournals[] = {"GASTROENTEROLOGY", "NATURE", "CELL", "MICROBIOME", "PLOS ONE", "GUT",
                                 "NAT COMMUN", "J BIOL CHEM", "SCIENTOMETRICS", "FRONT MICROBIOL",
                                 "CELL HOST MICROBE", "APPL ENVIRON MICROB", "NUCLEIC ACIDS RES"};
const char* const kCities[] = {"Urbana, IL 61801 USA", "Madison, WI 53706 USA", "Jeddah, Saudi Arabia",
                               "Amsterdam, Netherlands", "Berlin, Germany", "Tokyo, Japan", "Lagos, Nigeria",
                               "Beijing, Peoples R China", "Sao Paulo, SP, Brazil", "London, England"};
const char* const kUnits[] = {"Dept Anim Sci", "Div Nutr Sci", "Dept Bacteriol", "Fac Med", "Dept Biol Sci",
                              "Inst Hlth Res & Policy", "Carl R Woese Inst Genom Biol", "Sch Publ Hlth"};
const char* const kCategories[] = {"Microbiology", "Gastroenterology & Hepatology", "Oncology",
                                   "Information Science & Library Science", "Biochemistry & Molecular Biology"};

class Writer {
 public:
  Writer(std::FILE* file, bool crlf, ExportStats* stats) : file_(file), crlf_(crlf), stats_(stats) {}
  // The destructor flushes whatever is left, so text appended after the last explicit flush still
  // reaches the file.
  ~Writer() { flush(); }
  // Direct access to the buffer lets a caller build a line piece by piece and then finish it with
  // end_line.
  std::string& text() { return buffer_; }
  void end_line() {
    buffer_.append(crlf_ ? "\r\n" : "\n");
    ++stats_->lines;
    // The size test runs only after a line end, so a flush never splits a line.
    if (buffer_.size() >= (1 << 20)) flush();
  }
  void line(std::string_view s) {
    buffer_.append(s);
    end_line();
  }
  bool flush() {
    // ok_ stays false after the first failed write, and later flushes skip fwrite. Their bytes are
    // still counted and the buffer is still cleared.
    ok_ = ok_ && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) == buffer_.size();
    stats_->bytes += buffer_.size();
    buffer_.clear();
    return ok_;
  }

 private:
  std::FILE* file_;
  bool crlf_;
  ExportStats* stats_;
  std::string buffer_;
  bool ok_ = true;
};

// Adds words until the text reaches the given length, then cuts it to exactly that length, even
// inside a word: for 8, "gut cancer" becomes "gut canc". The length must be at least 1, which
// every call here keeps.
std::string sentence(Random& random, size_t length) {
  std::string s;
  while (s.size() < length) {
    if (!s.empty()) s += ' ';
    s += random.pick(kWords);
  }
  s.resize(length);
  // A cut that ends on the space between two words turns that space into a full stop.
  if (s.back() == ' ') s.back() = '.';
  return s;
}

// Only the ASCII letters a to z change; every other byte stays as it is.
std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

struct Author {
  std::string short_name, full_name;
};

void write_record(Writer& w, Random& random, int64_t k) {
  w.line("PT J");
  const int authors = random.between(1, 3);
  std::vector<Author> list;
  for (int a = 0; a < authors; ++a) {
    const std::string surname = random.pick(kSurnames);
    const std::string given = random.pick(kGiven);
    // Each author gets a short form (the surname and the first letter of the given name) and a
    // full form.
    list.push_back({surname + ", " + given.substr(0, 1), surname + ", " + given});
  }
  for (int a = 0; a < authors; ++a) w.line((a == 0 ? "AU " : "   ") + list[a].short_name);
  for (int a = 0; a < authors; ++a) w.line((a == 0 ? "AF " : "   ") + list[a].full_name);
  // Half the titles are 74 characters long and go on to an indented line of 20 to 60; the rest are
  // one line of 30 to 90.
  const bool long_title = random.below(2) == 0;
  w.line("TI " + sentence(random, long_title ? 74 : static_cast<size_t>(random.between(30, 90))));
  if (long_title) w.line("   " + sentence(random, static_cast<size_t>(random.between(20, 60))));
  const std::string journal = random.pick(kJournals);
  w.line("SO " + journal);
  w.line("LA English");
  w.line("DT Article");
  // Two draws in three give the record author keywords.
  if (random.below(3) != 0) {
    w.line("DE " + sentence(random, 60) + "; " + sentence(random, 8) + ";");
    w.line("   " + sentence(random, static_cast<size_t>(random.between(10, 50))));
  }
  w.line("AB " + sentence(random, 1500));
  // Addresses with the bracketed authors they belong to.
  const int addresses = authors > 1 ? 2 : 1;
  std::vector<std::string> places;
  for (int c = 0; c < addresses; ++c) {
    std::string bracket = "[";
    // Authors are dealt round the addresses. With three authors, the first address gets authors 0
    // and 2 and the second gets author 1. The size test puts "; " only between names.
    for (int a = c; a < authors; a += addresses) bracket += (bracket.size() > 1 ? "; " : "") + list[a].full_name;
    places.push_back(std::string("Univ ") + random.pick(kSurnames) + ", " + random.pick(kUnits) + ", " +
                     random.pick(kCities) + ".");
    w.line((c == 0 ? "C1 " : "   ") + bracket + "] " + places.back());
  }
  w.line("RP " + list[0].short_name + " (corresponding author), " + places[0]);
  // Exactly 40 reference lines, matching NR 40; each is built in the buffer and then finished with
  // end_line.
  for (int r = 0; r < 40; ++r) {
    std::string& t = w.text();
    t += r == 0 ? "CR " : "   ";
    t += random.pick(kSurnames);
    t += ' ';
    t += static_cast<char>('A' + random.below(26));
    t += ", " + std::to_string(random.between(1950, 2024)) + ", " + random.pick(kJournals) + ", V" +
         std::to_string(random.between(1, 500)) + ", P" + std::to_string(random.between(1, 9999));
    // Seven draws in ten add one DOI, a draw of 9 adds a bracketed pair, and 7 or 8 add none.
    const int doi = random.below(10);
    if (doi < 7) t += ", DOI 10." + std::to_string(random.between(1000, 9999)) + "/j.x." + std::to_string(k);
    if (doi == 9) {
      t += ", DOI [10." + std::to_string(random.between(1000, 9999)) + "/" + sentence(random, 20) + ", 10." +
           std::to_string(random.between(1000, 9999)) + "/" + sentence(random, 20) + "]";
    }
    w.end_line();
  }
  const int cited = random.between(0, 500);
  w.line("NR 40");
  w.line("TC " + std::to_string(cited));
  // Z9 is TC plus 0 to 4, so it is never below TC.
  w.line("Z9 " + std::to_string(cited + random.below(5)));
  w.line("U1 " + std::to_string(random.below(50)));
  w.line("U2 " + std::to_string(random.below(200)));
  w.line("PU ELSEVIER SCIENCE INC");
  w.line("SN " + std::to_string(random.between(1000, 9999)) + "-" + std::to_string(random.between(1000, 9999)));
  w.line("J9 " + journal);
  w.line("PD " + std::string(random.pick({"JAN", "MAR", "JUN", "SEP", "DEC"})));
  const int year = random.between(1990, 2024);
  w.line("PY " + std::to_string(year));
  w.line("VL " + std::to_string(random.between(1, 300)));
  w.line("IS " + std::to_string(random.between(1, 12)));
  const int page = random.between(1, 2000);
  w.line("BP " + std::to_string(page));
  w.line("EP " + std::to_string(page + random.between(1, 30)));
  w.line("PG " + std::to_string(random.between(1, 30)));
  w.line("WC " + upper(random.pick(kCategories)) + "; " + upper(random.pick(kCategories)));
  w.line("GA " + std::to_string(random.between(100, 999)) + "XY");
  // UT and PM come from k, so both are unique per record. The PM values are the same 20000000 + k
  // that write_pubmed_tables in the import benchmark puts in its PMID field.
  w.line("UT WOS:" + std::to_string(100000000000000LL + k));
  w.line("PM " + std::to_string(20000000 + k));
  w.line("ER");
  w.line("");
}

}  // namespace

bool write_wos_export(const std::string& path, const ExportShape& shape, ExportStats* stats) {
  ExportStats local;
  // A null stats pointer is allowed; the counts then go to a local that is discarded.
  if (stats == nullptr) stats = &local;
  *stats = {};
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) return false;
  Random random(shape.seed);
  bool ok;
  {
    Writer w(file.get(), shape.crlf, stats);
    // These bytes come ahead of the first line; they count toward bytes but not lines.
    w.text() += "\xEF\xBB\xBF";
    w.line("FN Clarivate Analytics Web of Science");
    w.line("VR 1.0");
    for (int64_t k = 1; k <= shape.records; ++k) write_record(w, random, k);
    w.text() += "EF";  // the last line has no line end, as in real exports
    ok = w.flush();
  }
  stats->records = shape.records;
  // Releasing the pointer means fclose runs once, here, so a failed close also makes the result
  // false.
  return std::fclose(file.release()) == 0 && ok;
}

}  // namespace tesmur::bench
