#include "nlp/common/internal/language_pair.h"

#include <set>
#include <string>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/identifiers/languagecodeconverter.h"
#include "i18n/languages/internal/languages.h"
#include "nlp/common/internal/language_name_to_code.h"
#include "nlp/nmt/data/public/language_util.h"
#include "util/task/status_matchers.h"

namespace nlp {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Pair;
using ::testing::StartsWith;
using ::util::testing::IsOkAndHolds;
using ::util::testing::StatusIs;
namespace L = i18n::languages;

// The code that the language identifiers make from a code text.
i18n_identifiers::LanguageCode CodeMadeFrom(const char* code) {
  return i18n_identifiers::LanguageCodeConverter::GetSingleton()->FromOther(
      nmt::data::LanguageCodeFromNameOrCode(code));
}

TEST(LanguageNameToCodeTest, NamesOfTheTableInAnyCase) {
  EXPECT_EQ(kLanguageNameToCode->size(), 65);
  const i18n_identifiers::LanguageCode farsi = CodeMadeFrom("fa");
  EXPECT_FALSE(farsi.ToString().empty());
  EXPECT_EQ(GetLanguageCode("Farsi"), farsi);
  EXPECT_EQ(GetLanguageCode("FARSI"), farsi);
  EXPECT_EQ(GetLanguageCode("farsi"), farsi);
  EXPECT_EQ(GetLanguageCode("Sorani"), GetLanguageCode("Central Kurdish"));
  EXPECT_EQ(GetLanguageCode("Sorani"), CodeMadeFrom("ckb"));
  EXPECT_EQ(GetLanguageCode("Chinese (Taiwan)"), CodeMadeFrom("zh-TW"));
  EXPECT_NE(GetLanguageCode("Chinese (Taiwan)"),
            GetLanguageCode("Chinese (China)"));
  // Not in the table: the enumeration's names and plain codes.
  EXPECT_EQ(GetLanguageCode("French"), CodeMadeFrom("fr"));
  EXPECT_EQ(GetLanguageCode("de"), CodeMadeFrom("de"));
}

TEST(LanguageNameToCodeTest, DisplayNamesIgnoreTheCaseOfCodes) {
  EXPECT_THAT(GetDisplayLanguageNames("ckb"),
              ElementsAre("central kurdish", "sorani"));
  EXPECT_THAT(GetDisplayLanguageNames("CKB"),
              ElementsAre("central kurdish", "sorani"));
  EXPECT_THAT(GetDisplayLanguageNames("fr"), IsEmpty());
  EXPECT_THAT(GetDisplayLanguageNames(""), IsEmpty());
  for (const char* code : {"zh-CN", "zh-cn", "ZH-CN"}) {
    EXPECT_THAT(GetDisplayLanguageNames(code), ElementsAre("chinese (china)"))
        << code;
  }
  EXPECT_THAT(GetDisplayLanguageNames("sat-latn"),
              ElementsAre("santali (latin)"));
}

TEST(LanguagePairTest, PairsFromNamesAndStrings) {
  EXPECT_THAT(GetLanguagePairFromNames("en", "German"),
              IsOkAndHolds(Pair(L::ENGLISH, L::GERMAN)));
  EXPECT_THAT(GetLanguagePairFromString("en:de", ":"),
              IsOkAndHolds(Pair(L::ENGLISH, L::GERMAN)));
  EXPECT_THAT(GetLanguagePairFromString("en->de", "->"),
              IsOkAndHolds(Pair(L::ENGLISH, L::GERMAN)));

  EXPECT_THAT(GetLanguagePairFromString("en", ":"),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Expected two languages separated by ':' but got 'en'"));
  EXPECT_THAT(GetLanguagePairFromString("en:de:fr", ":"),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       HasSubstr("but got 'en:de:fr'")));
  EXPECT_THAT(GetLanguagePairFromString("en:de", ""),
              StatusIs(absl::StatusCode::kInvalidArgument));
  EXPECT_THAT(GetLanguagePairFromString("xx:de", ":"),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       StartsWith("Could not parse language xx")));
  EXPECT_THAT(GetLanguagePairFromString("en:", ":"),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       StartsWith("Could not parse language")));
}

TEST(LanguagePairTest, Printing) {
  const LanguagePair pair(L::ENGLISH, L::GERMAN);
  const std::string english = LanguageName(L::ENGLISH);
  const std::string german = LanguageName(L::GERMAN);
  EXPECT_EQ(PrintLanguagePair(pair), english + " " + german);
  EXPECT_EQ(PrintLanguagePair(pair, nullptr, false), english + german);
  EXPECT_EQ(PrintLanguagePair(pair, "-", true), "en-de");
  EXPECT_EQ(PrintLanguageCodePair({"en", "de"}, nullptr), "ende");
  EXPECT_EQ(PrintLanguageCodePair({"en", "de"}, " to "), "en to de");
}

TEST(LanguagePairTest, CodePairs) {
  const std::string en = nmt::data::LanguageCodeFromNameOrCode("en");
  const std::string de = nmt::data::LanguageCodeFromNameOrCode("de");
  EXPECT_EQ(GetLanguageCodePairFromNames("", "", false),
            LanguageCodePair("und", "und"));
  EXPECT_EQ(GetLanguageCodePairFromString("en", "-", false),
            LanguageCodePair(en, "und"));
  EXPECT_EQ(GetLanguageCodePairFromString("en-de-fr", "-", false),
            LanguageCodePair(en, de));
  EXPECT_EQ(GetLanguageCodePairFromString("", ":", false),
            LanguageCodePair("und", "und"));
  EXPECT_EQ(GetLanguageCodePairFromNames("fil", "jv", true),
            LanguageCodePair("tl", "jw"));
  EXPECT_EQ(GetLanguageCodePairFromNames("zh-TW", "en-US", false),
            LanguageCodePair("zh-Hant", "en"));
}

TEST(LanguagePairTest, BackwardsCompatibleCodes) {
  EXPECT_EQ(GetBackwardsCompatibleLanguageCode("fil"), "tl");
  EXPECT_EQ(GetBackwardsCompatibleLanguageCode("jv"), "jw");
  EXPECT_EQ(GetBackwardsCompatibleLanguageCode("de"), "de");
  EXPECT_EQ(GetBackwardsCompatibleLanguageCode("de-DE"), "de");
  EXPECT_EQ(GetBackwardsCompatibleLanguageCode("zh-TW"), "zh-Hant");
}

}  // namespace
}  // namespace nlp
