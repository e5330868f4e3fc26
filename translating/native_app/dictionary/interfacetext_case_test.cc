#include "translating/native_app/dictionary/interfacetext.h"

#include "gtest/gtest.h"

namespace translating::native_app::mergeddict {
namespace {

TEST(CapitalsTest, TwoCasedLettersAndNoneInLowerCase) {
  EXPECT_TRUE(IsWrittenInCapitals("CANCEL"));
  EXPECT_TRUE(IsWrittenInCapitals("OK"));
  EXPECT_TRUE(IsWrittenInCapitals("USB 3.0"));
  EXPECT_TRUE(IsWrittenInCapitals("\u00C4RGER!"));
  EXPECT_FALSE(IsWrittenInCapitals("A"));
  EXPECT_FALSE(IsWrittenInCapitals("A 1"));
  EXPECT_FALSE(IsWrittenInCapitals("Cancel"));
  EXPECT_FALSE(IsWrittenInCapitals("STRA\u00DFE"));  // ß is lower case
  EXPECT_FALSE(IsWrittenInCapitals("42"));
}

}  // namespace
}  // namespace translating::native_app::mergeddict
