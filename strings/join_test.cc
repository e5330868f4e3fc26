#include "strings/join.h"

#include <set>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace VANTRx_strings {
namespace {

TEST(JoinStringsTest, ReplacesTheOutput) {
  std::string out = "old";
  JoinStrings(std::vector<std::string>{"a", "b", "c"}, ", ", &out);
  EXPECT_EQ(out, "a, b, c");
  JoinStrings(std::set<absl::string_view>{"y", "x"}, "", &out);
  EXPECT_EQ(out, "xy");
  JoinStrings(std::vector<std::string>{}, "-", &out);
  EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace VANTRx_strings
