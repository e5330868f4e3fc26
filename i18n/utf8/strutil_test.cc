#include "i18n/utf8/strutil.h"

#include <cstring>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/strings/str_split.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/utf8/internal/unicodeprops.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(UTF8StringUtilsTest, AdvanceOneCharStepsOverMaximalSubparts) {
  struct Case {
    std::string text;
    int step;
  };
  const Case cases[] = {
      {"ab", 1},
      {"\xC3\xA9x", 2},
      {"\xE3\x81\x82", 3},
      {"\xF0\x9F\x98\x80", 4},
      {"\xFF" "a", 1},      // bad lead
      {"\xC3" "a", 1},      // bad second byte
      {"\xE3\x81" "a", 2},  // valid prefix of three bytes
      {"\xE3\x81", 2},      // cut off by the end
      {"\xE3", 1},          // single remaining byte
      {"\x80\x80", 1},
  };
  for (const Case& c : cases) {
    const char* p = c.text.data();
    int len = c.text.size();
    UTF8StringUtils::AdvanceOneChar(&p, &len);
    EXPECT_EQ(p - c.text.data(), c.step) << c.text;
    EXPECT_EQ(len, static_cast<int>(c.text.size()) - c.step) << c.text;
  }
  const char* p = "";
  int len = 0;
  UTF8StringUtils::AdvanceOneChar(&p, &len);
  EXPECT_EQ(len, 0);
}

TEST(UTF8StringUtilsTest, FirstCharScripts) {
  const std::string han = "\xE6\xBC\xA2x";        // 漢
  const std::string hiragana = "\xE3\x81\x82";    // あ
  const std::string hangul = "\xED\x95\x9C";      // 한
  EXPECT_TRUE(UTF8StringUtils::IsFirstCharChinese(han.data(), han.size()));
  EXPECT_FALSE(UTF8StringUtils::IsFirstCharJapanese(han.data(), han.size()));
  EXPECT_TRUE(
      UTF8StringUtils::IsFirstCharJapanese(hiragana.data(), hiragana.size()));
  EXPECT_TRUE(UTF8StringUtils::IsFirstCharKorean(hangul.data(), 3));
  EXPECT_FALSE(UTF8StringUtils::IsFirstCharKorean("a", 1));
  // A character cut off by the length is not read past it.
  EXPECT_FALSE(UTF8StringUtils::IsFirstCharChinese(han.data(), 2));
  EXPECT_FALSE(UTF8StringUtils::IsFirstCharChinese(han.data(), 0));
}

TEST(UTF8StringUtilsTest, PointerLetterTestsAgreeWithViewAndFirstCharTests) {
  // NUL-terminated: a character cut short ends at the NUL.
  const char* kTexts[] = {
      "\xE6\xBC\xA2x",          // 漢
      "\xE3\x81\x82",           // あ
      "\xE3\x82\xAB\xE6\xBC\xA2",  // カ漢
      "\xED\x95\x9C",           // 한
      "\xE1\x84\x80",           // ᄀ
      "\xF0\xA0\x80\x80",       // 𠀀
      "a",
      "",
      "\xE6\xBC",               // cut 漢
      "\xE6",
      "\xBC\xA2",               // continuation bytes
      "\xFF",
      "\xC3\xA9",               // é
  };
  for (const char* text : kTexts) {
    SCOPED_TRACE(testing::PrintToString(text));
    const int len = strlen(text);
    const absl::string_view view(text, len);
    EXPECT_EQ(UnicodeProps::IsUTF8ChineseLetter(text),
              UnicodeProps::IsUTF8ChineseLetter(view));
    EXPECT_EQ(UnicodeProps::IsUTF8ChineseLetter(text),
              UTF8StringUtils::IsFirstCharChinese(text, len));
    EXPECT_EQ(UnicodeProps::IsUTF8JapaneseLetter(text),
              UnicodeProps::IsUTF8JapaneseLetter(view));
    EXPECT_EQ(UnicodeProps::IsUTF8JapaneseLetter(text),
              UTF8StringUtils::IsFirstCharJapanese(text, len));
    EXPECT_EQ(UnicodeProps::IsUTF8KoreanLetter(text),
              UnicodeProps::IsUTF8KoreanLetter(view));
    EXPECT_EQ(UnicodeProps::IsUTF8KoreanLetter(text),
              UTF8StringUtils::IsFirstCharKorean(text, len));
  }
  EXPECT_TRUE(UnicodeProps::IsUTF8ChineseLetter("\xE6\xBC\xA2"));
  EXPECT_TRUE(UnicodeProps::IsUTF8JapaneseLetter("\xE3\x81\x82"));
  EXPECT_TRUE(UnicodeProps::IsUTF8KoreanLetter("\xED\x95\x9C"));
  EXPECT_FALSE(UnicodeProps::IsUTF8KoreanLetter("\xE6\xBC\xA2"));
  EXPECT_FALSE(UnicodeProps::IsUTF8ChineseLetter("\xE6\xBC"));
}

TEST(UTF8StringUtilsTest, StripWhitespace) {
  EXPECT_EQ(UTF8StringUtils::StripUTF8Whitespace("a b\tc"), "abc");
  EXPECT_EQ(UTF8StringUtils::StripUTF8Whitespace(" \xE3\x80\x80x\n"), "x");
  EXPECT_EQ(UTF8StringUtils::StripUTF8Whitespace(""), "");
  // NUL bytes are text, not an end.
  EXPECT_EQ(UTF8StringUtils::StripUTF8Whitespace(std::string("a\0 b", 4)),
            std::string("a\0b", 3));

  char buffer[8];
  UTF8StringUtils::StripUTF8Whitespace(" ab c ", buffer);
  EXPECT_STREQ(buffer, "abc");

  absl::CaptureLogSink capture;
  EXPECT_EQ(UTF8StringUtils::StripUTF8Whitespace("a\xFF" "b"), "ab");
  EXPECT_THAT(capture.Messages(),
              ElementsAre(" Not Structurally Valid: a\xFF" "b"));
}

TEST(UTF8StringUtilsTest, TrimAndCollapse) {
  EXPECT_EQ(UTF8StringUtils::TrimUTF8Whitespace("   "), "");
  EXPECT_EQ(UTF8StringUtils::TrimUTF8Whitespace(" \xE3\x80\x80" "a b\n"),
            "a b");
  EXPECT_EQ(UTF8StringUtils::TrimUTF8Whitespace(" a ", 2), "a");

  const std::string text = "abC1de";
  const absl::string_view fast = UTF8StringUtils::TrimPropertySequencesFast(
      text, UnicodeProps::Lower());
  EXPECT_EQ(fast, "C1");
  EXPECT_EQ(fast.data(), text.data() + 2);
  EXPECT_THAT(UTF8StringUtils::TrimPropertySequencesFast("abc",
                                                         UnicodeProps::Lower()),
              IsEmpty());
  EXPECT_EQ(UTF8StringUtils::TrimPropertySequences(text, UnicodeProps::Lower()),
            "C1");

  std::string s = "\xE3\x80\x80x\xE3\x80\x80\xE3\x80\x80y ";
  UTF8StringUtils::RemoveExtraUTF8Whitespace(&s);
  EXPECT_EQ(s, "x y");
  s = " \t ";
  UTF8StringUtils::RemoveExtraUTF8Whitespace(&s);
  EXPECT_EQ(s, "");
  s = "one  two\tthree";
  UTF8StringUtils::RemoveExtraUTF8Whitespace(&s);
  EXPECT_EQ(s, "one two three");
}

TEST(UTF8StringUtilsTest, InvalidTextIsLoggedAndRepaired) {
  absl::CaptureLogSink capture;
  EXPECT_EQ(UTF8StringUtils::TrimUTF8Whitespace("\xFF" "a"), "a");
  std::string s = "a\xFF\xFE" "b";
  UTF8StringUtils::RemoveExtraUTF8Whitespace(&s);
  EXPECT_EQ(s, "a b");
  EXPECT_THAT(capture.Messages(),
              ElementsAre(" Not Structurally Valid: \xFF" "a",
                          " Not Structurally Valid: a\xFF\xFE" "b"));
}

TEST(UTF8StringUtilsTest, CommonPrefixLength) {
  EXPECT_EQ(UTF8StringUtils::CommonUTF8PrefixLength("na\xC3\xAFve",
                                                    "na\xC3\xAF" "f"),
            3);
  EXPECT_EQ(UTF8StringUtils::CommonUTF8PrefixLength("abc", "abc"), 3);
  EXPECT_EQ(UTF8StringUtils::CommonUTF8PrefixLength("", "abc"), 0);
  EXPECT_EQ(UTF8StringUtils::CommonUTF8PrefixLength("\xC3\xA9", "\xC3\xA8"),
            0);
  // A character cut off by the end never reads past it.
  EXPECT_EQ(UTF8StringUtils::CommonUTF8PrefixLength("ab\xC3", "ab\xC3\xA9"),
            2);
}

TEST(UTF8StringUtilsTest, ReplacePropertySequences) {
  const UnicodeProperty& whitespace = UnicodeProps::Whitespace();
  EXPECT_EQ(
      UTF8StringUtils::ReplacePropertySequences("a  b\n", whitespace, "_"),
      "a_b_");
  EXPECT_EQ(UTF8StringUtils::ReplacePropertySequences(" a", whitespace, ""),
            "a");
  // Bytes the machines can neither match nor skip are copied.
  EXPECT_EQ(UTF8StringUtils::ReplacePropertySequences("a\xFF  b", whitespace,
                                                      "_"),
            "a\xFF_b");
}

TEST(UTF8StringUtilsTest, Delimiters) {
  using Utils = UTF8StringUtils;
  EXPECT_THAT(absl::StrSplit("a  b", Utils::UnicodePropertyDelimiter(
                                         UnicodeProps::Whitespace())),
              ElementsAre("a", "b"));
  EXPECT_THAT(absl::StrSplit(" a\xE3\x80\x80" "b ",
                             Utils::UTF8WhitespaceDelimiter(),
                             absl::SkipEmpty()),
              ElementsAre("a", "b"));
  EXPECT_THAT(absl::StrSplit("\xE7\x94\xB2\xE3\x80\x81\xE4\xB9\x99\xE3\x80\x82"
                             "\xE4\xB8\x99",
                             Utils::AnyOfUTF8Delimiter(
                                 "\xE3\x80\x81\xE3\x80\x82")),
              ElementsAre("\xE7\x94\xB2", "\xE4\xB9\x99", "\xE4\xB8\x99"));
  EXPECT_THAT(absl::StrSplit("abcde", Utils::FixedUTF8Length(2)),
              ElementsAre("ab", "cd", "e"));
  EXPECT_THAT(absl::StrSplit("a\xC3\xA9\xFF\xE3\x81",
                             Utils::FixedUTF8Length(1)),
              ElementsAre("a", "\xC3\xA9", "\xFF", "\xE3\x81"));
  EXPECT_THAT(absl::StrSplit("", Utils::FixedUTF8Length(1)), ElementsAre(""));
}

TEST(UTF8StringUtilsTest, PropertyDelimiterStopsAtBytesItCannotScan) {
  absl::CaptureLogSink capture;
  EXPECT_THAT(absl::StrSplit("a\xFF b",
                             UTF8StringUtils::UTF8WhitespaceDelimiter()),
              ElementsAre("a", "\xFF b"));
  EXPECT_THAT(capture.Messages(),
              ElementsAre("Not Structurally Valid: 'a\xFF b' Failure at "
                          "position 1"));
}

TEST(UTF8StringUtilsDeathTest, Misuse) {
  char buffer[4] = "a b";
  EXPECT_DEATH(UTF8StringUtils::StripUTF8Whitespace(buffer, buffer),
               "Check failed: src != dest");
  EXPECT_DEATH(UTF8StringUtils::RemoveExtraUTF8Whitespace(nullptr),
               "Check failed: s");
  EXPECT_DEATH(UTF8StringUtils::FixedUTF8Length(0),
               "Check failed: 0 < length");
}

}  // namespace
