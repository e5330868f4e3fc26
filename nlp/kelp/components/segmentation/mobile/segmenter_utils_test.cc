#include "nlp/kelp/components/segmentation/mobile/segmenter_utils.h"

#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "testing/fresh_process.h"

namespace nlp_kelp {
namespace mobile {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(SegmenterUtilsTest, SplitsIntoCharacters) {
  const std::string text = "a\xE4\xB8\xAD" "b";  // a中b
  std::vector<absl::string_view> chars;
  SegmenterUtils::GetUTF8Chars(text, &chars);
  ASSERT_THAT(chars, ElementsAre("a", "\xE4\xB8\xAD", "b"));
  EXPECT_EQ(chars[1].data(), text.data() + 1);
  // Appends without clearing; a stray continuation byte is one character.
  SegmenterUtils::GetUTF8Chars("\x80", &chars);
  EXPECT_EQ(chars.size(), 4);
  SegmenterUtils::GetUTF8Chars("", &chars);
  EXPECT_EQ(chars.size(), 4);
}

TEST(SegmenterUtilsTest, RejectsInvalidTextOncePerMinute) {
  // Once a minute in the whole process.
  lw_testing::ExpectInFreshProcess([] {
    absl::CaptureLogSink capture;
    std::vector<absl::string_view> chars = {"kept?"};
    SegmenterUtils::GetUTF8Chars("ab\xE4\xB8", &chars);
    EXPECT_THAT(chars, IsEmpty());
    EXPECT_THAT(capture.Messages(),
                ElementsAre("Input text not valid utf8: ab\xE4\xB8"));
    SegmenterUtils::GetUTF8Chars(absl::string_view("a\0b", 3), &chars);
    EXPECT_THAT(chars, IsEmpty());
    EXPECT_EQ(capture.Messages().size(), 1);
  });
}

TEST(SegmenterUtilsTest, BreakCharactersAndLevels) {
  for (const char* ch : {" ", "\t", "\n", "\xE3\x80\x80", "\xE2\x80\x8A",
                         "\xEE\x97\xA5", "\nx", "\xC2\xA0"}) {
    EXPECT_TRUE(SegmenterUtils::IsBreakChar(ch)) << ch;
  }
  for (const char* ch : {"\r", "\xE2\x80\x8B", "a", ""}) {
    EXPECT_FALSE(SegmenterUtils::IsBreakChar(ch)) << ch;
  }
  EXPECT_EQ(SegmenterUtils::GetBreakCharSet().size(), 21);
  EXPECT_EQ(SegmenterUtils::BreakLevel("\n"), Token::LINE_BREAK);
  EXPECT_EQ(SegmenterUtils::BreakLevel("\xE2\x80\xA8"), Token::LINE_BREAK);
  EXPECT_EQ(SegmenterUtils::BreakLevel("\xE2\x80\xA9"), Token::SENTENCE_BREAK);
  EXPECT_EQ(SegmenterUtils::BreakLevel("\t"), Token::SPACE_BREAK);
  EXPECT_EQ(SegmenterUtils::BreakLevel("\xE3\x80\x80"), Token::SPACE_BREAK);
  EXPECT_EQ(SegmenterUtils::BreakLevel("x"), Token::NO_BREAK);
}

TEST(SegmenterUtilsTest, AddCharEncodesEveryLength) {
  absl::flat_hash_set<std::string> set;
  for (const int c : {0x41, 0x7FF, 0xFFFF, 0x1F600}) {
    SegmenterUtils::AddChar(c, &set);
  }
  EXPECT_THAT(set, ::testing::UnorderedElementsAre(
                       "A", "\xDF\xBF", "\xEF\xBF\xBF", "\xF0\x9F\x98\x80"));
}

TEST(SegmenterUtilsTest, ThaiSegmentProperties) {
  const auto& properties = SegmenterUtils::GetSegmentProperties();
  EXPECT_EQ(properties.size(), 17);
  for (const auto& entry : properties) {
    EXPECT_EQ(entry.second, 1);
  }
  EXPECT_TRUE(properties.contains("\xE0\xB8\xB0"));   // U+0E30
  EXPECT_TRUE(properties.contains("\xE0\xB9\x8C"));   // U+0E4C
  EXPECT_FALSE(properties.contains("\xE0\xB9\x80"));  // U+0E40
}

TEST(SegmenterUtilsTest, CharsBecomeTokens) {
  Sentence sentence;
  sentence.add_token()->set_word("old");
  const std::string text = "ab";
  std::vector<absl::string_view> chars;
  SegmenterUtils::GetUTF8Chars(text, &chars);
  chars.push_back("elsewhere");
  SegmenterUtils::SetCharsAsTokens(text, chars, &sentence);
  EXPECT_EQ(sentence.text(), "ab");
  ASSERT_EQ(sentence.token_size(), 3);
  EXPECT_EQ(sentence.token(0).word(), "a");
  EXPECT_EQ(sentence.token(1).start(), 1);
  EXPECT_EQ(sentence.token(1).end(), 1);
  EXPECT_EQ(sentence.token(2).start(), 0);
  EXPECT_EQ(sentence.token(2).end(), 0);

  const std::string han = "\xE4\xB8\xAD";
  chars.clear();
  SegmenterUtils::GetUTF8Chars(han, &chars);
  SegmenterUtils::SetCharsAsTokens(han, chars, &sentence);
  ASSERT_EQ(sentence.token_size(), 1);
  EXPECT_EQ(sentence.token(0).start(), 0);
  EXPECT_EQ(sentence.token(0).end(), 2);
}

TEST(SegmenterUtilsTest, ValidSegments) {
  Sentence sentence;
  sentence.set_text("a\xE4\xB8\xAD");  // a中
  const auto token = [](const char* word, int start, int end) {
    Token t;
    t.set_word(word);
    t.set_start(start);
    t.set_end(end);
    return t;
  };
  EXPECT_TRUE(SegmenterUtils::IsValidSegment(sentence, token("x", 1, 3)));
  EXPECT_TRUE(SegmenterUtils::IsValidSegment(sentence, token("x", 0, 0)));
  EXPECT_FALSE(SegmenterUtils::IsValidSegment(sentence, token("", 1, 3)));
  EXPECT_FALSE(SegmenterUtils::IsValidSegment(sentence, token("x", 1, 0)));
  EXPECT_FALSE(SegmenterUtils::IsValidSegment(sentence, token("x", 1, 4)));
  EXPECT_FALSE(SegmenterUtils::IsValidSegment(sentence, token("x", 2, 3)));
  EXPECT_FALSE(SegmenterUtils::IsValidSegment(sentence, token("x", 0, 1)));
  EXPECT_FALSE(SegmenterUtils::IsValidSegment(sentence, token("x", -1, 0)));
}

TEST(SegmenterUtilsTest, SafeEndOfUtf8String) {
  const char cut[] = "ab\xC3";
  EXPECT_EQ(utils::GetSafeEndOfUtf8String(cut, 3), cut + 2);
  const char zero[] = {'a', '\0', 'b'};
  EXPECT_EQ(utils::GetSafeEndOfUtf8String(zero, 3), zero + 1);
  EXPECT_EQ(utils::GetSafeEndOfUtf8String(cut, 0), cut);
}

}  // namespace
}  // namespace mobile
}  // namespace nlp_kelp
