#include "i18n/identifiers/languageinfo.h"

#include <string>
#include <thread>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/identifiers/languagecode_testing.h"
#include "i18n/identifiers/likelysubtags.h"

namespace i18n_identifiers {
namespace {

using ::testing::Optional;

const LanguageInfo& Info() { return *LanguageInfo::GetSingleton(); }

std::string Text(const absl::optional<LanguageCode>& code) {
  return code.has_value() ? code->ToString() : "(none)";
}

TEST(LikelySubtagsTableTest, Rows) {
  Info().CheckIntegrity();
  const std::vector<std::pair<absl::string_view, absl::string_view>> rows(
      [] {
        std::vector<std::pair<absl::string_view, absl::string_view>> v;
        for (size_t i = 0; i < g_likely_subtags_size; ++i) {
          v.emplace_back(g_likely_subtags[i].key, g_likely_subtags[i].value);
        }
        return v;
      }());
  const auto value_of = [&](absl::string_view key) -> std::string {
    for (const auto& row : rows) {
      if (row.first == key) return std::string(row.second);
    }
    return "(none)";
  };
  EXPECT_EQ(value_of("iw"), "iw-Hebr-IL");
  EXPECT_EQ(value_of("und-Hebr"), "iw-Hebr-IL");
  EXPECT_EQ(value_of("und-IL"), "iw-Hebr-IL");
  EXPECT_EQ(value_of("he"), "(none)");
  EXPECT_EQ(value_of("ji"), "(none)");
  EXPECT_EQ(value_of("sh"), "sr-Latn-RS");
  EXPECT_EQ(value_of("in"), "in-Latn-ID");
  EXPECT_EQ(value_of("mo"), "mo-Latn-RO");
  EXPECT_EQ(value_of("und-419"), "es-Latn-419");
  EXPECT_EQ(value_of("und-Cpmn"), "und-Cpmn-CY");
  EXPECT_EQ(value_of("und-Ougr"), "oui-Ougr-143");
  for (const auto& row : rows) {
    // Every value is language-script-region.
    EXPECT_EQ(std::count(row.second.begin(), row.second.end(), '-'), 2)
        << row.first;
  }
}

TEST(LanguageInfoTest, AddLikelySubtags) {
  const struct {
    LanguageCode code;
    const char* likely;
  } kCases[] = {
      {Code("en"), "en-Latn-US"},
      {Code("und"), "en-Latn-US"},
      {Code("zh-TW"), "zh-Hant-TW"},
      {Code("zh-Hant"), "zh-Hant-TW"},
      {Code("zh-Hant-HK"), "zh-Hant-HK"},
      {Code("zh-US"), "zh-Hant-US"},
      {Code("he"), "iw-Hebr-IL"},
      {Code("und-419"), "es-Latn-419"},
      {Code("und-Hebr"), "iw-Hebr-IL"},
      {Code("und-AQ"), "und-Latn-AQ"},
      {Code("sr"), "sr-Cyrl-RS"},
      {Code("sh"), "sr-Latn-RS"},
      {Distinct("sh"), "sr-Latn-RS"},
      {Code("sr-ME"), "sr-Latn-ME"},
      {Code("pt-PT"), "pt-Latn-PT"},
      {Code("en-Zzzz-ZZ"), "en-Latn-US"},
      {Code("yue-Hans"), "yue-Hans-CN"},
      {Code("de-1901-u-co-phonebk"), "de-Latn-DE-1901-u-co-phonebk"},
      {Code("en-x-foo"), "en-Latn-US-x-foo"},
      {Code("ja-t-it"), "ja-Jpan-JP-t-it"},
      {LanguageCode::ROOT(), "(none)"},
      {Code("tlh"), "(none)"},
      {Code("x-bork"), "(none)"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Text(Info().AddLikelySubtags(c.code)), c.likely) << c.code;
    // The cached and the uncached answers agree.
    EXPECT_EQ(Text(LanguageInfoImpl().AddLikelySubtags(c.code)), c.likely)
        << c.code;
  }
}

TEST(LanguageInfoTest, MinimizeSubtags) {
  const struct {
    LanguageCode code;
    const char* minimal;
  } kCases[] = {
      {Code("en"), "en"},
      {Code("en-Latn-US"), "en"},
      {Code("zh-Hant-TW"), "zh-TW"},
      {Code("zh-TW"), "zh-TW"},
      {Code("zh-Hant"), "zh-Hant"},
      {Code("zh-Hans-CN"), "zh"},
      {Code("sr-Latn"), "sr-Latn"},
      {Code("sr-Latn-RS"), "sr-Latn"},
      // The input's language is kept.
      {Code("und"), "und"},
      {Distinct("sh"), "sr-Latn"},
      {Code("ar-EG-x-gulf"), "ar-x-gulf"},
      {Code("de-Latn-DE-1901"), "de-1901"},
      {Code("tlh"), "(none)"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Text(Info().MinimizeSubtags(c.code)), c.minimal) << c.code;
  }
}

TEST(LanguageInfoTest, ConcurrentCallsAgree) {
  std::vector<std::thread> threads;
  std::vector<std::string> results(8);
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&results, i] {
      for (int j = 0; j < 50; ++j) {
        results[i] = Text(Info().MinimizeSubtags(Code("fr-Latn-CA")));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::string& result : results) EXPECT_EQ(result, "fr-CA");
}

TEST(LanguageInfoTest, LikelyScriptAndRegion) {
  const ScriptCodeConverter* scripts = ScriptCodeConverter::GetSingleton();
  const CanonicalRegionConverter* regions =
      CanonicalRegionConverter::GetSingleton();
  const struct {
    const char* code;
    const char* script;
    const char* region;
  } kCases[] = {
      {"en", "Latn", "US"},   {"sr-ME", "Latn", "ME"}, {"ru-Latn", "Latn", "RU"},
      {"tlh", "Zzzz", "ZZ"},  {"tlh-Cyrl-UA", "Cyrl", "UA"},
      {"ja", "Jpan", "JP"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(scripts->ToOther(Info().GetLikelyScriptCode(Code(c.code))),
              c.script)
        << c.code;
    EXPECT_EQ(regions->ToOther(Info().GetLikelyRegionCode(Code(c.code))),
              c.region)
        << c.code;
  }
}

TEST(LanguageInfoTest, ScriptProperties) {
  for (const char* code : {"ar", "iw", "he", "fa", "ur", "en-Phlv"}) {
    EXPECT_TRUE(Info().IsRightToLeftLanguage(Code(code))) << code;
  }
  for (const char* code : {"en", "ja", "tlh"}) {
    EXPECT_FALSE(Info().IsRightToLeftLanguage(Code(code))) << code;
  }
  EXPECT_TRUE(LanguageInfo::IsRightToLeftScript(Phlv));
  EXPECT_TRUE(Info().HasCapitalization(Code("ru")));
  EXPECT_FALSE(Info().HasCapitalization(Code("zh")));
  EXPECT_FALSE(LanguageInfo::ScriptHasCapitalization(Zzzz));
  EXPECT_FALSE(LanguageInfo::IsRightToLeftScript(Zzzz));

  EXPECT_EQ(Info().GetScriptDensity(Code("ja")), 2);
  EXPECT_EQ(Info().GetScriptDensity(Code("ko")), 3);
  EXPECT_EQ(Info().GetScriptDensity(Code("zh")), 3);
  EXPECT_EQ(Info().GetScriptDensity(Code("am")), 2);
  EXPECT_EQ(Info().GetScriptDensity(Code("en")), 1);
  EXPECT_EQ(Info().GetScriptDensity(Code("tlh")), 1);
}

TEST(LanguageInfoTest, GetChineseScriptCode) {
  EXPECT_EQ(Info().GetChineseScriptCode(Code("zh")), Hans);
  EXPECT_EQ(Info().GetChineseScriptCode(Code("zh-TW")), Hant);
  EXPECT_EQ(Info().GetChineseScriptCode(Code("zh-Hant-HK")), Hant);
  EXPECT_EQ(Info().GetChineseScriptCode(Code("zh-Zzzz")), Zzzz);
  EXPECT_EQ(Info().GetChineseScriptCode(Code("ja")), Zzzz);
  EXPECT_EQ(Info().GetChineseScriptCode(Code("yue")), Zzzz);
}

TEST(LanguageInfoTest, GetCurrency) {
  const struct {
    const char* code;
    const char* currency;
  } kCases[] = {
      {"en", "USD"},        {"de", "EUR"},  {"en-GB", "GBP"},
      {"en-u-cu-eur", "EUR"}, {"ja", "JPY"}, {"und-AQ", "XXX"},
      {"tlh", "XXX"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Info().GetCurrency(Code(c.code)).text(), c.currency) << c.code;
  }
}

TEST(LanguageInfoTest, CreateLanguageCode) {
  const LanguageCode base = Code("sr-Latn-RS-u-nu-latn");
  const ScriptCode cyrillic = Cyrl;
  const ScriptCode unknown = Zzzz;
  const RegionCode montenegro = CanonicalRegionConverter::GetSingleton()
                                    ->FromOther(std::string("ME"));
  const VariantList variants = {"1994"};
  EXPECT_EQ(Info()
                .CreateLanguageCode(absl::nullopt, nullptr, nullptr, nullptr,
                                    base)
                .ToString(),
            "sr-Latn-RS-u-nu-latn");
  EXPECT_EQ(Info()
                .CreateLanguageCode(absl::nullopt, &cyrillic, &montenegro,
                                    nullptr, base)
                .ToString(),
            "sr-Cyrl-ME-u-nu-latn");
  EXPECT_EQ(Info()
                .CreateLanguageCode(Code("hr-HR"), nullptr, nullptr,
                                    &variants, base)
                .ToString(),
            "hr-Latn-RS-1994-u-nu-latn");
  // An explicit Zzzz is written out.
  EXPECT_EQ(Info()
                .CreateLanguageCode(absl::nullopt, &unknown, nullptr, nullptr,
                                    Code("en"))
                .ToString(),
            "en-Zzzz");
}

TEST(LanguageInfoDeathTest, EmptyLanguageIsAProgrammingError) {
  EXPECT_DEATH(Info().CreateLanguageCode(absl::nullopt, nullptr, nullptr,
                                         nullptr, LanguageCode::ROOT()),
               "!language.empty\\(\\)");
}

}  // namespace
}  // namespace i18n_identifiers
