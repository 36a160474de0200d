#include "network/query_strings.h"

#include <optional>
#include <string>

#include "platform/fields.h"
#include "platform/files.h"
#include "platform/runtime.h"
#include "platform/text.h"

namespace tesmur::network {
namespace {

// Prints one line per present PMID of the open table, in record order and
// marked records included; every line but the last gets `joiner`. A PMID
// line is held back until the next present PMID shows whether it is last.
void print_pmid_lines(Runtime& rt, WorkArea& table, const std::string& suffix,
                      const std::string& joiner) {
  if (table.eof()) return;  // a missing table reads as empty, without alert
  // The PMIDs of ti.dbf come from another writer; those of core.dbf are
  // always text, as the import writes them.
  int pmid = need_text_field(rt.alert, table, "pmid");
  std::optional<std::string> pending;
  for (; !table.eof(); table.skip()) {
    std::string_view value = text::trim_right(table.get(pmid));
    if (!text::is_present(value)) continue;
    if (pending) rt.out.print(*pending + suffix + joiner);
    pending = std::string(value);
  }
  if (pending) rt.out.print(*pending + suffix);
}

}  // namespace

void write_wos_query(Runtime& rt) {
  WorkArea& ti = rt.db.select(1);
  ti.open("ti.dbf");
  files::erase("string.wos");
  rt.out.attach_text("string.wos");
  rt.out.set_text_on(true);
  rt.out.print("PMID = (");
  print_pmid_lines(rt, ti, "", " OR ");
  rt.out.print(" )");
  rt.out.detach_text();
  ti.close();
}

void write_pubmed_query(Runtime& rt) {
  WorkArea& core = rt.db.current();
  core.open("core.dbf");
  rt.out.attach_text("string.pubmed");
  rt.out.set_text_on(true);
  rt.out.print("(");
  print_pmid_lines(rt, core, "[PMID]", " OR ");
  rt.out.print(" )");
  rt.db.close_all();
}

}  // namespace tesmur::network
