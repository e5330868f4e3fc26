#include "util/regexp/re2/glob.h"

#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "re2/re2.h"
#include "util/task/status_matchers.h"

namespace util {
namespace {

using ::util::testing::IsOkAndHolds;
using ::util::testing::StatusIs;

constexpr GlobOptions kNone{false, false, false};
constexpr GlobOptions kAll{true, true, true};
constexpr GlobOptions kDotOnly{true, false, true};

TEST(GlobToRegexpTest, Translations) {
  struct Case {
    const char* glob;
    GlobOptions options;
    const char* regexp;
  };
  const Case cases[] = {
      {"*.txt", kNone, R"(^(?:[^/._][._]*)*\.txt$)"},
      {"*.txt", kAll, R"(^[^/]*\.txt$)"},
      {"a/**/b", kAll, R"(^a/(?:.*/|)b$)"},
      {"", kNone, "^$"},
      {"[a-c]", kNone, "^[a-c]$"},
      {"[!a]", kNone, "^[^/a]$"},
      {"[", kNone, R"(^\[$)"},
      {"[ -9]", kNone, "^[ -.0-9]$"},
      {"[[:x]", kNone, R"(^[\[:x]$)"},
      {"a?", kNone, "^a[^/]$"},
      {"?", kDotOnly, "^[^/_]$"},
      {"x*?", kNone, "^x[^/]+$"},
      {"**", kNone, R"(^(?:[^/._][._]*)*$)"},
      {"**/x", kDotOnly, R"(^(?:(?:/|[^/_]_*)*/|)x$)"},
      {"a\\", kNone, R"(^a\\$)"},
      {"\\a\\*", kNone, R"(^a\*$)"},
      {"(a|b)+$", kNone, R"(^\(a\|b\)\+\$$)"},
      // Members RE2 would read as syntax are escaped; a class of only "/"
      // matches nothing.
      {R"([\d])", kNone, R"(^[\\d]$)"},
      {"[/^]", kNone, R"(^[\^]$)"},
      {"[]x]", kNone, R"(^[\]x]$)"},
      {"[/]", kNone, R"(^[^\x00-\x{10FFFF}]$)"},
      {"\\\xC3\xA9", kNone, "^\xC3\xA9$"},
      {"[\xC3\xA9-\xC3\xBC]", kNone, "^[\xC3\xA9-\xC3\xBC]$"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.glob);
    EXPECT_THAT(GlobToRegexp(c.glob, c.options), IsOkAndHolds(c.regexp));
  }
}

TEST(GlobToRegexpTest, GlobsWithoutAnExpressionAreRefused) {
  for (const char* glob : {"[z-a]", "a\xFF", "[\xFF]", "\\\xE9", "[.-!]"}) {
    SCOPED_TRACE(glob);
    EXPECT_THAT(GlobToRegexp(glob, kNone),
                StatusIs(absl::StatusCode::kInvalidArgument,
                         ::testing::HasSubstr("has no regular expression")));
  }
}

TEST(GlobToRegexpTest, ExpressionsMatchTheExpectedPaths) {
  struct Case {
    const char* glob;
    GlobOptions options;
    std::vector<const char*> match;
    std::vector<const char*> no_match;
  };
  const std::vector<Case> cases = {
      {"*.txt", kNone, {"a.txt", "a.b.txt"}, {".a.txt", "_a.txt", "d/a.txt"}},
      {"*.txt", kAll, {".a.txt", "_a.txt"}, {"d/a.txt"}},
      {"a/**/b", kAll, {"a/b", "a/x/b", "a/x/y/b"}, {"a/xb", "ab"}},
      {"a/**/b", kNone, {"a/x/b"}, {"a/b", "a/x/y/b"}},
      {"src/**", kDotOnly, {"src/a", "src/a/.b"}, {"src/_a", "src/x/_b"}},
      {"[ -9]", kNone, {" ", "5", "."}, {"/"}},
      {"[!a]", kNone, {"b"}, {"a", "/"}},
      {"?x", kNone, {"ax"}, {".x", "_x", "/x"}},
      {R"([\d])", kNone, {"\\", "d"}, {"5"}},
      {"[/^]", kNone, {"^"}, {"/", "a"}},
      {"[/]", kNone, {}, {"/", "a", ""}},
      {"[+-9]", kNone, {"+", ".", "9"}, {"/"}},
      {"\\\xC3\xA9?", kNone, {"\xC3\xA9x", "\xC3\xA9\xC3\xBC"}, {"\\\xC3\xA9x"}},
      {"[\xC3\xA9-\xC3\xBC]", kNone, {"\xC3\xB1"}, {"a", "\xC3\xA0"}},
  };
  for (const Case& c : cases) {
    ASSERT_OK_AND_ASSIGN(const std::string regexp,
                         GlobToRegexp(c.glob, c.options));
    SCOPED_TRACE(regexp);
    RE2 re(regexp);
    ASSERT_TRUE(re.ok()) << re.error();
    for (const char* path : c.match) EXPECT_TRUE(RE2::FullMatch(path, re)) << path;
    for (const char* path : c.no_match) {
      EXPECT_FALSE(RE2::FullMatch(path, re)) << path;
    }
  }
}

TEST(GlobTest, EscapingAndCleanUp) {
  EXPECT_EQ(GlobEscape("a*b?"), R"(a\*b\?)");
  EXPECT_EQ(GlobEscape(R"([x\)"), R"(\[x\\)");
  std::string s;
  EXPECT_TRUE(GlobUnescape(R"(a\*b)", &s));
  EXPECT_EQ(s, "a*b");
  EXPECT_FALSE(GlobUnescape("a*", &s));
  EXPECT_EQ(s, "a*");
  EXPECT_FALSE(GlobUnescape("a\\", &s));
  EXPECT_EQ(s, "a\\");
  EXPECT_EQ(CleanUpGlob(R"(\a\*)"), R"(a\*)");
  EXPECT_EQ(CleanUpGlob("x\\"), "x\\");
}

TEST(GlobTest, ExpandBraces) {
  using ::testing::ElementsAre;
  std::vector<std::string> out;
  ExpandBraces("x{a,b{c,d}}y", &out);
  EXPECT_THAT(out, ElementsAre("xay", "xbcy", "xbdy"));
  out.clear();
  ExpandBraces("x{a,b", &out);
  EXPECT_THAT(out, ElementsAre("xa", "xb"));
  out = {"kept"};
  ExpandBraces("{1,2}{a,b}", &out);
  EXPECT_THAT(out, ElementsAre("kept", "1a", "1b", "2a", "2b"));
  out.clear();
  ExpandBraces("a{}b", &out);
  EXPECT_THAT(out, ElementsAre("ab"));
}

}  // namespace
}  // namespace util
