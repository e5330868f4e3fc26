#include <set>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "strings/split.h"

namespace VANTRx_strings {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(SplitStringWithEscapingTest, Forms) {
  std::vector<std::string> pieces = {"kept"};
  SplitStringWithEscaping("a\\,b,,c\\", ',', &pieces);
  EXPECT_THAT(pieces, ElementsAre("kept", "a,b", "c\\"));

  pieces.clear();
  SplitStringWithEscapingAllowEmpty("a\\,b,,c\\", ',', &pieces);
  EXPECT_THAT(pieces, ElementsAre("a,b", "", "c\\"));
  pieces.clear();
  SplitStringWithEscapingAllowEmpty("", ',', &pieces);
  EXPECT_THAT(pieces, ElementsAre(""));
  pieces.clear();
  SplitStringWithEscapingAllowEmpty("a,", ',', &pieces);
  EXPECT_THAT(pieces, ElementsAre("a", ""));

  pieces.clear();
  SplitStringWithEscaping("a\\xb,c\\\\d", ',', &pieces);
  EXPECT_THAT(pieces, ElementsAre("a\\xb", "c\\d"));

  pieces.clear();
  SplitStringWithEscaping("a;b\\;c,d", ztl::Charmap(",;"), &pieces);
  EXPECT_THAT(pieces, ElementsAre("a", "b;c", "d"));

  std::set<std::string> set;
  SplitStringWithEscapingToSet("b,a,,b", ',', &set);
  EXPECT_THAT(set, ElementsAre("a", "b"));
  set.clear();
  SplitStringWithEscapingToSet("b;a", ztl::Charmap(";"), &set);
  EXPECT_THAT(set, ElementsAre("a", "b"));
}

TEST(SplitStringWithEscapingDeathTest, BackslashDelimiter) {
  std::vector<std::string> pieces;
  EXPECT_DEATH(SplitStringWithEscaping("a", '\\', &pieces),
               "!delimiter_check\\('\\\\\\\\'\\) \\\\ is not allowed as a "
               "delimiter\\.");
  EXPECT_DEATH(SplitStringWithEscapingAllowEmpty("a", ztl::Charmap(",\\"), &pieces),
               "is not allowed as a delimiter");
}

// Runs both forms of the plain or escaping splitter; checks they agree.
struct Split {
  bool ok;
  std::vector<std::string> cols;
  long error_offset;  // -1 on success
};

Split RunStructured(const std::string& line, const char* pairs, bool escapes) {
  std::string writable = line;
  std::vector<char*> ptrs;
  char* error = escapes ? SplitStructuredLineWithEscapes(&writable[0], ',', pairs, &ptrs)
                        : SplitStructuredLine(&writable[0], ',', pairs, &ptrs);
  Split result{error == nullptr, {}, error ? error - &writable[0] : -1};
  for (const char* p : ptrs) result.cols.push_back(p);

  std::vector<absl::string_view> views;
  const std::string original = line;
  const bool ok = escapes
                      ? SplitStructuredLineWithEscapes(absl::string_view(original), ',', pairs, &views)
                      : SplitStructuredLine(absl::string_view(original), ',', pairs, &views);
  EXPECT_EQ(ok, result.ok) << line;
  EXPECT_EQ(original, line);  // the view form does not write
  std::vector<std::string> view_cols(views.begin(), views.end());
  if (result.ok) {
    EXPECT_EQ(view_cols, result.cols) << line;
  }
  return result;
}

TEST(SplitStructuredLineTest, BracketsAndQuotes) {
  Split s = RunStructured("a,(b,c),d", "()", false);
  EXPECT_TRUE(s.ok);
  EXPECT_THAT(s.cols, ElementsAre("a", "(b,c)", "d"));

  s = RunStructured("a,[x(y,z)],{,}", "()[]{}", false);
  EXPECT_TRUE(s.ok);
  EXPECT_THAT(s.cols, ElementsAre("a", "[x(y,z)]", "{,}"));

  s = RunStructured("x,\"y,z\",w", "\"\"", false);
  EXPECT_TRUE(s.ok);
  EXPECT_THAT(s.cols, ElementsAre("x", "\"y,z\"", "w"));

  // A last unpaired character closes itself.
  s = RunStructured("a,(|b,c|),d", "()|", false);
  EXPECT_TRUE(s.ok);
  EXPECT_THAT(s.cols, ElementsAre("a", "(|b,c|)", "d"));

  s = RunStructured("", "()", false);
  EXPECT_TRUE(s.ok);
  EXPECT_THAT(s.cols, ElementsAre(""));
}

TEST(SplitStructuredLineTest, ReportsWhereItFails) {
  Split s = RunStructured("a,(b", "()", false);
  EXPECT_FALSE(s.ok);
  EXPECT_EQ(s.error_offset, 4);
  EXPECT_THAT(s.cols, ElementsAre("a", "(b"));

  s = RunStructured("a)b", "()", false);
  EXPECT_FALSE(s.ok);
  EXPECT_EQ(s.error_offset, 1);

  s = RunStructured("(a]", "()[]", false);
  EXPECT_FALSE(s.ok);
  EXPECT_EQ(s.error_offset, 2);

  std::vector<absl::string_view> views;
  EXPECT_FALSE(SplitStructuredLine(absl::string_view("a,(b"), ',', "()", &views));
  EXPECT_THAT(views, ElementsAre("a", "(b"));
}

TEST(SplitStructuredLineTest, Escapes) {
  Split s = RunStructured("a\\,b,c", "()", true);
  EXPECT_TRUE(s.ok);
  EXPECT_THAT(s.cols, ElementsAre("a\\,b", "c"));
  s = RunStructured("a\\,b,c", "()", false);
  EXPECT_THAT(s.cols, ElementsAre("a\\", "b", "c"));
  s = RunStructured("\\(a,b", "()", true);
  EXPECT_TRUE(s.ok);
  EXPECT_THAT(s.cols, ElementsAre("\\(a", "b"));
}

TEST(SplitStructuredLineDeathTest, NullColumns) {
  char line[] = "a";
  EXPECT_DEATH(SplitStructuredLine(line, ',', "()", nullptr), "cols != nullptr");
}

TEST(ClipStringTest, CutsAtWordBoundaries) {
  const struct {
    const char* in;
    long max_len;
    const char* out;
  } kCases[] = {
      {"The quick brown fox", 10, "The..."},
      {"The quick brown fox", 30, "The quick brown fox"},
      {"The quick brown fox", 19, "The quick brown fox"},
      {"abcdefghijklmnop", 10, "abcdefg..."},
      {"abcdefghijklmnop", 3, "abc"},
      {"abcdefghijklmnop", 0, ""},
      {"abcdefghijklmnop", -5, ""},
      {"", -5, ""},
      // Above a dozen bytes only the last dozen before the limit are searched.
      {"aaa bbbbbbbbbbbbbbbbbbbbbbbb", 20, "aaa bbbbbbbbbbbbb..."},
      {"aaaaaaaaaa bbbbbbbbbbbbbbbbb", 20, "aaaaaaaaaa..."},
  };
  for (const auto& c : kCases) {
    std::string s = c.in;
    ClipString(&s, c.max_len);
    EXPECT_EQ(s, c.out) << c.in << " / " << c.max_len;
  }
  EXPECT_EQ(ClipStringHelper("abc", 3, true), -1);
  EXPECT_EQ(ClipStringHelper("abcd", -1, false), 0);
}

TEST(SplitStringToLinesTest, WrapsAndLimits) {
  std::vector<std::string> lines;
  SplitStringToLines("aaaa bbbb cccc", 6, 0, &lines);
  EXPECT_THAT(lines, ElementsAre("aaaa", " bbbb", " cccc"));
  lines.clear();
  SplitStringToLines("aaaa bbbb cccc", 6, 2, &lines);
  EXPECT_THAT(lines, ElementsAre("aaaa", " bb..."));
  lines.clear();
  SplitStringToLines("abcdefgh", 3, 0, &lines);
  EXPECT_THAT(lines, ElementsAre("abc", "def", "gh"));
  lines.clear();
  SplitStringToLines("abc", 0, 0, &lines);
  EXPECT_THAT(lines, IsEmpty());
  SplitStringToLines("", 5, 0, &lines);
  EXPECT_THAT(lines, ElementsAre(""));
}

}  // namespace
}  // namespace VANTRx_strings
