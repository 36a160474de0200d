// Table chores that several import steps share.
#pragma once

#include "platform/engine.h"

namespace tesmur::import {

// Every row deleted and the table packed: the structure stays, empty.
inline void empty_table(WorkArea& table) {
  table.replace_all([](WorkArea& row) { row.delete_record(); });
  table.pack();
}

// The table opened in the area and emptied.
inline void open_empty(WorkArea& area, const char* name) {
  area.open(name);
  empty_table(area);
}

}  // namespace tesmur::import
