// A working folder for testing the import's later steps alone: the import's
// empty tables, with core.dbf and au.dbf rows given field by field, and a
// run-time in which the step runs as the import runs it (console echo off).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/runtime.h"

namespace tesmur::test {

using Row = std::map<std::string, std::string>;  // field name (lower case) to text

// Creates the import's empty tables, then appends one core.dbf row per entry
// keyed n1, n2, ... (an entry's own "nr" wins) and the au.dbf rows.
void write_import_tables(const std::vector<Row>& records, const std::vector<Row>& authors = {});

// Appends rows to an existing table, storing each value by the field put.
void append_rows(const std::string& table, const std::vector<Row>& rows);

// An author row of au.dbf.
Row author(const std::string& key, const std::string& name, int position);

// Alerts are counted and ignored, or, with `answer_alerts`, shown on the
// console and answered from `keys` as a user would.
struct StepRun {
  explicit StepRun(std::string keys = "", bool answer_alerts = false);
  StringKeys keys;
  Console console;
  CountingAlert counting;
  ConsoleAlert answering;
  Runtime rt;
};

}  // namespace tesmur::test
