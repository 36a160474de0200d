// The import of the Web of Science plain-text export data.txt into the
// relational tables of the working folder.
#pragma once

namespace tesmur {
struct Runtime;
}

namespace tesmur::import {

// Explains itself, waits for a key and, while data.txt is missing, asks
// whether to retry. Once data.txt is found the console echo goes off and
// stays off. Ends with the clear-everything step.
void yoq(Runtime& rt);

// The import itself, once data.txt is there: every step after the dialogue,
// from the "Processing" notice to the category vector.
void import_export(Runtime& rt);

}  // namespace tesmur::import
