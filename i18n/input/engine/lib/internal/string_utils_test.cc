#include "i18n/input/engine/lib/internal/string_utils.h"

#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace i18n_input {
namespace engine {
namespace string_utils {
namespace {

using ::testing::ElementsAre;

TEST(StringUtilsTest, SubstringsCountCharactersAndStayInsideTheText) {
  const std::string text = "a\xC3\xB1" "b";  // "añb"
  EXPECT_EQ(UTF8Substring(text, 1, 1), "\xC3\xB1");
  EXPECT_EQ(UTF8Substring(text, 1, -1), "\xC3\xB1" "b");
  EXPECT_EQ(UTF8Suffix(text, 2), "b");
  EXPECT_EQ(UTF8Prefix(text, 0), "");
  EXPECT_EQ(UTF8Prefix(text, 2), "a\xC3\xB1");
  EXPECT_EQ(UTF8Substring(text, 10, 1), "");
  EXPECT_EQ(UTF8Substring(text, 10, 1).data(), text.data() + text.size());
  // A three-byte lead byte with one byte after it: cut at the end.
  const std::string cut = "a\xE4\xB8";
  EXPECT_EQ(UTF8Suffix(cut, 1), "\xE4\xB8");
  EXPECT_EQ(GetUTF8ByteIndex(cut, 5), 3);
  EXPECT_EQ(GetUTF8ByteIndex(text, 2), 3);

  std::string out = "x";
  EXPECT_FALSE(GetUTF8Substring("abc", 1, 1, &out));
  EXPECT_FALSE(GetUTF8Substring("abc", -1, 2, &out));
  EXPECT_FALSE(GetUTF8Substring("abc", 1, 4, &out));
  EXPECT_EQ(out, "x");
  EXPECT_TRUE(GetUTF8Substring("abc", 1, 3, &out));
  EXPECT_EQ(out, "xbc");
  EXPECT_EQ(GetUTF8Substring(text, 1, 3), "\xC3\xB1" "b");
  EXPECT_EQ(GetUTF8Substring(text, 1, 4), "");
}

TEST(StringUtilsTest, StepsNeverPassAZeroByteOrTheEnd) {
  // A four-byte lead byte before the terminator, and one before a zero
  // inside the buffer.
  const char lone[] = "\xF0";
  EXPECT_EQ(AdvanceOneUTF8Character(lone), lone + 1);
  EXPECT_EQ(AdvanceUTF8Characters(lone, 3), lone + 1);
  const char inner[] = "\xE4\xB8\0zz";
  EXPECT_EQ(AdvanceOneUTF8Character(inner), inner + 2);
  const char text[] = "a\xE4\xB8\xAD" "b";
  EXPECT_EQ(AdvanceUTF8Characters(text, 2), text + 4);
  EXPECT_EQ(AdvanceUTF8Characters(text, 9), text + 5);
  EXPECT_EQ(SafeAdvanceUTF8Characters(text, 2, text + 3), text + 3);
  EXPECT_EQ(SafeAdvanceUTF8Characters(text, 9, text + 5), text + 5);
  EXPECT_EQ(GetUTF8ByteIndex(absl::string_view(inner, 5), 3), 2);

  std::vector<std::string> pieces = {"kept"};
  EXPECT_EQ(SplitToUTF8Chars("\xE4\xB8", &pieces), 1);
  EXPECT_THAT(pieces, ElementsAre("kept", "\xE4\xB8"));
  std::vector<absl::string_view> views;
  EXPECT_EQ(SplitToUTF8Chars("a\xC3\xB1\xF0\x9F", &views), 3);
  EXPECT_THAT(views, ElementsAre("a", "\xC3\xB1", "\xF0\x9F"));
}

TEST(StringUtilsTest, CodePoints) {
  EXPECT_EQ(ReverseUTF8String("a\xE4\xB8\xAD" "b"), "b\xE4\xB8\xAD" "a");
  EXPECT_EQ(GetFirstUTF8Char("\xE4\xB8\xAD" "b"), "\xE4\xB8\xAD");
  EXPECT_EQ(GetLastUTF8Char("a\xF0\x9F\x98\x80"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(GetFirstUTF8Char(""), "");
  EXPECT_EQ(GetLastUTF8Char(""), "");
  std::vector<int> points = {7};
  EXPECT_EQ(SplitToUnicodePoints("a\xE4\xB8\xAD", &points), 2);
  EXPECT_THAT(points, ElementsAre('a', 0x4E2D));
  EXPECT_EQ(Utf8StringToChar32("\xE4\xB8\xAD" "b"), 0x4E2D);
  EXPECT_EQ(Utf8StringToChar32(""), 0);
  EXPECT_EQ(Char32ToUtf8String(0x1F600), "\xF0\x9F\x98\x80");
  EXPECT_TRUE(ContainNonBmpUnicodes("a\xF0\x9F\x98\x80"));
  EXPECT_FALSE(ContainNonBmpUnicodes("a\xE4\xB8\xAD"));

  const struct {
    const char* notation;
    std::string expected;
  } kNotations[] = {
      {"U+4E2D", "\xE4\xB8\xAD"},
      {"u+4e2d", "\xE4\xB8\xAD"},
      {" 0x41 ", "A"},
      {"U+41zz", "A"},  // the digits before a bad character
      {"U+U+41", Char32ToUtf8String(0)},
  };
  for (const auto& c : kNotations) {
    EXPECT_EQ(UnicodeStringToUtf8String(c.notation), c.expected) << c.notation;
  }
}

TEST(StringUtilsTest, WordSeparatorTags) {
  const struct {
    std::string text;
    std::string stripped;
  } kTexts[] = {
      {"{a}{b}", "a b"},
      {"  {a}  ", "a"},
      {"{ni}{hao}", "ni hao"},
      {"plain", "plain"},
  };
  for (const auto& c : kTexts) {
    std::string text = c.text;
    StripWordSeparatorTags("{", "}", &text);
    EXPECT_EQ(text, c.stripped) << c.text;
  }
  std::string text = "ni";
  AddWordSeparatorTags("{", "}", &text);
  EXPECT_EQ(text, "{ni}");
}

TEST(StringUtilsTest, CharacterClasses) {
  using Test = bool (*)(absl::string_view);
  const struct {
    const char* name;
    Test test;
    const char* text;
    bool expected;
  } kCases[] = {
      {"IsAllAsciiChar", IsAllAsciiChar, "", true},
      {"IsAllAsciiChar", IsAllAsciiChar, "a~\x7F", true},
      {"IsAllAsciiChar", IsAllAsciiChar, "a\xC3\xB1", false},
      {"IsAllPunct", IsAllPunct, "", true},
      {"IsAllPunct", IsAllPunct, "!?.", true},
      {"IsAllPunct", IsAllPunct, "! ", false},
      {"IsAllDigit", IsAllDigit, "", true},
      {"IsAllDigit", IsAllDigit, "09", true},
      {"IsAllDigit", IsAllDigit, "0x", false},
      {"HasDigit", HasDigit, "", false},
      {"HasDigit", HasDigit, "a1", true},
      {"IsAllAlpha", IsAllAlpha, "", true},
      {"IsAllAlpha", IsAllAlpha, "aZ", true},
      {"IsAllAlpha", IsAllAlpha, "a1", false},
      {"IsAllAlphaNum", IsAllAlphaNum, "a1", true},
      {"IsAllAlphaNum", IsAllAlphaNum, "a_", false},
      {"ContainsOnlyAlphaNumOrSpace", ContainsOnlyAlphaNumOrSpace, "", false},
      {"ContainsOnlyAlphaNumOrSpace", ContainsOnlyAlphaNumOrSpace, "a 1\t",
       true},
      {"ContainsOnlyAlphaNumOrSpace", ContainsOnlyAlphaNumOrSpace, "a-1",
       false},
      {"ContainsAlphaNum", ContainsAlphaNum, "\xE4\xB8\xAD" "7", true},
      {"ContainsAlphaNum", ContainsAlphaNum, "\xE4\xB8\xAD!", false},
      // Not structurally valid, letter or not.
      {"ContainsAlphaNum", ContainsAlphaNum, "\xE4\xB8" "a", false},
      {"HasChineseChar", HasChineseChar, "a\xE4\xB8\xAD", true},
      {"HasChineseChar", HasChineseChar, "a\xC3\xB1", false},
      {"HasChineseChar", HasChineseChar, "\xE4\xB8", false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.test(c.text), c.expected) << c.name << "(\"" << c.text << "\")";
  }

  const struct {
    const char* text;
    int n;
    bool expected;
  } kRuns[] = {
      {"aab", 2, true},   {"aba", 2, false}, {"", 0, true},
      {"", 1, false},     {"a", 1, true},    {"b\xC3\xB1\xC3\xB1", 2, true},
      {"aaab", 3, true},  {"aabaa", 3, false},
  };
  for (const auto& c : kRuns) {
    EXPECT_EQ(ContainRepeatedUtf8Characters(c.text, c.n), c.expected)
        << c.text << " " << c.n;
  }
}

}  // namespace
}  // namespace string_utils
}  // namespace engine
}  // namespace i18n_input
