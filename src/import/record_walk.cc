#include "import/record_walk.h"

#include "platform/engine.h"
#include "platform/text.h"

namespace tesmur::import {

RecordWalk::RecordWalk(WorkArea& lines, WorkArea* core)
    : lines_(lines),
      core_(core),
      tag_field_(lines.field_index("fieldn")),
      value_field_(lines.field_index("data")) {}

bool RecordWalk::begin(StartTest start) {
  lines_.go_top();
  while (!lines_.eof()) {
    std::string_view t = tag();
    bool meets = start == StartTest::kTagIsPT ? t == kRecordTag
                                              : t.find("PT") != std::string_view::npos;
    if (meets) break;
    lines_.skip(1);
  }
  if (lines_.eof()) return false;
  if (core_ != nullptr) {
    core_->go_top();
    take_key();
  }
  lines_.skip(1);
  return true;
}

bool RecordWalk::at_end() const { return lines_.eof(); }

std::string_view RecordWalk::tag() const {
  return tag_field_ < 0 ? std::string_view() : lines_.get(tag_field_);
}

std::string_view RecordWalk::value() const {
  return value_field_ < 0 ? std::string_view() : lines_.get(value_field_);
}

void RecordWalk::next_row() {
  if (core_ != nullptr && at_record_tag()) {
    core_->skip(1);
    take_key();
  }
  lines_.skip(1);
}

std::string without_chunk_breaks(std::string_view value) {
  std::string kept;
  kept.reserve(value.size());
  size_t from = 0;
  for (size_t at; (at = value.find(kChunkBreakMarker, from)) != std::string_view::npos;
       from = at + kChunkBreakMarker.size()) {
    kept.append(value.substr(from, at - from));
  }
  kept.append(value.substr(from));
  return kept;
}

void RecordWalk::take_key() {
  key_ = std::string(text::trim_right(core_->get("nr")));
}

}  // namespace tesmur::import
