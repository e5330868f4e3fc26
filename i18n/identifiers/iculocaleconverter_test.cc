#include "i18n/identifiers/iculocaleconverter.h"

#include <string>

#include "gtest/gtest.h"
#include "i18n/identifiers/languagecode_testing.h"
#include "i18n/identifiers/languagecodeconverter.h"

namespace i18n_identifiers {
namespace {

const IcuLocaleConverter& LocaleConverter() {
  return *IcuLocaleConverter::GetSingleton();
}

TEST(IcuLocaleConverterTest, ToOtherIsCachedPerCode) {
  const icu::Locale& first = LocaleConverter().ToOther(Code("zh-Hant-TW"));
  EXPECT_STREQ(first.getName(), "zh_Hant_TW");
  EXPECT_EQ(&LocaleConverter().ToOther(Code("zh-hant_tw")), &first);

  const std::unique_ptr<const icu::Locale> fresh =
      LocaleConverter().CreateOther(Code("zh-Hant-TW"));
  EXPECT_NE(fresh.get(), &first);
  EXPECT_EQ(*fresh, first);
}

TEST(IcuLocaleConverterTest, ExtensionsReachIcu) {
  const icu::Locale& locale =
      LocaleConverter().ToOther(Code("de@collation=phonebook"));
  EXPECT_STREQ(locale.getName(), "de@collation=phonebook");
}

TEST(IcuLocaleConverterTest, RoundTrips) {
  for (const char* text :
       {"zh-Hant-TW", "sr-Latn", "en-US", "und", "de-u-co-phonebk"}) {
    const LanguageCode code = Code(text);
    EXPECT_EQ(LocaleConverter().FromOther(LocaleConverter().ToOther(code)), code) << text;
    EXPECT_EQ(LocaleConverter().GetStatus(code), VALID) << text;
  }
}

TEST(IcuLocaleConverterTest, UnreadableInputs) {
  // A code whose text ICU rejects (the parser never makes one, so build it
  // directly).
  const LanguageCode rejected("en-us.");
  EXPECT_EQ(LocaleConverter().ToOther(rejected), icu::Locale("und"));
  EXPECT_EQ(LocaleConverter().GetStatus(rejected), ILL_FORMED);
  EXPECT_EQ(LocaleConverter().GetStatus(Code("x-bork")), PRIVATE_USE);

  EXPECT_EQ(LocaleConverter().FromOther(icu::Locale::getRoot()),
            LanguageCode::UNDEFINED());
  icu::Locale bogus;
  bogus.setToBogus();
  EXPECT_EQ(LocaleConverter().FromOther(bogus), LanguageCode::UNDEFINED());
  EXPECT_EQ(LocaleConverter().GetStatusFromOther(bogus), ILL_FORMED);
  EXPECT_EQ(LocaleConverter().GetStatusFromOther(icu::Locale("iw")), VALID);
  EXPECT_EQ(LocaleConverter().GetStatusFromOther(icu::Locale("xyz")), UNKNOWN);
  EXPECT_EQ(LocaleConverter().GetUnknown(), LanguageCode::UNDEFINED());
}

TEST(IcuLocaleConverterTest, FromOtherParsesIcuText) {
  EXPECT_EQ(LocaleConverter().FromOther(icu::Locale("he", "IL")).ToString(),
            "iw-IL");
  EXPECT_EQ(LocaleConverter().FromOther(icu::Locale("en_US@calendar=buddhist"))
                .ToString(),
            "en-US-u-ca-buddhist");
  // Asked again, from the cache.
  EXPECT_EQ(LocaleConverter().FromOther(icu::Locale("he", "IL")).ToString(),
            "iw-IL");
}

TEST(ICUWrapperTest, GetCurrency) {
  const ICUWrapper& icu = *ICUWrapper::GetSingleton();
  EXPECT_EQ(icu.GetCurrency("en-Latn-US", nullptr).text(), "USD");
  EXPECT_EQ(icu.GetCurrency("ja_JP", nullptr).text(), "JPY");
  EXPECT_EQ(icu.GetCurrency("en-US-u-cu-eur", nullptr).text(), "EUR");
  // No region, no data.
  EXPECT_EQ(icu.GetCurrency("en", nullptr).text(), "XXX");
  EXPECT_EQ(icu.GetCurrency("und-AQ", nullptr).text(), "XXX");

  const absl::Time in_2000 = absl::FromUnixSeconds(946684800 + 86400);
  EXPECT_EQ(icu.GetCurrency("de-DE", &in_2000).text(), "EUR");
  const absl::Time in_1990 = absl::FromUnixSeconds(631152000);
  EXPECT_EQ(icu.GetCurrency("de-DE", &in_1990).text(), "DEM");
}

}  // namespace
}  // namespace i18n_identifiers
