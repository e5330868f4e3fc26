#include "i18n/translit/icu_transliteration.h"

#include "absl/status/status.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/utils/internal/icu_error_space.h"
#include "util/task/status.h"

namespace i18n_translit {
namespace {

TEST(IcuTransliterationTest, FromIdAndFromRules) {
  EXPECT_EQ(CreateICUInstance("Russian-Latin/BGN; Any-Latin")
                ->Transliterate("Привет"),
            "Privet");
  absl::Status status;
  ICUTransliteration rules("a > b ; c > d ;", &status);
  EXPECT_TRUE(status.ok());
  EXPECT_EQ(rules.Transliterate("abc"), "bbd");
  EXPECT_EQ(rules.Transliterate(""), "");
}

TEST(IcuTransliterationTest, BadRulesStoreTheFirstError) {
  absl::Status status;
  ICUTransliteration bad("a > ;; ) > (", &status);
  EXPECT_FALSE(status.ok());
  EXPECT_THAT(std::string(status.message()),
              ::testing::StartsWith("Error parsing rule at offset "));
  EXPECT_TRUE(util::HasErrorSpace(status, i18n_utils::IcuErrorSpace()));

  absl::Status earlier = absl::InternalError("earlier");
  ICUTransliteration also_bad("a > ;; ) > (", &earlier);
  EXPECT_EQ(earlier.message(), "earlier");
}

TEST(IcuTransliterationDeathTest, UnknownIdIsFatal) {
  EXPECT_DEATH(CreateICUInstance("No-Such-Transform"),
               "U_INVALID_ID.*No-Such-Transform");
}

}  // namespace
}  // namespace i18n_translit
