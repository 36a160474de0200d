// Copy of the visible records of a work area, in its active order, to a new
// table with the same fields, code page, deletion marks and memo texts.

#include <cstring>

#include "platform/alert.h"
#include "platform/engine.h"
#include "platform/table.h"
#include "platform/table_index.h"
#include "platform/text.h"

namespace tesmur {

void WorkArea::copy_to(std::string_view to) {
  if (!require_table("copy to")) return;
  const std::string file = with_extension(to, ".dbf");
  const std::string where = "copy to " + file;
  const std::vector<FieldDef>& fields = table_->dbf().fields();
  FileErrors errors;
  // Written under a temporary name: an Abort or a failure on the way leaves
  // no partial table behind, and any old table of that name as it was.
  std::shared_ptr<TableFiles> target = begin_table_files(file, fields, errors, table_->dbf().code_page());
  if (!target) {
    raise_file_error(where, errors);
    return;
  }
  DbfFile& out = *target->dbf;
  const size_t length = static_cast<size_t>(out.record_length());
  for (top(); table_ && !eof(); step_forward(), settle_forward()) {
    char* record = out.append();
    if (record == nullptr) break;
    std::memcpy(record, current_record(), length);
    if (target->memo == nullptr) continue;
    for (size_t f = 0; f < fields.size(); ++f) {
      if (fields[f].type != 'M') continue;
      // Each memo goes into the new table's own memo file.
      const std::string_view memo = memo_text(static_cast<int>(f));
      // A memo that cannot be written leaves its field blank: the source's
      // block number would point into the wrong memo file.
      const uint32_t at = memo.empty() ? 0 : target->memo->write(0, memo);
      const size_t width = static_cast<size_t>(fields[f].width);
      if (!put_memo_block(record + out.offset(static_cast<int>(f)), width, at)) {
        target->memo->errors().set(ErrorCode::kWriteFailed,
                                   "memo block " + std::to_string(at) + " does not fit field " + fields[f].name +
                                       " of " + file + " (" + std::to_string(width) + " characters)");
      }
    }
    if (target->memo->errors().failed()) break;
  }
  commit_new_table(target, where);
}

}  // namespace tesmur
