// mtrx.txt, the 0/1 matrix of the articles of ti.dbf by the terms that occur
// in more than one row of mh.dbf, and mtrx.sps, the SPSS syntax that reads
// it; mh1a.dbf keeps each term's column number.
#pragma once

namespace tesmur {
struct Runtime;
}

namespace tesmur::network {

// Clears the screen and switches the console echo off for the rest of the
// run. Begins with no table open and no text file attached.
void write_occurrence_matrix(Runtime& rt);

}  // namespace tesmur::network
