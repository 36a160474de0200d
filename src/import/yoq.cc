#include "import/yoq.h"

#include <string>

#include "import/generate.h"
#include "import/passes.h"
#include "platform/files.h"
#include "platform/runtime.h"

namespace tesmur::import {
namespace {

constexpr const char* kNotice = "Processing. Please wait.";

void explain(Runtime& rt) {
  static const char* const kLines[] = {
      "",
      "The data are from YOQ's Web-of-Science in the format \"Plain text\".",
      "The program assumes a file with input and with the name \"data.txt\".",
      "",
      "Note that the default name for the saved file is \"savedrecs.txt\". ",
      "This is too long a filename for this program to handle. ",
      "Rename it into \"data.txt\", please.",
      "",
      "The output is the organization of this information in files which allow for ",
      "relational database management (e.g., MS Access) or separate analysis as ",
      "spreadsheets. These files are in the dBASE-format.",
      "",
      "The program uses a lot of diskspace which is given free thereafter.",
      "Without sufficient diskspace an error is generated and the routine stops.",
      "",
  };
  for (const char* line : kLines) rt.out.print(line);
}

// Asks until data.txt turns up; false when the user declines the retry, or
// when the input has ended and no one is left to answer (asking again would
// never end).
bool find_export(Runtime& rt) {
  if (files::exists("data.txt")) return true;
  char answer = ' ';
  rt.console.clear();
  for (;;) {
    rt.console.say(10, 10, " There is no file data.txt");
    answer = rt.console.question(11, 10, " Retry? (Y/N) ", answer);
    if (answer == 'n' || answer == 'N') return false;
    if (files::exists("data.txt")) return true;
    if (rt.console.input_ended()) return false;
  }
}

}  // namespace

void yoq(Runtime& rt) {
  rt.clear_all();
  rt.console.clear();
  explain(rt);
  rt.console.wait("Any key >");
  if (!find_export(rt)) {
    rt.clear_all();
    return;
  }
  import_export(rt);
}

void import_export(Runtime& rt) {
  rt.console.clear();
  rt.console.say(12, 1, kNotice);
  rt.out.set_echo(false);

  normalise_export(rt);
  generate(rt);
  rt.console.say(13, 1, kNotice);
  load_line_table(rt);
  core_field_pass(rt);
  rt.console.clear();
  rt.console.say(14, 1, kNotice);
  text_author_pass(rt);
  rt.console.clear();  // blank from the address pass to the end of the import
  address_pass(rt);
  rt.console.clear();
  cited_reference_pass(rt);
  keyword_split_pass(rt);
  own_reference_string(rt);
  // The normalised copy and the line table stay in the folder: users read
  // them to see how each line of the export was taken.
  export_abstracts(rt);
  rt.clear_all();
  category_step(rt);
}

}  // namespace tesmur::import
