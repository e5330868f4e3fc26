#include "i18n/cjk/ja/i18n_yomira/base/number_util.h"

#include "gtest/gtest.h"

namespace i18n_yomira {
namespace {

TEST(NumberUtilTest, Numbers) {
  EXPECT_EQ(NumberUtil::SimpleAtoi("-42"), -42);
  EXPECT_EQ(NumberUtil::SimpleAtoi("2147483648"), 0);  // out of range
  EXPECT_EQ(NumberUtil::SimpleAtoi("4x"), 0);

  EXPECT_TRUE(NumberUtil::IsDecimalInteger("0123"));
  EXPECT_FALSE(NumberUtil::IsDecimalInteger(""));
  EXPECT_FALSE(NumberUtil::IsDecimalInteger("１"));

  EXPECT_TRUE(NumberUtil::IsArabicNumber("１２3"));
  EXPECT_FALSE(NumberUtil::IsArabicNumber(""));
  EXPECT_FALSE(NumberUtil::IsArabicNumber("12a"));
  // Decoding stops at the first invalid sequence; what precedes decides.
  EXPECT_TRUE(NumberUtil::IsArabicNumber("1\xFF" "a"));
  EXPECT_TRUE(NumberUtil::IsArabicNumber("\xFF"));
}

}  // namespace
}  // namespace i18n_yomira
