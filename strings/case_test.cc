#include "strings/case.h"

#include <sstream>
#include <string>

#include "absl/container/flat_hash_map.h"
#include "gtest/gtest.h"

namespace VANTRx_strings {
namespace {

TEST(AsciiCapitalizationTest, Classifies) {
  const struct {
    const char* text;
    AsciiCapitalizationType type;
  } kCases[] = {{"hello", kLower},   {"HELLO", kUpper},   {"Hello", kFirst},
                {"hELLO", kMixed},   {"HeLLo", kMixed},   {"A", kUpper},
                {"a1", kLower},      {"123 !", kNoAlpha}, {"", kNoAlpha},
                {"O'NEIL", kUpper},  {"\xc3\x89t\xc3\xa9", kLower},
                {"Hello World", kMixed}};
  for (const auto& c : kCases) {
    EXPECT_EQ(GetAsciiCapitalization(c.text), c.type) << c.text;
  }
}

TEST(AsciiCapitalizationTest, PrintsNames) {
  std::ostringstream os;
  os << kLower << " " << kNoAlpha << " " << static_cast<AsciiCapitalizationType>(7);
  EXPECT_EQ(os.str(), "kLower kNoAlpha INVALID");
}

TEST(AsciiCaseInsensitiveTest, CompareEqualAndHash) {
  EXPECT_LT(AsciiCaseInsensitiveCompare("abc", "ABD"), 0);
  EXPECT_EQ(AsciiCaseInsensitiveCompare("ab", "AB"), 0);
  EXPECT_EQ(AsciiCaseInsensitiveCompare("ab", "abc"), -1);
  EXPECT_EQ(AsciiCaseInsensitiveCompare("abc", "AB"), 1);
  EXPECT_GT(AsciiCaseInsensitiveCompare("abd", "ABC"), 0);
  // Bytes above 0x7F have no case.
  EXPECT_NE(AsciiCaseInsensitiveCompare("\xc3\xa9", "\xc3\x89"), 0);

  absl::flat_hash_map<std::string, int, AsciiCaseInsensitiveHash,
                      AsciiCaseInsensitiveEq>
      map;
  map["Content-Type"] = 1;
  EXPECT_EQ(map.count("content-TYPE"), 1u);
  EXPECT_EQ(map.count("content-typ"), 0u);
  EXPECT_EQ(VANTRx_StringPieceCaseHash()("AbC"), VANTRx_StringPieceCaseHash()("aBc"));
}

TEST(MakeAsciiTitlecaseTest, UpperCasesAfterDelimitersOnly) {
  EXPECT_EQ(MakeAsciiTitlecase("hello wORLD-x", " -"), "Hello WORLD-X");
  EXPECT_EQ(MakeAsciiTitlecase("a b", ""), "A b");
  std::string s = "\xc3\xa9t\xc3\xa9 ete";
  MakeAsciiTitlecase(&s, " ");
  EXPECT_EQ(s, "\xc3\xa9t\xc3\xa9 Ete");
}

}  // namespace
}  // namespace VANTRx_strings
