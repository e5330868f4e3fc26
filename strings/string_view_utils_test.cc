#include "strings/string_view_utils.h"

#include <string>

#include "gtest/gtest.h"

namespace VANTRx_strings {
namespace {

TEST(RemoveWhitespaceTest, TrimsTheSixAsciiSpaces) {
  absl::string_view text = " \t\n\v\f\rx y\r\n ";
  EXPECT_EQ(RemoveLeadingWhitespace(&text), 6u);
  EXPECT_EQ(text, "x y\r\n ");
  EXPECT_EQ(RemoveTrailingWhitespace(&text), 3u);
  EXPECT_EQ(text, "x y");
  absl::string_view both = "  \xc2\xa0x \xc2\xa0 ";
  EXPECT_EQ(RemoveWhitespaceContext(&both), 3u);
  EXPECT_EQ(both, "\xc2\xa0x \xc2\xa0");
  absl::string_view blank = " \t ";
  EXPECT_EQ(RemoveWhitespaceContext(&blank), 3u);
  EXPECT_EQ(blank, "");
}

TEST(RemoveUntilTest, ConsumesThroughTheSentinel) {
  absl::string_view text = "key=value";
  EXPECT_EQ(RemoveUntil(&text, '='), 4u);
  EXPECT_EQ(text, "value");
  text = "key=value";
  EXPECT_EQ(RemoveUntil(&text, '#'), 9u);
  EXPECT_EQ(text, "");
}

TEST(ConsumeLeadingDigitsTest, StopsAtTheFirstNonDigitAndRejectsOverflow) {
  absl::string_view text = "123abc";
  uint64_t value = 7;
  EXPECT_TRUE(ConsumeLeadingDigits(&text, &value));
  EXPECT_EQ(value, 123u);
  EXPECT_EQ(text, "abc");

  value = 7;
  EXPECT_FALSE(ConsumeLeadingDigits(&text, &value));
  EXPECT_EQ(value, 7u);
  EXPECT_EQ(text, "abc");

  text = "18446744073709551616";
  EXPECT_FALSE(ConsumeLeadingDigits(&text, &value));
  EXPECT_EQ(text, "18446744073709551616");
  EXPECT_EQ(value, 7u);
  text = "99999999999999999999";
  EXPECT_FALSE(ConsumeLeadingDigits(&text, &value));

  text = "18446744073709551615 ";
  EXPECT_TRUE(ConsumeLeadingDigits(&text, &value));
  EXPECT_EQ(value, 18446744073709551615u);
  EXPECT_EQ(text, " ");
}

TEST(FindIgnoreCaseTest, FromAPosition) {
  EXPECT_EQ(FindIgnoreCase("Hello World", "WORLD", 0), 6u);
  EXPECT_EQ(FindIgnoreCase("Hello World", "WORLD", 7), absl::string_view::npos);
  EXPECT_EQ(FindIgnoreCase("Hello", "", 3), 3u);
  EXPECT_EQ(FindIgnoreCase("Hello", "", 5), 5u);
  EXPECT_EQ(FindIgnoreCase("Hello", "", 6), absl::string_view::npos);
  EXPECT_EQ(FindIgnoreCase("abAB", "ab", 1), 2u);
}

TEST(CommonPrefixSuffixTest, AgreesWithByteByByteComparison) {
  EXPECT_EQ(FindLongestCommonPrefix("abcdefghij", "abcdefgxij"), "abcdefg");
  EXPECT_EQ(FindLongestCommonSuffix("running", "jumping"), "ing");
  EXPECT_EQ(FindLongestCommonSuffix("", "x"), "");
  // Every length around the word size, with the difference everywhere.
  for (size_t length = 0; length < 20; ++length) {
    const std::string a(length, 'q');
    for (size_t diff = 0; diff <= length; ++diff) {
      std::string b = a + "tail";
      if (diff < length) b[diff] = 'Q';
      const absl::string_view prefix = FindLongestCommonPrefix(a, b);
      EXPECT_EQ(prefix.size(), diff) << length << " " << diff;
      EXPECT_EQ(prefix.data(), a.data());
    }
  }
}

}  // namespace
}  // namespace VANTRx_strings
