#include "util/ztl/stl_util.h"

#include <map>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

// Counts live instances so that deletions can be observed.
struct LiveCounted {
  static int live;
  LiveCounted() { ++live; }
  ~LiveCounted() { --live; }
};
int LiveCounted::live = 0;

TEST(StlUtilTest, DeleteContainerPointersSkipsNull) {
  std::vector<LiveCounted*> v = {new LiveCounted, nullptr, new LiveCounted};
  EXPECT_EQ(LiveCounted::live, 2);
  ztl::STLDeleteContainerPointers(v.begin(), v.end());
  EXPECT_EQ(LiveCounted::live, 0);
  EXPECT_EQ(v.size(), 3u);  // the caller clears
}

TEST(StlUtilTest, DeleteValuesEmptiesTheMap) {
  std::map<std::string, LiveCounted*> m = {{"a", new LiveCounted}, {"b", new LiveCounted}};
  ztl::STLDeleteValues(&m);
  EXPECT_EQ(LiveCounted::live, 0);
  EXPECT_TRUE(m.empty());
  ztl::STLDeleteValues(static_cast<std::map<std::string, LiveCounted*>*>(nullptr));
}

}  // namespace
