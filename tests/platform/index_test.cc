// Indexes: order, lookup, unique mode, maintenance and the index file.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>

#include "platform/engine.h"
#include "table_fixture.h"

namespace tesmur::test {
namespace {

const std::vector<FieldDef> kTerms = {{"nr", 'C', 4, 0}, {"mh", 'C', 6, 0}};

class IndexTest : public TableTest {
 protected:
  // mh.dbf: the terms in record order, with the record number as nr.
  void make_terms(const std::vector<std::string>& terms) {
    std::vector<Row> rows;
    for (size_t i = 0; i < terms.size(); ++i) rows.push_back({"r" + std::to_string(i + 1), terms[i]});
    make(area, "mh", kTerms, rows);
  }
};

TEST_F(IndexTest, ByteOrderWithEqualKeysInRecordOrder) {
  make_terms({"b", "a", "\xE9t", "b", "Z", "a", "ab"});
  area.index_on({{"mh"}}, "mh");
  EXPECT_EQ(recnos(area), (std::vector<int64_t>{5, 2, 6, 7, 1, 4, 3}));
  EXPECT_EQ(alert.count, 0);
}

TEST_F(IndexTest, KeyJoinsFieldsAndMayBeUpperCased) {
  make(area, "t", kTerms, {{"x", "b"}, {"X", "a"}, {"x", "a"}});
  area.index_on({{"nr", "mh"}, true}, "t");
  // Keys "X   A     ", "X   A     ", "X   B     ": case folded, then record order.
  EXPECT_EQ(recnos(area), (std::vector<int64_t>{2, 3, 1}));
  EXPECT_TRUE(area.seek("X   B"));
  EXPECT_EQ(area.recno(), 1);
}

TEST_F(IndexTest, LookupPrefixRule) {
  make_terms({"mice", "humans", "hum", "mouse", "human", "humans"});
  area.index_on({{"mh"}}, "mh");
  struct Case {
    std::string search;
    bool found;
    int64_t recno;
  };
  const Case cases[] = {
      {"humans", true, 2},            // the first of equal keys
      {"human", true, 5},             // a shorter search text: the first key that begins with it
      {"hu", true, 3},                // "hum   " sorts before "human "
      {"hum   ", true, 3},            // trailing blanks count
      {"humans  and more", true, 2},  // a longer search text is compared over the key width
      {"", true, 3},                  // an empty search text finds the first key
      {"m", true, 1},
      {"humus", false, 7},            // a miss stands past the last record
      {"zebra", false, 7},
      {"a", false, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.search + "\"");
    EXPECT_EQ(area.seek(c.search), c.found);
    EXPECT_EQ(area.found(), c.found);
    EXPECT_EQ(area.recno(), c.recno);
    EXPECT_EQ(area.eof(), !c.found);
  }
}

TEST_F(IndexTest, LookupUnderAFilterPassesOverHiddenKeys) {
  make_terms({"ab", "ab", "ac", "ad", "b"});
  area.index_on({{"mh"}}, "mh");
  // Records 1, 3 and 4 hidden.
  area.set_filter([](const WorkArea& a) { return a.recno() == 2 || a.recno() == 5; });
  struct Case {
    std::string search;
    bool found;
    int64_t recno;
  };
  const Case cases[] = {
      {"ab", true, 2},   // record 1 hidden: its equal key in record 2
      {"a", true, 2},
      {"ac", false, 5},  // a miss stands on the next visible record in the order
      {"ad", false, 5},
      {"b", true, 5},
      {"c", false, 6},   // nothing after it: the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.search + "\"");
    EXPECT_EQ(area.seek(c.search), c.found);
    EXPECT_EQ(area.recno(), c.recno);
  }
}

TEST_F(IndexTest, UniqueIndexKeepsLowestRecord) {
  make_terms({"b", "a", "b", "a", "c", "a"});
  area.go_to(2);
  area.delete_record();  // marked records count too
  db.set_unique(true);
  area.index_on({{"mh"}}, "uniq");
  db.set_unique(false);
  EXPECT_EQ(recnos(area), (std::vector<int64_t>{2, 1, 5}));
  // Backwards over the same records.
  area.go_to(5);
  area.skip(-1);
  EXPECT_EQ(area.recno(), 1);
  area.skip(-1);
  EXPECT_EQ(area.recno(), 2);
  EXPECT_TRUE(area.seek("b"));
  EXPECT_EQ(area.recno(), 1);
  // A copy through the order yields one record per key.
  area.copy_to("one");
  WorkArea& out = db.select(2);
  out.open("one");
  EXPECT_EQ(column(out, "nr"), (std::vector<std::string>{"r2", "r1", "r5"}));
  out.go_top();
  EXPECT_TRUE(out.deleted());
  // The unique mode stays with the index file.
  area.clear_orders();
  area.set_index("uniq");
  EXPECT_EQ(recnos(area), (std::vector<int64_t>{2, 1, 5}));
}

TEST_F(IndexTest, UniqueLookupUnderAFilterSeesOnlyTheFirstOfEachKey) {
  make_terms({"a", "a", "b"});
  db.set_unique(true);
  area.index_on({{"mh"}}, "uniq");
  area.set_filter([](const WorkArea& a) { return a.recno() != 1; });
  // Key "a" is represented by record 1 alone, which the filter hides.
  EXPECT_FALSE(area.seek("a"));
  EXPECT_EQ(area.recno(), 3);
  EXPECT_EQ(recnos(area), (std::vector<int64_t>{3}));
}

TEST_F(IndexTest, MaintainedIndexFollowsAppendsAndKeyChanges) {
  make_terms({"d", "b"});
  area.index_on({{"mh"}}, "mh");
  area.append_blank();  // a blank key sorts first
  EXPECT_EQ(recnos(area), (std::vector<int64_t>{3, 2, 1}));
  area.go_to(3);
  area.put("mh", "c");
  EXPECT_EQ(recnos(area), (std::vector<int64_t>{2, 3, 1}));
  EXPECT_TRUE(area.seek("c"));
  EXPECT_EQ(area.recno(), 3);
  // The changed record moves; a skip goes on from its new place.
  area.go_to(2);  // "b", first in order
  area.put("mh", "e");
  area.skip();
  EXPECT_TRUE(area.eof());
  area.go_top();
  EXPECT_EQ(area.recno(), 3);
  // A field outside the key leaves the order alone.
  area.put("nr", "zz");
  EXPECT_EQ(recnos(area), (std::vector<int64_t>{3, 1, 2}));
  // The changes reach the file on close.
  area.close();
  area.open("mh");
  area.set_index("mh");
  EXPECT_EQ(recnos(area), (std::vector<int64_t>{3, 1, 2}));
  EXPECT_EQ(alert.count, 0);
}

TEST_F(IndexTest, RunsOfEqualKeysLieTogether) {
  make_terms({"b", "a", "b", "a", "a"});
  area.index_on({{"mh"}}, "mh");
  std::vector<std::pair<std::string, int>> runs;
  const int f = area.field_index("mh");
  while (!area.eof()) {
    const std::string term(area.get(f));
    int n = 0;
    while (!area.eof() && area.get(f) == term) {
      area.skip();
      ++n;
    }
    runs.push_back({std::string(text::trim_right(term)), n});
  }
  EXPECT_EQ(runs, (std::vector<std::pair<std::string, int>>{{"a", 3}, {"b", 2}}));
}

TEST_F(IndexTest, PackRebuildsTheActiveIndex) {
  make_terms({"c", "a", "b", "a"});
  area.index_on({{"mh"}}, "mh");
  area.go_to(2);
  area.delete_record();
  area.pack();
  EXPECT_EQ(column(area, "nr"), (std::vector<std::string>{"r4", "r3", "r1"}));
  EXPECT_EQ(recnos(area), (std::vector<int64_t>{3, 2, 1}));
  area.close();
  area.open("mh");
  area.set_index("mh");
  EXPECT_EQ(recnos(area), (std::vector<int64_t>{3, 2, 1}));
}

TEST_F(IndexTest, ClearOrdersReturnsToRecordOrder) {
  make_terms({"c", "a", "b"});
  area.index_on({{"mh"}}, "mh");
  area.go_to(2);
  area.clear_orders();
  EXPECT_EQ(area.recno(), 2);
  EXPECT_EQ(recnos(area), (std::vector<int64_t>{1, 2, 3}));
}

TEST_F(IndexTest, IndexFileProblemsAreReported) {
  make_terms({"a"});
  area.set_index("none");
  EXPECT_EQ(alert.last.code, ErrorCode::kCannotOpen);
  write_bytes("junk.idx", "not an index");
  area.set_index("junk");
  EXPECT_EQ(alert.last.code, ErrorCode::kCorruptTable);
  area.index_on({{"nr"}}, "nr");
  WorkArea& other = db.select(2);
  other.create("other", {{"x", 'C', 4, 0}});
  other.set_index("nr");  // a field the table lacks
  EXPECT_EQ(alert.last.code, ErrorCode::kCannotOpen);
  area.index_on({{"nope"}}, "x");
  EXPECT_EQ(alert.last.code, ErrorCode::kFieldNotFound);
  area.clear_orders();
  area.seek("a");  // no order to look in
  EXPECT_EQ(alert.count, 5);
  EXPECT_TRUE(area.eof());
}

TEST_F(IndexTest, ManyInsertsAndChangesKeepTheOrder) {
  // Random keys through appends and key changes, checked against a sorted
  // reference (enough entries to split many chunks).
  area.create("r", {{"k", 'C', 6, 0}});
  area.index_on({{"k"}}, "r");
  std::mt19937 random(7);
  auto key = [&random] {
    std::string k(6, ' ');
    for (char& c : k) c = static_cast<char>('a' + random() % 4);
    return k;
  };
  std::vector<std::string> keys;
  for (int i = 0; i < 5000; ++i) {
    keys.push_back(key());
    area.append_blank();
    area.put(0, keys.back());
  }
  for (int i = 0; i < 3000; ++i) {
    const int64_t r = 1 + static_cast<int64_t>(random() % keys.size());
    keys[static_cast<size_t>(r - 1)] = key();
    area.go_to(r);
    area.put(0, keys[static_cast<size_t>(r - 1)]);
  }
  std::set<std::pair<std::string, int64_t>> expected;
  for (size_t i = 0; i < keys.size(); ++i) expected.insert({keys[i], static_cast<int64_t>(i + 1)});
  std::vector<int64_t> order;
  for (const auto& entry : expected) order.push_back(entry.second);
  EXPECT_EQ(recnos(area), order);
  // Lookups land on the first record of each key.
  for (const auto& entry : expected) {
    ASSERT_TRUE(area.seek(entry.first));
    ASSERT_EQ(area.recno(), expected.lower_bound({entry.first, 0})->second);
  }
  // A fresh build over the same records agrees.
  area.index_on({{"k"}}, "r2");
  EXPECT_EQ(recnos(area), order);
}

}  // namespace
}  // namespace tesmur::test

namespace tesmur::test {
namespace {

TEST_F(IndexTest, WrittenFromAKnownOrderAsIfBuilt) {
  make_terms({"b", "a", "c", "a"});
  area.index_on({{"mh"}}, "built");
  const std::string built = bytes_of("built.idx");
  // The key order given: the file is the same, and the area keeps its order.
  area.clear_orders();
  area.write_index_in_order({{"mh"}}, "given", {2, 4, 1, 3});
  EXPECT_EQ(bytes_of("given.idx"), built);
  EXPECT_EQ(recnos(area), (std::vector<int64_t>{1, 2, 3, 4}));
  // Keys from the caller's copy of the values give the same file.
  const std::vector<std::string> terms = {"b     ", "a     ", "c     ", "a     "};
  std::filesystem::remove("given.idx");
  area.write_index_in_order({{"mh"}}, "given", {2, 4, 1, 3},
                            [&](uint32_t recno, char* key) { terms[recno - 1].copy(key, 6); });
  EXPECT_EQ(bytes_of("given.idx"), built);
  // An order that is not the key order (equal keys out of record order, a
  // record missing or twice) falls back to a build.
  const std::vector<std::vector<uint32_t>> wrong = {{4, 2, 1, 3}, {2, 4, 1}, {2, 4, 1, 1}, {2, 4, 1, 9}};
  for (const auto& order : wrong) {
    std::filesystem::remove("given.idx");
    area.write_index_in_order({{"mh"}}, "given", order);
    EXPECT_EQ(bytes_of("given.idx"), built);
  }
  area.set_index("given");
  EXPECT_EQ(recnos(area), (std::vector<int64_t>{2, 4, 1, 3}));
  EXPECT_EQ(alert.count, 0);
}

}  // namespace
}  // namespace tesmur::test
