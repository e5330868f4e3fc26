#include "util/ztl/map_util.h"

#include <map>
#include <set>
#include <string>
#include <unordered_map>

#include "absl/container/flat_hash_map.h"
#include "gtest/gtest.h"

namespace {

enum class Mode { kText = 1, kHtml = 2 };

TEST(MapUtilTest, FindOrDieAndFindWithDefault) {
  std::map<std::string, int> m = {{"a", 1}};
  EXPECT_EQ(ztl::FindOrDie(m, "a"), 1);
  ztl::FindOrDie(m, "a") = 5;
  EXPECT_EQ(m["a"], 5);
  const std::map<std::string, int>& cm = m;
  EXPECT_EQ(ztl::FindOrDie(cm, "a"), 5);
  EXPECT_DEATH(ztl::FindOrDie(cm, "zz"), "it != m.end\\(\\).*Map key not found: zz");

  const std::map<Mode, std::string> modes = {{Mode::kHtml, "html"}};
  EXPECT_DEATH(ztl::FindOrDie(modes, Mode::kText), "Map key not found: 1");

  absl::flat_hash_map<int, std::string> h = {{1, "one"}};
  EXPECT_EQ(ztl::FindWithDefault(h, 1), "one");
  EXPECT_EQ(ztl::FindWithDefault(h, 2), "");
}

TEST(MapUtilTest, Insertions) {
  std::unordered_map<std::string, int> m;
  EXPECT_TRUE(ztl::InsertIfNotPresent(&m, "a", 1));
  EXPECT_FALSE(ztl::InsertIfNotPresent(&m, "a", 2));
  EXPECT_EQ(m["a"], 1);
  EXPECT_FALSE(ztl::InsertIfNotPresent(&m, {"a", 3}));
  EXPECT_TRUE(ztl::InsertIfNotPresent(&m, {"b", 3}));

  ztl::InsertOrDie(&m, "c", 4);
  EXPECT_EQ(m["c"], 4);
  EXPECT_DEATH(ztl::InsertOrDie(&m, "c", 5),
               "InsertIfNotPresent\\(m, key, data\\).*duplicate key: c");
  std::map<std::string, int> ordered;
  ztl::InsertOrDie(&ordered, {"k", 7});
  EXPECT_DEATH(ztl::InsertOrDie(&ordered, {"k", 8}),
               "InsertIfNotPresent\\(m, value\\).*duplicate value: \\(k, 8\\)");
  std::set<int> s;
  ztl::InsertOrDie(&s, 3);
  EXPECT_DEATH(ztl::InsertOrDie(&s, 3), "duplicate value: 3");

  int& fresh = ztl::InsertKeyOrDie(&ordered, "new");
  EXPECT_EQ(fresh, 0);
  fresh = 9;
  EXPECT_EQ(ordered["new"], 9);
  EXPECT_DEATH(ztl::InsertKeyOrDie(&ordered, "new"), "duplicate key: new");
}

TEST(MapUtilTest, LookupOrInsertNew) {
  std::map<std::string, std::string*> m;
  std::string* created = ztl::LookupOrInsertNew(&m, "a");
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(*created, "");
  *created = "kept";
  EXPECT_EQ(ztl::LookupOrInsertNew(&m, "a"), created);
  EXPECT_EQ(m.size(), 1u);
  delete created;
}

}  // namespace
