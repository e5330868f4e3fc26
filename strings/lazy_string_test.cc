#include "strings/lazy_string.h"

#include <string>

#include "gtest/gtest.h"
#include "strings/ostringstream.h"

namespace VANTRx_strings {
namespace {

TEST(LazyStringTest, CopiesAreDeepAndKeepUnsetState) {
  LazyString unset;
  LazyString copy_of_unset(unset);
  EXPECT_FALSE(copy_of_unset.is_set());

  LazyString x;
  x.set("x");
  LazyString copy(x);
  x.set("changed");
  EXPECT_EQ(copy.get(), "x");

  const LazyString& same = copy;
  copy = same;  // self-assignment keeps the value
  EXPECT_EQ(copy.get(), "x");
  copy = unset;
  EXPECT_FALSE(copy.is_set());
  EXPECT_EQ(&copy.get(), &LazyString::EmptyString());
}

TEST(LazyStringTest, Equals) {
  LazyString unset, empty, a, upper_a;
  empty.set("");
  a.set("a");
  upper_a.set("A");
  EXPECT_TRUE(empty.is_set());
  EXPECT_TRUE(unset.Equals(empty));
  EXPECT_TRUE(empty.Equals(unset));
  EXPECT_TRUE(unset.Equals(LazyString()));
  EXPECT_FALSE(a.Equals(upper_a));
  EXPECT_FALSE(a.Equals(unset));
}

TEST(OStringStreamTest, AppendsStraightIntoTarget) {
  std::string target = "x";
  OStringStream stream(&target);
  stream << 42;
  EXPECT_EQ(target, "x42");
  stream << "ab" << 'c';
  stream.put('d');
  EXPECT_EQ(target, "x42abcd");
}

}  // namespace
}  // namespace VANTRx_strings
