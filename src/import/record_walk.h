// The record walk: the reading order that passes 1 to 4 of the import share
// over the line table data.dbf (one row per line of data2.txt, `fieldn` the
// three-character field tag, `data` the value).
//
// A record runs from a row tagged "PT " up to the next such row or the end of
// the table. A row tagged with three blanks continues the field of the nearest
// row above it with another tag. The walk starts one row past the first row
// that meets the pass's start test; rows above it are never visited. Passes 2
// to 4 keep core.dbf in step: at every "PT " row it moves one row forward and
// its `nr` becomes the current record key.
#pragma once

#include <string>
#include <string_view>

namespace tesmur {
class WorkArea;
}

namespace tesmur::import {

inline constexpr std::string_view kRecordTag = "PT ";
inline constexpr std::string_view kContinuationTag = "   ";
// Ends a line that the pre-pass cut at a chunk edge; the line's text goes on
// in the continuation row below.
inline constexpr std::string_view kChunkBreakMarker = "|||";

// The value with every chunk-break marker removed, from the left.
std::string without_chunk_breaks(std::string_view value);

enum class StartTest {
  kTagContainsPT,  // passes 1 and 2: "PT" anywhere in the three characters
  kTagIsPT,        // passes 3 and 4: the tag "PT " itself
};

class RecordWalk {
 public:
  // `lines` holds data.dbf in record order; `core`, when given, holds
  // core.dbf and supplies the record keys.
  RecordWalk(WorkArea& lines, WorkArea* core = nullptr);

  // Goes to the first row from the top that meets `start` and moves one row
  // past it; core.dbf (if any) goes to its first row, whose `nr` becomes the
  // key. False when no row meets the test: the line table is then at its end.
  bool begin(StartTest start);

  bool at_end() const;
  std::string_view tag() const;    // the current row's field tag, 3 characters
  std::string_view value() const;  // the current row's value, 210 characters
  bool at_record_tag() const { return tag() == kRecordTag; }
  bool at_continuation() const { return tag() == kContinuationTag; }

  // Moves one row forward. At a "PT " row core.dbf moves too (see above).
  void next_row();

  // The current record key (passes 2 to 4); empty without core.dbf.
  const std::string& key() const { return key_; }

 private:
  void take_key();

  WorkArea& lines_;
  WorkArea* core_;
  int tag_field_;
  int value_field_;
  std::string key_;
};

}  // namespace tesmur::import
