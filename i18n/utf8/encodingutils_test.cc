#include "i18n/utf8/encodingutils.h"

#include <cstring>
#include <string>
#include <vector>

#include "absl/strings/cord.h"
#include "absl/strings/cord_test_helpers.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace {

using ::testing::ElementsAre;

TEST(EncodingUtilsTest, Classification) {
  EXPECT_TRUE(EncodingUtils::IsUTF8String("a\xC3\xA9", 3));
  EXPECT_FALSE(EncodingUtils::IsUTF8String("a\xC3", 2));
  EXPECT_TRUE(EncodingUtils::IsASCII7BIT(nullptr, 0));
  EXPECT_TRUE(EncodingUtils::IsASCII7BIT("abc\x7F", 4));
  EXPECT_FALSE(EncodingUtils::IsASCII7BIT("ab\x80", 3));
  EXPECT_TRUE(EncodingUtils::HasBothASCIIAndNonASCIIChars("a\xC3\xA9", 3));
  EXPECT_FALSE(EncodingUtils::HasBothASCIIAndNonASCIIChars("\xC3\xA9", 2));
  EXPECT_FALSE(EncodingUtils::HasBothASCIIAndNonASCIIChars("ab", 2));
  EXPECT_FALSE(EncodingUtils::HasBothASCIIAndNonASCIIChars(nullptr, 0));

  const char truncated[] = "ab\xE3\x81";
  int trailing = -1;
  EXPECT_TRUE(
      EncodingUtils::IsTruncatedUTF8(truncated, truncated + 4, &trailing));
  EXPECT_EQ(trailing, 2);
  EXPECT_FALSE(
      EncodingUtils::IsTruncatedUTF8(truncated, truncated + 2, &trailing));
  EXPECT_EQ(trailing, 0);

  const std::string mixed = "abc\xE6\xBC\xA2";  // abc漢
  EXPECT_TRUE(EncodingUtils::HasCJKChars(mixed.data(), mixed.size()));
  EXPECT_FALSE(EncodingUtils::HasCJKChars(mixed.data(), 3));
  EXPECT_TRUE(EncodingUtils::HasThaiChars("x\xE0\xB8\x81", 4));
  EXPECT_FALSE(EncodingUtils::HasThaiChars("x\xE0\xB9\x90", 4));  // digit
  EXPECT_FALSE(EncodingUtils::IsFirstLetterCJK(mixed.data(), mixed.size()));
  EXPECT_TRUE(EncodingUtils::IsFirstLetterCJK(mixed.data() + 3, 3));
  EXPECT_FALSE(EncodingUtils::IsFirstLetterCJK(mixed.data() + 3, 2));
  EXPECT_FALSE(EncodingUtils::IsFirstLetterCJK(mixed.data(), 0));
  EXPECT_TRUE(EncodingUtils::IsLastLetterCJK(mixed.data(), mixed.size()));
  EXPECT_FALSE(EncodingUtils::IsLastLetterCJK(mixed.data(), 3));
  EXPECT_FALSE(EncodingUtils::IsLastLetterCJK(mixed.data(), 0));
}

TEST(EncodingUtilsTest, SingleCharacterSets) {
  struct {
    bool (*utf8)(const char*, int);
    bool (*code_point)(int);
    std::vector<int> members;
    std::vector<int> others;
  } sets[] = {
      {EncodingUtils::IsUTF8Quote,
       EncodingUtils::IsQuote,
       {0x22, 0x2BA, 0x201C, 0x301F, 0xFF02},
       {0x27, 0x2036}},
      {EncodingUtils::IsUTF8Hyphen,
       EncodingUtils::IsHyphen,
       {0x2D, 0x2010, 0x2014},
       {0x2015, 0xAD}},
      {EncodingUtils::IsUTF8SoftHyphen,
       EncodingUtils::IsSoftHyphen,
       {0xAD, 0x1806},
       {0x2D}},
      {EncodingUtils::IsUTF8Apostrophe,
       EncodingUtils::IsApostrophe,
       {0x27, 0x2019},
       {0x2018}},
      {EncodingUtils::IsUTF8Ignore,
       EncodingUtils::IsIgnore,
       {0xAD, 0x1806, 0x200C, 0x200D},
       {0x200B}},
      {EncodingUtils::IsUTF8Whitespace,
       nullptr,
       {0x20, 0x85, 0x3000},
       {0x200B}},
  };
  for (const auto& set : sets) {
    for (bool member : {true, false}) {
      for (int c : member ? set.members : set.others) {
        char buf[4];
        int n = EncodingUtils::EncodeAsUTF8Char(c, buf);
        EXPECT_EQ(set.utf8(buf, n), member) << std::hex << c;
        if (set.code_point != nullptr) {
          EXPECT_EQ(set.code_point(c), member) << std::hex << c;
        }
      }
    }
  }
  // Exactly one valid character.
  EXPECT_TRUE(EncodingUtils::IsUTF8Quote("\"", 1));
  EXPECT_FALSE(EncodingUtils::IsUTF8Quote("\"\"", 2));
  EXPECT_FALSE(EncodingUtils::IsUTF8Quote("\xE2\x80", 2));
  EXPECT_FALSE(EncodingUtils::IsUTF8Quote("", 0));
  EXPECT_FALSE(EncodingUtils::IsUTF8Hyphen("\xED\xA0\x80", 3));
  EXPECT_FALSE(EncodingUtils::IsUTF8Whitespace("  ", 2));
  EXPECT_FALSE(EncodingUtils::IsQuote(-1));
  EXPECT_FALSE(EncodingUtils::IsQuote(0xD800));
}

TEST(EncodingUtilsTest, DecodeSingleCharacters) {
  int cp = 0;
  EXPECT_EQ(EncodingUtils::DecodeUTF8Char("\xE2\x82\xAC", &cp), 3);
  EXPECT_EQ(cp, 0x20AC);
  EXPECT_EQ(EncodingUtils::DecodeUTF8Char("\xE2\x82\xAC", 2, &cp), 0);
  EXPECT_EQ(cp, 0xFFFD);
  EXPECT_EQ(EncodingUtils::DecodeUTF8Char("\xFFx", 2, &cp), 1);
  EXPECT_EQ(cp, 0xFFFD);
  EXPECT_EQ(EncodingUtils::DecodeUTF8Char("\xFF", 1, &cp), 0);  // cut off

  const char text[] =
      "\xEF\xBF\xBD\xC3"
      "x";
  int len = -1;
  EXPECT_FALSE(EncodingUtils::IsBeginWithUTF8Char(text, text, &len));
  EXPECT_EQ(len, 0);
  EXPECT_TRUE(EncodingUtils::IsBeginWithUTF8Char(text, text + 5, &len));
  EXPECT_EQ(len, 3);  // a real U+FFFD is a success
  EXPECT_FALSE(EncodingUtils::IsBeginWithUTF8Char(text + 3, text + 5, &len));
  EXPECT_EQ(len, 1);
  EXPECT_TRUE(
      EncodingUtils::GetUnicodeForUTF8Char(text + 4, text + 5, &len, &cp));
  EXPECT_EQ(cp, 'x');
  EXPECT_FALSE(
      EncodingUtils::GetUnicodeForUTF8Char(text + 3, text + 5, &len, &cp));
  EXPECT_EQ(cp, 0);
  EXPECT_EQ(len, 1);

  unsigned short u = 7;
  EXPECT_EQ(EncodingUtils::UTF8CharToUCS2Char("\xF0\x9F\x98\x80", 4, &u), 0);
  EXPECT_EQ(EncodingUtils::UTF8CharToUCS2Char("\xC3", 1, &u), 0);
  EXPECT_EQ(u, 7);
  EXPECT_EQ(EncodingUtils::UTF8CharToUCS2Char("\xE2\x82\xAC", 3, &u), 3);
  EXPECT_EQ(u, 0x20AC);

  char b = 0;
  EXPECT_TRUE(EncodingUtils::UTF8ToLatin1("\xC3\xA9", 2, &b));
  EXPECT_EQ(b, '\xE9');
  EXPECT_FALSE(EncodingUtils::UTF8ToLatin1("\xC2\x85", 2, &b));  // C1
  EXPECT_FALSE(EncodingUtils::UTF8ToLatin1("ab", 2, &b));
  EXPECT_FALSE(EncodingUtils::UTF8ToLatin1("\xC4\x80", 2, &b));
}

// Every decoder agrees with IsUTF8String on ill-formed sequences: encoded
// surrogates, overlongs and values above U+10FFFF fail.
TEST(EncodingUtilsTest, IllFormedSequencesFailEverywhere) {
  for (const std::string bad :
       {"\xED\xA0\x80", "\xED\xBF\xBF", "\xC0\x80", "\xE0\x80\xAF",
        "\xF0\x80\x80\x80", "\xF4\x90\x80\x80", "\xF7\xBF\xBF\xBF"}) {
    SCOPED_TRACE(testing::PrintToString(bad));
    const char* b = bad.data();
    const int n = bad.size();
    EXPECT_FALSE(EncodingUtils::IsUTF8String(b, n));
    int len = -1, cp = -1;
    EXPECT_FALSE(EncodingUtils::GetUnicodeForUTF8Char(b, b + n, &len, &cp));
    EXPECT_EQ(cp, 0);
    EXPECT_EQ(len, 1);
    EXPECT_FALSE(EncodingUtils::IsBeginWithUTF8Char(b, b + n, &len));
    EXPECT_EQ(len, 1);
    unsigned short u = 7;
    EXPECT_EQ(EncodingUtils::UTF8CharToUCS2Char(b, n, &u), 0);
    EXPECT_EQ(u, 7);
    EXPECT_EQ(EncodingUtils::DecodeUTF8Char(b, n, &cp), 1);
    EXPECT_EQ(cp, 0xFFFD);
    EXPECT_EQ(EncodingUtils::DecodeUTF8Char(b, &cp), 1);
    EXPECT_EQ(cp, 0xFFFD);
    std::vector<int> decoded;
    EncodingUtils::DecodeUTF8(bad, &decoded);
    EXPECT_EQ(decoded, std::vector<int>(n, 0xFFFD));
  }
  // The neighbours of the surrogates still decode.
  int cp = 0;
  EXPECT_EQ(EncodingUtils::DecodeUTF8Char("\xED\x9F\xBF", 3, &cp), 3);
  EXPECT_EQ(cp, 0xD7FF);
  EXPECT_EQ(EncodingUtils::DecodeUTF8Char("\xEE\x80\x80", 3, &cp), 3);
  EXPECT_EQ(cp, 0xE000);
}

std::string Encoded(int (*encode)(int, char*), int c) {
  char buf[4];
  return std::string(buf, encode(c, buf));
}

TEST(EncodingUtilsTest, EncodeSingleCharacters) {
  auto encode = EncodingUtils::EncodeAsUTF8Char;
  EXPECT_EQ(Encoded(encode, 0x41), "A");
  EXPECT_EQ(Encoded(encode, 0x10FFFF), "\xF4\x8F\xBF\xBF");
  for (int bad : {-1, 0xD800, 0x110000}) {
    EXPECT_EQ(Encoded(encode, bad), "\xEF\xBF\xBD") << bad;
  }
  auto latin1 = [](int c, char* out) {
    return EncodingUtils::Latin1CharToUTF8Char(static_cast<char>(c), out);
  };
  EXPECT_EQ(Encoded(latin1, 0xE9), "\xC3\xA9");
  EXPECT_EQ(Encoded(latin1, 0x85), "\xEF\xBF\xBD");
  EXPECT_EQ(Encoded(latin1, 0x01), "\xEF\xBF\xBD");
  auto ucs2 = [](int c, char* out) {
    return EncodingUtils::UCS2CharToUTF8Char(c, out);
  };
  EXPECT_EQ(Encoded(ucs2, 0x80), "\xE2\x82\xAC");
  EXPECT_EQ(Encoded(ucs2, 0x81), "\xC2\x81");
  EXPECT_EQ(Encoded(ucs2, 0x9F), "\xC5\xB8");
  EXPECT_EQ(Encoded(ucs2, 0xDC00), "\xEF\xBF\xBD");
  EXPECT_EQ(Encoded(ucs2, 0xFFFF), "\xEF\xBF\xBF");
}

TEST(EncodingUtilsTest, StringConversions) {
  std::vector<int> cps;
  EncodingUtils::DecodeUTF8("A\xE2\x82", &cps);
  EXPECT_THAT(cps, ElementsAre(0x41, 0xFFFD, 0xFFFD));
  EncodingUtils::DecodeUTF8("\xC3\xA9\xEF\xBF\xBD\x80", 6, &cps);
  EXPECT_THAT(cps, ElementsAre(0xE9, 0xFFFD, 0xFFFD));
  EncodingUtils::DecodeUTF8(absl::string_view(), &cps);
  EXPECT_TRUE(cps.empty());

  const int values[] = {0x41, 0xD800, 0x110000, -1};
  EXPECT_EQ(EncodingUtils::EncodeAsUTF8(values, 4),
            "A\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(EncodingUtils::EncodeLatin1AsUTF8("a\xE9\x7F"),
            "a\xC3\xA9\xEF\xBF\xBD");

  std::string out = "old";
  EncodingUtils::ConvertToHtmlEntityDetectCopyASCII(
      "a\xC3\xA9<\xF0\x9F\x98\x80\xFF", 9, &out);
  EXPECT_EQ(out, "a&#233;<&#128512; ");
}

TEST(EncodingUtilsTest, SteppingAndCounting) {
  const char text[] = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  EXPECT_EQ(EncodingUtils::AdvanceOneUTF8Character(text + 1), text + 3);
  EXPECT_EQ(EncodingUtils::AdvanceUTF8Characters(text, 3), text + 6);
  EXPECT_EQ(EncodingUtils::AdvanceUTF8Characters(text, 10), text + 10);
  // A character cut off by the terminating NUL ends at the NUL.
  const char cut[] = "a\xE2\x82";
  EXPECT_EQ(EncodingUtils::AdvanceUTF8Characters(cut, 5), cut + 3);
  EXPECT_EQ(EncodingUtils::BackUpOneUTF8Character(text, text + 10), text + 6);
  EXPECT_EQ(EncodingUtils::BackUpOneUTF8Character(text, text + 1), text);
  EXPECT_EQ(EncodingUtils::BackUpOneUTF8Character(text + 2, text + 3),
            text + 2);

  EXPECT_EQ(EncodingUtils::UTF8StrLen(absl::string_view(text)), 4);
  EXPECT_EQ(EncodingUtils::UTF8StrLen(absl::string_view("\xC3\xA9\x80")), 1);
  EXPECT_EQ(EncodingUtils::UTF8StrLen("\xC3\xA9\x80", 3), 1);
  EXPECT_EQ(EncodingUtils::UTF8StrLen("ab\0cd", 5), 2);
  EXPECT_EQ(EncodingUtils::UTF8StrLen(text, 10), 4);
  EXPECT_EQ(EncodingUtils::UTF8StrLen(absl::string_view()), 0);
  const absl::Cord cord = absl::MakeFragmentedCord(
      std::vector<std::string>{"a\xC3", "\xA9\xE2\x82", "\xAC", "xyz"});
  EXPECT_EQ(EncodingUtils::UTF8StrLen(cord), 6);
  EXPECT_EQ(EncodingUtils::UTF8StrLen(absl::Cord(text)), 4);
}

TEST(EncodingUtilsTest, Truncate) {
  std::string s =
      "a\xC3\xA9"
      "b";
  EXPECT_FALSE(EncodingUtils::TruncateUTF8String(&s, 3));
  EXPECT_EQ(s,
            "a\xC3\xA9"
            "b");
  EXPECT_FALSE(EncodingUtils::TruncateUTF8String(&s, 10));
  EXPECT_TRUE(EncodingUtils::TruncateUTF8String(&s, 2));
  EXPECT_EQ(s, "a\xC3\xA9");
  EXPECT_TRUE(EncodingUtils::TruncateUTF8String(&s, 0));
  EXPECT_EQ(s, "");
}

std::string Clip(std::string text, int max, int* length) {
  text.push_back('\0');
  *length = EncodingUtils::ClipUTF8String(&text[0], max);
  return std::string(text.c_str());
}

TEST(EncodingUtilsTest, Clip) {
  struct {
    std::string text;
    int max;
    std::string clipped;
  } cases[] = {
      {"hello world again", 10, "hello..."},
      {"hello world again", 17, "hello world again"},
      {"hello world again", 3, ""},
      {"hello world again", 0, "hello world again"},
      {"abcdefghij", 8, "abcde..."},
      // Twelve bytes before the limit hold no white space: cut at the limit.
      {"abcdefghijklmnopqrstuvwxyz", 16, "abcdefghijklm..."},
      // The first white space in the last twelve bytes before the limit.
      {"one two three four five six", 20, "one two three..."},
      // Never inside a character: é is two bytes.
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 6, "\xC3\xA9..."},
      // A text that starts with white space clips to nothing.
      {" abcdefgh", 6, ""},
      // Characters that are not interchange-valid become "?".
      {"a\x01"
       "bcdefghij",
       8, "a?bcd..."},
  };
  for (const auto& c : cases) {
    int length;
    EXPECT_EQ(Clip(c.text, c.max, &length), c.clipped)
        << c.text << " " << c.max;
    EXPECT_EQ(length, c.max == 0 ? 0 : static_cast<int>(c.clipped.size()));
  }
  std::string s = "hello world again";
  EXPECT_EQ(EncodingUtils::ClipUTF8String(&s, 10), 8);
  EXPECT_EQ(s, "hello...");
  s = "short";
  EXPECT_EQ(EncodingUtils::ClipUTF8String(&s, 10), 5);
  EXPECT_EQ(s, "short");
}

TEST(EncodingUtilsTest, DisplayWidth) {
  EXPECT_EQ(EncodingUtils::UnicodeCharWidth(0x4E00), 2);
  EXPECT_EQ(EncodingUtils::UnicodeCharWidth(0x0E01), 1);
  EXPECT_EQ(EncodingUtils::UnicodeCharWidth(0x0400), 1);
  EXPECT_EQ(EncodingUtils::UnicodeCharWidth(0x0500), 2);
  EXPECT_EQ(EncodingUtils::UnicodeCharWidth(0x05BE), 1);
  EXPECT_EQ(EncodingUtils::UnicodeCharWidth(0xFF61), 1);
  EXPECT_EQ(EncodingUtils::UnicodeCharWidth(0xFFDD), 2);

  const char text[] =
      "a\xE4\xB8\x80"
      "b\xC3";  // a一b + a cut-off lead
  EXPECT_EQ(EncodingUtils::UTF8StrWidth(text, 5), 4);
  EXPECT_EQ(EncodingUtils::UTF8StrWidth(text, 6), 4);
  EXPECT_EQ(EncodingUtils::UTF8StrWidth(text), 4);
  EXPECT_EQ(EncodingUtils::UTF8StrWidth(text, 0), 0);
  EXPECT_EQ(EncodingUtils::AdvanceUTF8Width(text, 2), text + 1);
  EXPECT_EQ(EncodingUtils::AdvanceUTF8Width(text, 3), text + 4);
  EXPECT_EQ(EncodingUtils::AdvanceUTF8Width(text, 10), text + 5);
  EXPECT_EQ(EncodingUtils::AdvanceUTF8Width(nullptr, 3), nullptr);
}

TEST(EncodingUtilsDeathTest, NegativeLengthsAreProgrammingErrors) {
  EXPECT_DEATH(EncodingUtils::IsASCII7BIT("a", -1), "text_len >= 0");
  EXPECT_DEATH(EncodingUtils::IsASCII7BIT(nullptr, 1), "text != nullptr");
  EXPECT_DEATH(EncodingUtils::HasBothASCIIAndNonASCIIChars("a", -1),
               "len >= 0");
  EXPECT_DEATH(EncodingUtils::UTF8StrWidth("a", -1), "len >= 0");
}

}  // namespace
