// Runs the import's first steps in the current folder, in the order the
// import runs them, without its dialogue: the pre-pass (data.txt to
// data2.txt), the table creation, the line table and, when asked, the core
// field pass. Alerts are counted and ignored.
#pragma once

#include "platform/alert.h"

namespace tesmur::test {

enum class UpTo { kPrePass, kLineTable, kCoreFields };

struct StepsResult {
  int alerts = 0;
  AlertInfo last;  // the last alert, when there was one
};

StepsResult run_first_steps(UpTo last);

}  // namespace tesmur::test
