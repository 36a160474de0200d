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
//
// Nothing writes the line table while a pass walks it, so the walk reads its
// records in large blocks straight from the file rather than row by row
// through the engine; the area stands where the walk is when it ends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
  ~RecordWalk();
  RecordWalk(const RecordWalk&) = delete;
  RecordWalk& operator=(const RecordWalk&) = delete;

  // Goes to the first row from the top that meets `start` and moves one row
  // past it; core.dbf (if any) goes to its first row, whose `nr` becomes the
  // key. False when no row meets the test: the line table is then at its end.
  bool begin(StartTest start);

  bool at_end() const { return block_reads_ ? recno_ > count_ : engine_at_end(); }
  // The current row's field tag, 3 characters.
  std::string_view tag() const { return block_reads_ ? row_field(tag_) : engine_field(tag_field_); }
  // The current row's value, 210 characters.
  std::string_view value() const { return block_reads_ ? row_field(value_) : engine_field(value_field_); }
  bool at_record_tag() const { return tag() == kRecordTag; }
  bool at_continuation() const { return tag() == kContinuationTag; }

  // Moves one row forward. At a "PT " row core.dbf moves too (see above).
  void next_row();

  // The current record key (passes 2 to 4); empty without core.dbf.
  const std::string& key() const { return key_; }

 private:
  struct Field {
    int offset = 0;
    int width = 0;
  };
  void take_key();
  void step();  // one row down, from the block or through the engine
  bool engine_at_end() const;
  std::string_view engine_field(int field) const;
  std::string_view row_field(const Field& f) const {
    if (recno_ > count_) return {};
    return std::string_view(row_ + f.offset, static_cast<size_t>(f.width));
  }
  // Block reads: starts them when the area allows, or loads the block that
  // holds recno_; on a read failure the walk goes on through the engine.
  void start_block_reads();
  void load_row();

  WorkArea& lines_;
  WorkArea* core_;
  int tag_field_;
  int value_field_;
  int key_field_;  // `nr` of core.dbf
  std::string key_;

  bool block_reads_ = false;
  std::string table_;  // the table the blocks come from
  int64_t recno_ = 0;  // the current row while reading blocks
  int64_t count_ = 0;
  int record_length_ = 0;
  Field tag_, value_;
  std::vector<char> block_;
  int64_t block_first_ = 0;  // the row of the block's first record
  int64_t block_rows_ = 0;
  const char* row_ = nullptr;
};

}  // namespace tesmur::import
