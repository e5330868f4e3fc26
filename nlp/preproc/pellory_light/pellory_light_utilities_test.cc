#include "nlp/preproc/pellory_light/pellory_light_utilities.h"

#include <string>

#include "absl/status/status.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"

namespace nlp {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::util::testing::IsOkAndHolds;
using ::util::testing::StatusIs;

TEST(PelloryLightUtilitiesTest, NormalizesLabels) {
  const struct {
    std::string label;
    std::string normalized;
  } kCases[] = {
      {"", "mttrain_srclang=und,mttrain_trglang=und"},
      // No "=": two empty values.
      {"en,de", "mttrain_srclang=und,mttrain_trglang=und"},
      {"mttrain_srclang=,mttrain_trglang=de",
       "mttrain_srclang=und,mttrain_trglang=de"},
      {"mttrain_srclang=English,mttrain_trglang=German",
       "mttrain_srclang=en,mttrain_trglang=de"},
      // Order decides, not the keys.
      {"mttrain_trglang=en,x=zh-TW", "mttrain_srclang=en,mttrain_trglang=zh-Hant"},
      {"a=GA,b=Ga", "mttrain_srclang=ga,mttrain_trglang=ga"},
  };
  for (const auto& c : kCases) {
    EXPECT_THAT(PelloryLightUtilities::GetNormalizedConfig(c.label),
                IsOkAndHolds(c.normalized))
        << c.label;
  }
  for (const char* label : {"en", "a=en,b=de,c=fr"}) {
    EXPECT_THAT(PelloryLightUtilities::GetNormalizedConfig(label),
                StatusIs(absl::StatusCode::kInvalidArgument,
                         std::string("Could not parse label '") + label + "'"));
  }
}

TEST(PelloryLightUtilitiesTest, LabelsOfPairs) {
  EXPECT_THAT(PelloryLightUtilities::GetNormalizedConfig("", ""),
              IsOkAndHolds("mttrain_srclang=und,mttrain_trglang=und"));
  EXPECT_THAT(PelloryLightUtilities::GetNormalizedConfig("fr", ""),
              IsOkAndHolds("mttrain_srclang=fr,mttrain_trglang=und"));
  EXPECT_EQ(PelloryLightUtilities::GetNormalizedConfig(
                {i18n::languages::ENGLISH, i18n::languages::GERMAN}),
            "mttrain_srclang=en,mttrain_trglang=de");
  EXPECT_EQ(PelloryLightUtilities::MakeLabel("en"),
            "mttrain_srclang=en,mttrain_trglang=und");
  EXPECT_EQ(PelloryLightUtilities::MakeLabel("German:en:fr"),
            "mttrain_srclang=de,mttrain_trglang=en");
}

TEST(PelloryLightUtilitiesTest, CodePairsOfLabels) {
  EXPECT_EQ(PelloryLightUtilities::GetLanguageCodePair(
                "mttrain_srclang=Farsi,mttrain_trglang=de"),
            std::make_pair(std::string("fa"), std::string("de")));
  // Names of the name table and of the language enumeration.
  EXPECT_EQ(PelloryLightUtilities::GetLanguageCodePair(
                "mttrain_srclang=chinese (taiwan),mttrain_trglang=German"),
            std::make_pair(std::string("zh-Hant"), std::string("de")));
  EXPECT_EQ(PelloryLightUtilities::GetLanguageCodePair("en"),
            std::make_pair(std::string("en"), std::string("und")));
}

TEST(PelloryLightUtilitiesTest, RewritesVariablesInSpecificationsOnly) {
  corvin_nn::PelloryPB config;
  config.add_extended_preproc_components("A/a:lang=${lang}:other=${other}");
  config.add_extended_preproc_components_src("B/b:l=${lang}${lang}");
  config.add_extended_preproc_components_trg("C/c:l=${lang}");
  corvin_nn::PelloryPB::Config* entry = config.add_config();
  entry->add_label("mttrain_srclang=${lang},mttrain_trglang=en");
  entry->add_src_todo("a_${lang}");
  config.set_version("${lang}");

  const corvin_nn::PelloryPB rewritten =
      PelloryLightUtilities::RewritePelloryProto(config, {{"lang", "de"}});
  EXPECT_THAT(rewritten.extended_preproc_components(),
              ElementsAre("A/a:lang=de:other=${other}"));
  EXPECT_THAT(rewritten.extended_preproc_components_src(),
              ElementsAre("B/b:l=dede"));
  EXPECT_THAT(rewritten.extended_preproc_components_trg(),
              ElementsAre("C/c:l=de"));
  EXPECT_EQ(rewritten.config(0).SerializeAsString(),
            config.config(0).SerializeAsString());
  EXPECT_EQ(rewritten.version(), "${lang}");

  // Only the main list is examined.
  EXPECT_THAT(PelloryLightUtilities::GetVariables(config),
              ElementsAre("lang", "other"));
  corvin_nn::PelloryPB deprecated_only;
  deprecated_only.add_extended_preproc_components_src("B/b:l=${lang}");
  deprecated_only.add_extended_preproc_components("D/d:x=1");
  EXPECT_THAT(PelloryLightUtilities::GetVariables(deprecated_only), IsEmpty());
  EXPECT_FALSE(PelloryLightUtilities::HasVariables(deprecated_only));
  EXPECT_TRUE(PelloryLightUtilities::HasVariables(config));
}

}  // namespace
}  // namespace nlp
