#include "i18n/icu/codepoints.h"

#include "gtest/gtest.h"

namespace {

TEST(CodePointsTest, FirstCodePoint) {
  EXPECT_EQ(velkicu::FirstCodePoint(""), 0xFFFD);
  EXPECT_EQ(velkicu::FirstCodePoint("\xE2\x82\xAC"
                                    "a"),
            0x20AC);
  EXPECT_EQ(velkicu::FirstCodePoint("ab"), 'a');
  EXPECT_EQ(velkicu::FirstCodePoint("\xF0\x9F\x98\x80"), 0x1F600);
  EXPECT_EQ(velkicu::FirstCodePoint("\xEF\xBF\xBD"), 0xFFFD);
  // Overlong, surrogate, above U+10FFFF, cut off, stray continuation byte.
  for (absl::string_view bad :
       {"\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82", "\x80x"}) {
    EXPECT_EQ(velkicu::FirstCodePoint(bad), 0xFFFD) << bad.size();
  }
}

TEST(CodePointsTest, SubstringByCodePoints) {
  const absl::string_view text =
      "a\xC3\xA9"
      "bc";
  EXPECT_EQ(velkicu::SubstringByCodePoints(text, 1, 2),
            "\xC3\xA9"
            "b");
  EXPECT_EQ(velkicu::SubstringByCodePoints(text, 10, 2), "");
  EXPECT_EQ(velkicu::SubstringByCodePoints(text, 0, 10), text);
  EXPECT_EQ(velkicu::SubstringByCodePoints(text, -3, 1), "a");
  EXPECT_EQ(velkicu::SubstringByCodePoints(text, 2, 0), "");
  EXPECT_EQ(velkicu::SubstringByCodePoints(text, 2, -1), "");
  // E2 82 is one maximal ill-formed prefix, FF another.
  EXPECT_EQ(velkicu::SubstringByCodePoints("x\xE2\x82\xFFy", 1, 2),
            "\xE2\x82\xFF");
  EXPECT_EQ(velkicu::SubstringByCodePoints("x\xE2\x82\xFFy", 3, 1), "y");
}

}  // namespace
