#include <memory>
#include <string>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/corvin/mt/feature_function.h"

namespace {

using ::corvin_mt::FeatureFunction;
using ::corvin_mt::FeatureFunctionRegisterer;
using ::testing::IsSupersetOf;

TEST(FeatureRegistrationsTest, PhraseFeaturesAreRegisteredByAlias) {
  EXPECT_THAT(FeatureFunctionRegisterer::Aliases(),
              IsSupersetOf({"OFFLINE_CDEFAULT", "OFFLINE_DISTORTION",
                            "OFFLINE_LM", "OFFLINE_PHRASE"}));
  corvin_mt::FFSpec_FF spec;
  spec.set_name("OFFLINE_PHRASE");
  for (const std::string alias : {"OFFLINE_CDEFAULT", "OFFLINE_PHRASE"}) {
    std::unique_ptr<FeatureFunction> feature(
        FeatureFunctionRegisterer::CreateByAlias(alias, spec));
    ASSERT_NE(feature, nullptr);
    EXPECT_EQ(feature->GetFFName(), alias);
    EXPECT_EQ(feature->spec().name(), "OFFLINE_PHRASE");
    EXPECT_EQ(feature->GetNumStates(), 0);
    EXPECT_EQ(feature->GetValueSize(), 1);
    EXPECT_EQ(feature->GetCategory(), 0);
    EXPECT_FALSE(feature->HasBatchLookup());
  }
}

TEST(FeatureRegistrationsDeathTest, RegistryMistakesStop) {
  EXPECT_DEATH(FeatureFunctionRegisterer::GetByAlias("OfflinePhrase"),
               "Undefined alias \"OfflinePhrase\"");
  EXPECT_DEATH(FeatureFunctionRegisterer(
                   "OfflinePhrase2", "OFFLINE_PHRASE", "test", 0,
                   &corvin::base::ClassRegisterer<
                       FeatureFunction, corvin_mt::OfflinePhrase,
                       corvin_mt::FFSpec_FF>::Create),
               "Alias OFFLINE_PHRASE registered twice.");
}

}  // namespace
