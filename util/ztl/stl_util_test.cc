#include "util/ztl/stl_util.h"

#include <map>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

// Counts live instances so that deletions can be observed.
struct Counted {
  static int live;
  Counted() { ++live; }
  ~Counted() { --live; }
};
int Counted::live = 0;

TEST(StlUtilTest, DeleteContainerPointersSkipsNull) {
  std::vector<Counted*> v = {new Counted, nullptr, new Counted};
  EXPECT_EQ(Counted::live, 2);
  ztl::STLDeleteContainerPointers(v.begin(), v.end());
  EXPECT_EQ(Counted::live, 0);
  EXPECT_EQ(v.size(), 3u);  // the caller clears
}

TEST(StlUtilTest, DeleteValuesEmptiesTheMap) {
  std::map<std::string, Counted*> m = {{"a", new Counted}, {"b", new Counted}};
  ztl::STLDeleteValues(&m);
  EXPECT_EQ(Counted::live, 0);
  EXPECT_TRUE(m.empty());
  ztl::STLDeleteValues(static_cast<std::map<std::string, Counted*>*>(nullptr));
}

}  // namespace
