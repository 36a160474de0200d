#include "import/record_walk.h"

#include "platform/engine.h"
#include "platform/text.h"

namespace tesmur::import {
namespace {

// Rows read at once: a few megabytes, whatever the table's size.
constexpr size_t kBlockBytes = 4 << 20;

}  // namespace

RecordWalk::RecordWalk(WorkArea& lines, WorkArea* core)
    : lines_(lines),
      core_(core),
      tag_field_(lines.field_index("fieldn")),
      value_field_(lines.field_index("data")),
      key_field_(core == nullptr ? -1 : core->field_index("nr")) {}

RecordWalk::~RecordWalk() {
  // A walk left midway leaves the area on its row, unless the pass has
  // closed the table since.
  if (block_reads_ && recno_ <= count_ && lines_.table_name() == table_) lines_.go_to(recno_);
}

void RecordWalk::start_block_reads() {
  block_reads_ = false;
  if (!lines_.in_record_order() || tag_field_ < 0 || value_field_ < 0) return;
  const auto& fields = lines_.fields();
  const FieldDef& tag = fields[static_cast<size_t>(tag_field_)];
  const FieldDef& value = fields[static_cast<size_t>(value_field_)];
  if (tag.type == 'M' || value.type == 'M') return;
  tag_ = {lines_.field_offset(tag_field_), tag.width};
  value_ = {lines_.field_offset(value_field_), value.width};
  record_length_ = lines_.record_length();
  table_ = lines_.table_name();
  count_ = lines_.reccount();
  if (record_length_ <= 0 || static_cast<size_t>(record_length_) > kBlockBytes) return;
  block_.resize(kBlockBytes);
  block_first_ = 0;
  block_rows_ = 0;
  recno_ = 1;
  block_reads_ = true;
  load_row();
}

void RecordWalk::load_row() {
  if (recno_ > count_) {
    row_ = nullptr;
    lines_.go_to(recno_);  // at the end, as the engine's own walk leaves it
    return;
  }
  if (recno_ < block_first_ || recno_ >= block_first_ + block_rows_) {
    block_first_ = recno_;
    block_rows_ = lines_.read_ahead(recno_, block_.data(), block_.size());
    if (block_rows_ == 0) {
      // The engine reads the row again and reports what went wrong.
      block_reads_ = false;
      lines_.go_to(recno_);
      return;
    }
  }
  row_ = block_.data() + (recno_ - block_first_) * record_length_;
}

bool RecordWalk::begin(StartTest start) {
  lines_.go_top();
  start_block_reads();
  while (!at_end()) {
    std::string_view t = tag();
    bool meets = start == StartTest::kTagIsPT ? t == kRecordTag
                                              : t.find("PT") != std::string_view::npos;
    if (meets) break;
    step();
  }
  if (at_end()) return false;
  if (core_ != nullptr) {
    core_->go_top();
    take_key();
  }
  step();
  return true;
}

void RecordWalk::step() {
  if (block_reads_) {
    ++recno_;
    load_row();
  } else {
    lines_.skip(1);
  }
}

bool RecordWalk::engine_at_end() const { return lines_.eof(); }

std::string_view RecordWalk::engine_field(int field) const {
  return field < 0 ? std::string_view() : lines_.get(field);
}

void RecordWalk::next_row() {
  if (core_ != nullptr && at_record_tag()) {
    core_->skip(1);
    take_key();
  }
  step();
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
  // Without the field, the read by name raises its alert each time.
  if (key_field_ < 0) {
    key_ = std::string(text::trim_right(core_->get("nr")));
    return;
  }
  key_.assign(text::trim_right(core_->get(key_field_)));
}

}  // namespace tesmur::import
