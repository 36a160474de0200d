// What one run works with: the console, the alert, line output and the table
// engine. Steps receive it and keep their working values as locals.
#pragma once

#include "platform/alert.h"
#include "platform/console.h"
#include "platform/engine.h"
#include "platform/line_output.h"

namespace tesmur {

struct Runtime {
  Runtime(Console& c, Alert& a) : console(c), alert(a), out(c, a), db(a) {}

  // The clear-everything step: closes every table with its indexes and
  // detaches the text file. The screen and the console echo stay as they are.
  void clear_all() {
    db.close_all();
    db.select(1);
    out.detach_text();
  }

  Console& console;
  Alert& alert;
  LineOutput out;
  Engine db;
};

}  // namespace tesmur
