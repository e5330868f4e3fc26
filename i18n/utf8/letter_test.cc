#include "i18n/utf8/letter.h"

#include <cstring>
#include <initializer_list>
#include <string>

#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "testing/fresh_process.h"
#include "util/hash/hash.h"
#include "util/utf8/internal/offsetmap.h"

namespace {

using ::testing::ElementsAre;
using ::testing::Gt;
using ::testing::Lt;

TEST(LetterTest, CodePoints) {
  for (int c : std::initializer_list<int>{'+', '_', '0', '9', 'A', 'z', 0xE9,
                                          0x3B1, 0x4E00}) {
    EXPECT_TRUE(IsQuillonLetter(c)) << c;
  }
  for (int c :
       std::initializer_list<int>{'-', ' ', '@', '[', 0x7F, 0xB7, 0x3000, -1}) {
    EXPECT_FALSE(IsQuillonLetter(c)) << c;
  }
  bool is_cjk = true;
  EXPECT_TRUE(IsQuillonLetter('a', &is_cjk));
  EXPECT_FALSE(is_cjk);
  EXPECT_TRUE(IsQuillonLetter(0x4E00, &is_cjk));
  EXPECT_TRUE(is_cjk);
  EXPECT_FALSE(IsQuillonLetter('-', &is_cjk));
  EXPECT_FALSE(is_cjk);
  EXPECT_TRUE(IsQuillonCJKCharacter(0xAC00));
  EXPECT_FALSE(IsQuillonCJKCharacter('a'));
  EXPECT_TRUE(IsQuillonNonCJKCharacter(0xE9));
  EXPECT_TRUE(IsQuillonNonCJKCharacter('_'));
  EXPECT_FALSE(IsQuillonNonCJKCharacter(0x4E00));
  EXPECT_FALSE(IsQuillonNonCJKCharacter(-5));
}

TEST(LetterTest, UTF8Letters) {
  struct Case {
    std::string text;
    bool letter;
    int cp;
    int len;
    bool cjk;
  };
  const Case cases[] = {
      {"a-", true, 'a', 1, false},
      {"-a", false, '-', 1, false},
      {"\xC3\xA9", true, 0xE9, 2, false},
      {"\xE6\xBC\xA2", true, 0x6F22, 3, true},
      {"\xE3\x81", false, 0xFFFD, 2, false},  // cut off
      {"\xFF" "A", false, 0xFFFD, 1, false},
      {"", false, 0xFFFD, 0, false},
  };
  for (const Case& c : cases) {
    const char* s = c.text.data();
    const char* end = s + c.text.size();
    int cp = -1, len = -1;
    bool cjk = true;
    EXPECT_EQ(IsQuillonUTF8Letter(s, end, &cp, &len, &cjk), c.letter)
        << c.text;
    EXPECT_EQ(cp, c.cp) << c.text;
    EXPECT_EQ(len, c.len) << c.text;
    EXPECT_EQ(cjk, c.cjk) << c.text;
  }

  int len = 0;
  bool cjk = false;
  const char han[] = "\xE6\xBC\xA2";
  EXPECT_TRUE(IsQuillonUTF8Letter(han, han + 3, &cjk, &len));
  EXPECT_TRUE(cjk);
  EXPECT_TRUE(IsQuillonUTF8Letter(han, han + 3, &len));
  EXPECT_EQ(len, 3);
  EXPECT_TRUE(IsQuillonUTF8Letter(han));
  EXPECT_TRUE(IsQuillonUTF8Letter(han, &cjk));
  EXPECT_FALSE(IsQuillonUTF8Letter("\xE6\xBC"));  // NUL ends it
  EXPECT_FALSE(IsQuillonUTF8Letter(""));
  EXPECT_TRUE(IsQuillonUTF8LetterKnownLength(han, han + 3));
  EXPECT_TRUE(IsQuillonUTF8LetterKnownLength(han, han + 3, &cjk));
  EXPECT_TRUE(cjk);
  EXPECT_FALSE(IsQuillonUTF8LetterKnownLength(han, han));
}

TEST(LetterTest, LeadingTerm) {
  absl::string_view term = "unchanged";
  EXPECT_EQ(LeadingQuillonUTF8Term("  a7b c", &term), 5);
  EXPECT_EQ(term, "a7b");
  EXPECT_EQ(LeadingQuillonUTF8Term("12x-y", &term), 3);
  EXPECT_EQ(term, "12x");
  EXPECT_EQ(LeadingQuillonUTF8Term("\xC2\xBFqu\xC3\xA9?", &term), 6);
  EXPECT_EQ(term, "qu\xC3\xA9");
  term = "unchanged";
  EXPECT_EQ(LeadingQuillonUTF8Term(" ,;\xFF", &term), 0);
  EXPECT_EQ(term, "unchanged");
}

TEST(CaseTest, WholeStrings) {
  EXPECT_EQ(UTF8ToUpper("stra\xC3\x9F" "e", 7), "STRA\xC3\x9F" "E");
  std::string out;
  UTF8ToUpper("ab", 2, &out);
  EXPECT_EQ(out, "AB");
  EXPECT_EQ(UTF8UpperString("\xC3\xA9"), "\xC3\x89");
  std::string s = "x";
  UTF8UpperString(&s);
  EXPECT_EQ(s, "X");

  // Lower case turns full-width letters and digits into ASCII.
  const std::string mixed = "\xC3\x80\xEF\xBC\xA1\xEF\xBC\x91";  // ÀＡ１
  EXPECT_EQ(UTF8ToLower(mixed.data(), mixed.size()), "\xC3\xA0" "a1");
  UTF8ToLower("AB", 2, &out);
  EXPECT_EQ(out, "ab");
  s = "XY";
  UTF8LowerString(&s);
  EXPECT_EQ(s, "xy");

  char buffer[16];
  int filled = 0;
  EXPECT_EQ(UTF8ToLower(mixed.data(), mixed.size(), buffer, sizeof(buffer),
                        &filled),
            241);
  EXPECT_EQ(std::string(buffer, filled), "\xC3\xA0" "a1");
}

TEST(CaseTest, JapaneseNormalizationFollowsTheFlag) {
  const std::string half_ga = "\xEF\xBD\xB6\xEF\xBE\x9E";  // ｶﾞ
  EXPECT_EQ(UTF8LowerString(half_ga), "\xE3\x82\xAC");   // ガ
  absl::FlagSaver saver;
  absl::SetFlag(&FLAGS_ja_normalize, false);
  EXPECT_EQ(UTF8LowerString(half_ga), half_ga);
}

TEST(CaseTest, SingleCharacters) {
  char out[4];
  int consumed = -1, filled = -1;
  UTF8CharToUpper("\xC3\xA9x", out, 3, 4, &consumed, &filled);
  EXPECT_EQ(std::string(out, filled), "\xC3\x89");
  EXPECT_EQ(consumed, 2);
  UTF8CharToLower("\xEF\xBC\xA1", out, 3, &consumed, &filled);  // Ａ
  EXPECT_EQ(std::string(out, filled), "a");
  EXPECT_EQ(consumed, 3);
  unsigned char uout[4];
  const unsigned char upper_a[] = "A";
  UTF8CharToLower(upper_a, uout, 1, &consumed, &filled);
  EXPECT_EQ(uout[0], 'a');
  UTF8CharToLower(upper_a, uout, 1, 4, &consumed, &filled);
  EXPECT_EQ(filled, 1);

  UTF8CharToLower("A", out, 0, 4, &consumed, &filled);
  EXPECT_EQ(consumed, 0);
  EXPECT_EQ(filled, 0);
  UTF8CharToUpper("a", out, 1, 0, &consumed, &filled);
  EXPECT_EQ(consumed, 0);
  EXPECT_EQ(filled, 0);

  absl::CaptureLogSink capture;
  UTF8CharToLower("\xC3", out, 1, &consumed, &filled);
  EXPECT_EQ(out[0], ' ');
  EXPECT_EQ(consumed, 1);
  EXPECT_EQ(filled, 1);
  EXPECT_THAT(capture.Messages(),
              ElementsAre("Invalid UTF-8: [\xC3]  Hex: [c3]"));

  std::string s = "\xC3\xA9lan";
  UTF8UpperFirstChar(&s);
  EXPECT_EQ(s, "\xC3\x89lan");
  s = "\xC7\x86x";  // ǆ: upper case Ǆ
  UTF8UpperFirstChar(&s);
  EXPECT_EQ(s, "\xC7\x84x");
  s = "";
  UTF8UpperFirstChar(&s);
  EXPECT_EQ(s, "");
}

TEST(CaseTest, FirstCharacterTests) {
  EXPECT_TRUE(UTF8IsFirstCharUpper("Abc"));
  EXPECT_FALSE(UTF8IsFirstCharUpper("abc"));
  EXPECT_TRUE(UTF8IsFirstCharLower("\xC3\xA9"));
  EXPECT_TRUE(UTF8IsFirstCharTitlecase("\xC7\x85"));  // ǅ
  EXPECT_FALSE(UTF8IsFirstCharUpper("\xC7\x85"));
  EXPECT_FALSE(UTF8IsFirstCharLower(""));
  EXPECT_FALSE(UTF8IsFirstCharUpper("\xC3"));
  EXPECT_TRUE(UTF8IsFirstCharUpper("\xC3\x89", 2));
  EXPECT_FALSE(UTF8IsFirstCharUpper("\xC3\x89", 1));
  EXPECT_FALSE(UTF8IsFirstCharUpper("A", 0));
  EXPECT_TRUE(UTF8IsFirstCharTitlecase("\xC7\x85", 2));
  EXPECT_TRUE(UTF8IsFirstCharLower("a", 1));

  EXPECT_EQ(UTF8FirstLetterNumBytes(""), 0);
  EXPECT_EQ(UTF8FirstLetterNumBytes("a"), 1);
  EXPECT_EQ(UTF8FirstLetterNumBytes("\xC3\xA9"), 2);
  EXPECT_EQ(UTF8FirstLetterNumBytes("\xF0\x9F\x98\x80"), 4);
  EXPECT_EQ(UTF8FirstLetterNumBytes("\xE3", 1), 3);
  EXPECT_EQ(UTF8FirstLetterNumBytes("a", 0), 0);

  const char buffer[] = "a\xE3\x81\x82";
  EXPECT_EQ(PreviousUTF8CharInBuffer(buffer, 4), 1);
  EXPECT_EQ(PreviousUTF8CharInBuffer(buffer, 3), -1);
  EXPECT_EQ(PreviousUTF8CharInBuffer(buffer, 1), 0);
  EXPECT_EQ(PreviousUTF8CharInBuffer(buffer, 0), -1);
  EXPECT_EQ(PreviousUTF8CharInBuffer("\x80\x80", 2), -1);
}

TEST(CapitalizationTest, Classes) {
  struct Case {
    std::string text;
    int expected;
  };
  const Case cases[] = {
      {"abc", 0},          {"ABC", 1},           {"A", 1},
      {"Abc", 2},          {"aBc", 3},           {"AbC", 3},
      {"ABc", 3},          {"123", 4},           {"", 4},
      {"1a2", 0},          {"-A-", 1},           {"\xC3\x89t\xC3\xA9", 2},
      {"\xC7\x85" "emal", 2},  // ǅemal: title case counts as upper first
      {"\xC7\x85", 1},
      {"a\xC7\x85", 3},        // ... and second
      {"Ab\xC7\x85", 2},       // ... and is ignored after that
      {"A\xC7\x85" "b", 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetCapitalizationFromUTF8String(c.text.data(), c.text.size()),
              c.expected)
        << c.text;
  }
}

TEST(CapitalizationTest, IllFormedTextIsRepairedAndLoggedRateLimited) {
  // The rate limit counts for the whole process.
  lw_testing::ExpectInFreshProcess([] {
    absl::CaptureLogSink capture;
    EXPECT_EQ(GetCapitalizationFromUTF8String("a\xFF" "B", 3), 3);
    EXPECT_EQ(GetCapitalizationFromUTF8String("\xFF" "A", 2), 1);
    EXPECT_THAT(capture.Messages(),
                ElementsAre("GetCapitalizationFromUTF8String: ill-formed UTF-8 "
                            "encountered"));
  });
}

TEST(CompareIgnoreCaseTest, Order) {
  EXPECT_EQ(UTF8CompareIgnoreCase("ABC", "abc"), 0);
  EXPECT_EQ(UTF8CompareIgnoreCase("", ""), 0);
  EXPECT_THAT(UTF8CompareIgnoreCase("ab", "abc"), Lt(0));
  EXPECT_THAT(UTF8CompareIgnoreCase("abc", "AB"), Gt(0));
  EXPECT_THAT(UTF8CompareIgnoreCase("B", "a"), Gt(0));
  // Shorter lower-case forms sort first: one byte against two.
  EXPECT_THAT(UTF8CompareIgnoreCase("z", "\xC3\xA9"), Lt(0));
  EXPECT_EQ(UTF8CompareIgnoreCase("\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9"), 0);
  EXPECT_EQ(UTF8CompareIgnoreCase("\xE1\xBA\x9E", "\xC3\x9F"), 0);  // ẞ, ß
  // A last character cut off by the end compares by its bytes.
  EXPECT_EQ(UTF8CompareIgnoreCase("a\xC3", "A\xC3"), 0);
  EXPECT_THAT(UTF8CompareIgnoreCase("a\xC3", "a"), Gt(0));
}

TEST(CompareIgnoreCaseTest, Fingerprint) {
  const std::string lower = "\xC3\xA0" "bc";
  const uint64_t expected =
      FingerprintInterleavedImplementation(lower.data(), lower.size());
  EXPECT_EQ(UTF8FingerprintIgnoreCase("\xC3\x80" "BC", 4), expected);
  EXPECT_EQ(UTF8FingerprintIgnoreCase(absl::string_view("\xC3\x80" "bC")),
            expected);
}

TEST(WidthTest, FullWidthToHalfWidth) {
  const std::string text = "\xEF\xBC\xA1\xEF\xBC\x9C\xEF\xBC\xA2";  // Ａ＜Ｂ
  std::string out = "old";
  UTF8FullWidthASCIIToHalfWidth(text, /*html=*/false, &out);
  EXPECT_EQ(out, "A<B");
  UTF8FullWidthASCIIToHalfWidth(text, /*html=*/true, &out);
  EXPECT_EQ(out, "A&lt;B");

  std::string s = "\xEF\xBC\xA1\xEF\xBC\x81";  // Ａ！
  UTF8FullWidthAlphaNumToHalfWidth(&s);
  EXPECT_EQ(s, "A\xEF\xBC\x81");

  UTF8FullWidthKatakanaToHalfWidth("\xE3\x82\xAC", &out);  // ガ
  EXPECT_EQ(out, "\xEF\xBD\xB6\xEF\xBE\x9E");
}

TEST(WidthTest, HalfWidthKatakanaToFullWidth) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"\xEF\xBD\xB6\xEF\xBE\x9E", "\xE3\x82\xAC"},  // ka + voiced: ガ
      {"\xEF\xBE\x8A\xEF\xBE\x9F", "\xE3\x83\x91"},  // ha + semi-voiced: パ
      {"\xEF\xBD\xB3\xEF\xBE\x9E", "\xE3\x83\xB4"},  // u + voiced: ヴ
      {"\xEF\xBE\x80\xEF\xBE\x9E", "\xE3\x83\x80"},  // ta + voiced: ダ
      // wa has no voiced letter here: the mark stands alone.
      {"\xEF\xBE\x9C\xEF\xBE\x9E", "\xE3\x83\xAF\xE3\x82\x9B"},
      // ka has no semi-voiced letter.
      {"\xEF\xBD\xB6\xEF\xBE\x9F", "\xE3\x82\xAB\xE3\x82\x9C"},
      {"\xEF\xBD\xA1\xEF\xBD\xA5\xEF\xBD\xB1", "\xE3\x80\x82\xE3\x83\xBB"
                                             "\xE3\x82\xA2"},  // ｡･ｱ
      {"\xEF\xBE\x9D", "\xE3\x83\xB3"},                        // ﾝ
      {"a\xEF\xBC\xA1" "b", "a\xEF\xBC\xA1" "b"},  // other EF characters
      {"x\xEF\xBD", "x\xEF\xBD"},                  // cut off
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string out = "old";
    UTF8HalfWidthKatakanaToFullWidth(c.in, &out);
    EXPECT_EQ(out, c.out) << c.in;
  }
}

TEST(DeprecatedLowerTest, RecordsOffsetMaps) {
  OffsetMap map;
  const std::string text = "\xEF\xBC\xA1" "B";  // ＡB
  EXPECT_EQ(util_utf8_deprecated::UTF8ToLower(text.data(), text.size(), &map),
            "ab");
  EXPECT_EQ(map.MapBack(1), 3);
  std::string out;
  util_utf8_deprecated::UTF8ToLower(text.data(), text.size(), &out, nullptr);
  EXPECT_EQ(out, "ab");
  EXPECT_EQ(util_utf8_deprecated::UTF8LowerString(text, &map), "ab");
  std::string s = text;
  util_utf8_deprecated::UTF8LowerString(&s, &map);
  EXPECT_EQ(s, "ab");
  EXPECT_EQ(map.MapForward(3), 1);

  char buffer[8];
  int filled = 0;
  EXPECT_EQ(util_utf8_deprecated::UTF8ToLower(text.data(), text.size(), buffer,
                                              sizeof(buffer), &filled),
            241);
  EXPECT_EQ(std::string(buffer, filled), "ab");
}

TEST(DeprecatedLowerTest, InPlace) {
  char buffer[16];
  strcpy(buffer, "\xC3\x80\xEF\xBC\xA1Z");  // ÀＡZ: 6 bytes become 4
  int out_len = -1;
  EXPECT_TRUE(util_utf8_deprecated::UTF8ToLower(buffer, 6, &out_len));
  EXPECT_EQ(std::string(buffer, out_len), "\xC3\xA0" "az");

  unsigned char ubuffer[] = "ABC";
  EXPECT_TRUE(util_utf8_deprecated::UTF8ToLower(ubuffer, 3, &out_len));
  EXPECT_EQ(out_len, 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(ubuffer), 3), "abc");
}

TEST(DeprecatedLowerTest, InPlaceRefusesTextThatGrows) {
  // Ⱥ (U+023A, 2 bytes) lower-cases to ⱥ (U+2C65, 3 bytes).
  char buffer[] = "a\xC8\xBA";
  int out_len = -1;
  EXPECT_FALSE(util_utf8_deprecated::UTF8ToLower(buffer, 3, &out_len));
  EXPECT_EQ(out_len, 3);
  EXPECT_EQ(std::string(buffer, 3), "a\xC8\xBA");
}

}  // namespace
