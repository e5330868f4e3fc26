#include "util/tuple/dump_vars.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "gtest/gtest.h"

namespace {

template <typename T>
std::string Render(const T& value) {
  std::ostringstream os;
  util::tuple::default_writer_t()(os, value);
  return os.str();
}

TEST(DumpVarsTest, NamesEachValue) {
  const std::set<std::string> e = {"b", "a"};
  std::ostringstream os;
  os << DUMP_VARS(e);
  EXPECT_EQ(os.str(), "e = [\"a\", \"b\"]");

  const int x = 3;
  const std::pair<int, std::string> p(1, "one");
  std::ostringstream two;
  two << DUMP_VARS(x, p, std::max(x, 4));
  EXPECT_EQ(two.str(), "x = 3, p = {1, \"one\"}, std::max(x, 4) = 4");
}

TEST(DumpVarsTest, RendersByType) {
  EXPECT_EQ(Render(std::string("a\nb\"")), "\"a\\nb\\\"\"");
  EXPECT_EQ(Render(absl::string_view()), "nullptr");
  EXPECT_EQ(Render(absl::string_view("")), "\"\"");
  EXPECT_EQ(Render(static_cast<const char*>(nullptr)), "nullptr");
  EXPECT_EQ(Render("lit"), "\"lit\"");
  EXPECT_EQ(Render(nullptr), "nullptr");
  EXPECT_EQ(Render(std::vector<int>{}), "[]");
  EXPECT_EQ(Render(std::map<std::string, std::vector<int>>{{"k", {1, 2}}}),
            "[{\"k\", [1, 2]}]");
  EXPECT_EQ(Render(std::make_tuple(1, 'c', 2.5)), "{1, c, 2.5}");
  EXPECT_EQ(Render(std::tuple<>()), "{}");
}

TEST(DumpVarsTest, NumbersAreDecimalWhateverTheStreamSays) {
  std::ostringstream os;
  os << std::hex << std::showbase;
  const int n = 255;
  os << DUMP_VARS(n) << " " << 255;
  EXPECT_EQ(os.str(), "n = 255 0xff");
}

// A range whose only element is itself.
struct SelfRange {
  const SelfRange* begin() const { return this; }
  const SelfRange* end() const { return this + 1; }
};

// A chain of nested ranges.
struct Chain {
  std::vector<Chain> next;
  std::vector<Chain>::const_iterator begin() const { return next.begin(); }
  std::vector<Chain>::const_iterator end() const { return next.end(); }
};

TEST(DumpVarsTest, GuardsAgainstRecursionAndDepth) {
  EXPECT_EQ(Render(SelfRange()), "[<recursive>]");

  Chain root;
  Chain* link = &root;
  for (int i = 0; i < 40; ++i) {
    link->next.emplace_back();
    link = &link->next.back();
  }
  EXPECT_EQ(Render(root), std::string(32, '[') + "<recursion-depth-limit>" +
                              std::string(32, ']'));

  // The stack is empty again afterwards.
  EXPECT_EQ(Render(std::vector<std::vector<int>>{{1}}), "[[1]]");
}

}  // namespace
