#include "nlp/nmt/data/public/language_util.h"

#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/strings/match.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "testing/fresh_process.h"
#include "i18n/identifiers/languagecodeconverter.h"
#include "i18n/identifiers/languagecodes.h"
#include "util/task/status_matchers.h"

namespace nlp {
namespace nmt {
namespace data {
namespace {

using ::i18n_identifiers::LanguageCode;
using ::testing::ElementsAre;
using ::util::testing::IsOkAndHolds;
using ::util::testing::StatusIs;

LanguageCode Code(const char* text) {
  return i18n_identifiers::LanguageCodeConverter::GetSingleton()->FromOther(
      text);
}

std::vector<std::string> PrivateTagLines(const absl::CaptureLogSink& sink) {
  std::vector<std::string> lines;
  for (const absl::CaptureLogSink::Line& line : sink.Lines()) {
    if (line.severity == absl::LogSeverity::kError &&
        absl::StartsWith(line.message, "Private tag not handled for: ")) {
      lines.push_back(line.message);
    }
  }
  return lines;
}

// The log limit counts for the whole process: this test comes first so that
// no other test has used it up when the binary runs all tests at once.
TEST(NormalizeLanguageCodeTest, UnhandledPrivateTagIsLoggedTenTimesAtMost) {
  // Ten lines for the whole process.
  lw_testing::ExpectInFreshProcess([] {
    absl::CaptureLogSink sink;
    EXPECT_EQ(NormalizeLanguageCode("en-x-i-default"), "und");
    EXPECT_THAT(PrivateTagLines(sink),
                ElementsAre("Private tag not handled for: en-x-i-default"));
    for (int i = 0; i < 15; ++i) {
      EXPECT_EQ(NormalizeLanguageCode("de-x-foo"), "und");
    }
    EXPECT_EQ(PrivateTagLines(sink).size(), 10u);
  });
}

TEST(NormalizeLanguageCodeTest, Texts) {
  const struct {
    const char* text;
    const char* normalized;
  } kCases[] = {
      {"en", "en"},
      {"en-US", "en"},
      {"en-Latn-US", "en"},
      {"en-GB", "en-GB"},
      {"es-419", "es-419"},
      {"zh", "zh"},
      {"zh-CN", "zh"},
      {"zh-Hans", "zh"},
      {"zh-Hans-CN", "zh"},
      {"zh-TW", "zh-Hant"},
      {"zh-Hant", "zh-Hant"},
      {"zh-Hant-TW", "zh-Hant"},
      {"zh-HK", "zh-HK"},
      {"pt", "pt"},
      {"pt-BR", "pt"},
      {"pt-PT", "pt-PT"},
      {"he", "iw"},
      {"iw", "iw"},
      {"in", "id"},
      {"id", "id"},
      {"nb", "no"},
      {"no", "no"},
      {"tl", "fil"},
      {"fil", "fil"},
      {"jw", "jv"},
      {"ji", "yi"},
      {"mo", "ro"},
      {"sh", "sr-Latn"},
      {"sr-Latn", "sr-Latn"},
      {"sr", "sr"},
      {"sr-ME", "sr-ME"},
      {"und", "und"},
      {"", ""},
      {"EN_us", "en"},
      {"not a tag", "und"},
      // Transform extensions.
      {"ja-t-it", "und"},
      {"en-t-ja-m0-ungegn", "und"},
      // Known private-use dialects.
      {"ar-x-gulf", "afb"},
      {"ar-EG-x-gulf", "afb"},
      {"ar-x-levant", "apc"},
      {"ca-x-valencia", "ca"},
      {"skr-x-sindhi", "skr"},
      {"skr-x-urdu", "skr"},
      {"nrf-x-gallo", "und"},
      {"zxx-x-foo", "zxx-x-foo"},
      // Languages without likely subtags.
      {"ber", "ber"},
      {"ber-MA", "ber"},
      {"oj", "oj"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(NormalizeLanguageCode(c.text), c.normalized) << c.text;
  }
}

TEST(NormalizeLanguageCodeTest, EnumerationValues) {
  using namespace i18n::languages;  // NOLINT
  EXPECT_EQ(NormalizeLanguageCode(PORTUGUESE), "pt");
  EXPECT_EQ(NormalizeLanguageCode(PORTUGUESE_B), "pt");
  EXPECT_EQ(NormalizeLanguageCode(PORTUGUESE_P), "pt-PT");
  EXPECT_EQ(NormalizeLanguageCode(CHINESE_T), "zh-Hant");
  EXPECT_EQ(NormalizeLanguageCode(CHINESE), "zh");
  EXPECT_EQ(NormalizeLanguageCode(HEBREW), "iw");
  EXPECT_EQ(NormalizeLanguageCode(MOLDAVIAN), "ro");
  EXPECT_EQ(NormalizeLanguageCode(UNKNOWN_LANGUAGE), "und");
}

TEST(NormalizeLanguageCodeTest, IsNormalized) {
  EXPECT_TRUE(IsNormalized("zh-Hant"));
  EXPECT_FALSE(IsNormalized("zh-TW"));
  EXPECT_FALSE(IsNormalized("ZH"));
  EXPECT_TRUE(IsNormalized(Code("zh-Hant")));
  EXPECT_FALSE(IsNormalized(Code("zh-TW")));
}

TEST(LanguageUtilTest, NamesAndBaseLanguages) {
  EXPECT_EQ(LanguageCodeFromNameOrCode("German"), "de");
  EXPECT_EQ(LanguageCodeFromNameOrCode("ChineseT"), "zh-Hant");
  EXPECT_EQ(LanguageCodeFromNameOrCode("Portuguese"), "pt");
  // Only a capital letter starts a name.
  EXPECT_EQ(LanguageCodeFromNameOrCode("DE"), "de");
  EXPECT_EQ(LanguageCodeFromNameOrCode("german"), "und");
  EXPECT_EQ(LanguageCodeFromNameOrCode("zh-TW"), "zh-Hant");
  EXPECT_EQ(LanguageCodeFromNameOrCode(""), "");

  const struct {
    const char* text;
    const char* base;
  } kCases[] = {
      {"he", "iw"}, {"zh-TW", "zh"}, {"pt-PT", "pt"}, {"pt-BR", "pt"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(GetBaseLanguage(c.text), c.base) << c.text;
    EXPECT_EQ(GetLegacyLanguageString(c.text), c.base) << c.text;
  }
  EXPECT_EQ(GetLegacyLanguageString("en-GB"), "en");
}

TEST(LanguageUtilTest, ValidateLanguage) {
  for (const char* text : {"UND", "und", "", "zh-TW", "en"}) {
    EXPECT_OK(ValidateLanguage(text)) << text;
  }
  EXPECT_THAT(ValidateLanguage("en-x-i-default"),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Invalid language code [en-x-i-default]"));
  EXPECT_THAT(ValidateLanguage("xyz"),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Invalid language code [xyz]"));
}

TEST(LanguageUtilTest, ParseAndNormalizeLanguageCode) {
  EXPECT_THAT(ParseAndNormalizeLanguageCode("zh-TW", REJECT_EMPTY),
              IsOkAndHolds(Code("zh-Hant")));
  EXPECT_THAT(ParseAndNormalizeLanguageCode("", ACCEPT_EMPTY),
              IsOkAndHolds(LanguageCode::ROOT()));
  EXPECT_THAT(ParseAndNormalizeLanguageCode("", REJECT_EMPTY),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Language code is the empty string."));
  EXPECT_THAT(ParseAndNormalizeLanguageCode("und", REJECT_EMPTY),
              IsOkAndHolds(i18n_identifiers::language_code::UNDEFINED()));
  for (const char* text : {"en-x-i-default", "ja-t-it"}) {
    EXPECT_THAT(ParseAndNormalizeLanguageCode(text, ACCEPT_EMPTY),
                StatusIs(absl::StatusCode::kInvalidArgument,
                         "Language code is not valid for use in Translate."))
        << text;
  }
  EXPECT_THAT(ParseAndNormalizeLanguageCode("e", ACCEPT_EMPTY),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Language code is ill-formed according to BCP-47."));
  EXPECT_THAT(ParseAndNormalizeLanguageCode("en-us.", ACCEPT_EMPTY),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Language code is ill-formed according to BCP-47."));
  EXPECT_THAT(ParseAndNormalizeLanguageCode("xyz", ACCEPT_EMPTY),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Language code is invalid according to BCP-47."));
}

TEST(LanguagePairTest, LessOrdersBySourceThenTarget) {
  const auto pair = [](const char* source, const char* target) {
    LanguagePair p;
    if (source != nullptr) p.set_source_language(source);
    if (target != nullptr) p.set_target_language(target);
    return p;
  };
  const LanguagePairLess less;
  EXPECT_TRUE(less(pair("de", "zh"), pair("en", "af")));
  EXPECT_FALSE(less(pair("en", "af"), pair("de", "zh")));
  EXPECT_TRUE(less(pair("en", "de"), pair("en", "fr")));
  EXPECT_TRUE(less(pair("en", "fr"), pair("en", "fr-CA")));
  EXPECT_TRUE(less(pair(nullptr, "fr"), pair("en", nullptr)));
  // An absent code is the empty text.
  EXPECT_FALSE(less(pair("en", nullptr), pair("en", "")));
  EXPECT_FALSE(less(pair("en", ""), pair("en", nullptr)));
  EXPECT_FALSE(less(pair("en", "fr"), pair("en", "fr")));
  // Bytes compare unsigned: a non-ASCII byte comes after ASCII.
  EXPECT_TRUE(less(pair("z", ""), pair("\xc3\xa9", "")));
}

TEST(LanguagePairTest, MessagesRoundTrip) {
  LanguagePairList list;
  LanguagePair* first = list.add_language_pairs();
  first->set_source_language("en");
  first->set_target_language("zh-Hant");
  list.add_language_pairs()->set_target_language("iw");
  EXPECT_EQ(list.GetTypeName(), "nlp.nmt.data.LanguagePairList");
  EXPECT_EQ(first->GetTypeName(), "nlp.nmt.data.LanguagePair");

  LanguagePairList parsed;
  ASSERT_TRUE(parsed.ParseFromString(list.SerializeAsString()));
  ASSERT_EQ(parsed.language_pairs_size(), 2);
  EXPECT_EQ(parsed.language_pairs(0).target_language(), "zh-Hant");
  EXPECT_FALSE(parsed.language_pairs(1).has_source_language());
  EXPECT_EQ(parsed.language_pairs(1).target_language(), "iw");
  // Field 1 before field 2, and only fields that are set.
  EXPECT_EQ(first->SerializeAsString(), std::string("\x0a\x02" "en"
                                                    "\x12\x07" "zh-Hant"));
}

}  // namespace
}  // namespace data
}  // namespace nmt
}  // namespace nlp
