// Whole records as stored: read, appended one at a time or many at once.

#include <gtest/gtest.h>

#include "platform/engine.h"
#include "table_fixture.h"

namespace tesmur::test {
namespace {

const std::vector<FieldDef> kPairs = {{"CR", 'C', 3, 0}, {"N", 'N', 4, 0}};

class RecordBytesTest : public TableTest {};

TEST_F(RecordBytesTest, CopiedAndAppendedWhole) {
  make(area, "a", kPairs, {{"x", "1"}, {"y", "22"}});
  area.go_to(2);
  EXPECT_EQ(area.record_bytes(), " y    22");
  area.delete_record();
  const std::string marked(area.record_bytes());
  area.append_record_bytes(marked);  // the deletion mark comes along
  EXPECT_EQ(area.reccount(), 3);
  EXPECT_TRUE(area.deleted());
  // Many at once, then a part record that is left out.
  area.append_records_bytes(" abc   1 def   2 gh");
  EXPECT_EQ(area.reccount(), 5);
  EXPECT_EQ(area.recno(), 5);
  EXPECT_EQ(column(area, "cr"), (std::vector<std::string>{"x", "y", "y", "abc", "def"}));
  area.go_top();
  EXPECT_EQ(area.record_bytes(), " x     1");
  area.go_to(6);
  EXPECT_EQ(area.record_bytes(), "");
  EXPECT_EQ(alert.count, 0);
}

TEST_F(RecordBytesTest, AnActiveIndexFollowsTheAppendedKeys) {
  make(area, "a", kPairs, {{"m", "1"}});
  area.index_on({{"cr"}}, "a");
  area.append_records_bytes(" z     2 b     3");
  EXPECT_EQ(column(area, "cr"), (std::vector<std::string>{"b", "m", "z"}));
  EXPECT_TRUE(area.seek("b"));
  EXPECT_EQ(area.recno(), 3);
}

}  // namespace
}  // namespace tesmur::test
