#include "nlp/corvin/mt/feature_function.h"

#include <string>

#include "gtest/gtest.h"
#include "nlp/corvin/mt/chart.h"

namespace corvin_mt {
namespace {

TEST(PhraseFeatureFunctionTest, ReadsItsValueAtItsOffset) {
  FFSpec_FF spec;
  spec.set_name("OFFLINE_PHRASE");
  OfflinePhrase feature(spec);
  EXPECT_EQ(feature.GetFFName(), "OFFLINE_PHRASE");
  EXPECT_EQ(feature.spec().name(), "OFFLINE_PHRASE");
  EXPECT_EQ(OfflineCDefault(spec).GetFFName(), "OFFLINE_CDEFAULT");
  EXPECT_EQ(feature.GetNumStates(), 0);
  EXPECT_EQ(feature.GetNumExposedStates(), 0);
  EXPECT_EQ(feature.GetValueSize(), 1);
  EXPECT_EQ(feature.GetCategory(), 0);
  EXPECT_FALSE(feature.HasBatchLookup());

  TrgPhrase target;
  target.ffs = corvin_base::HybridVectorT<unsigned long long, double>(3);
  target.ffs.mutable_dense()[0] = 1.0;
  target.ffs.mutable_dense()[2] = 0.1;
  const ChartEdge edge{nullptr, &target, 0, 0, 1};
  feature.set_offset(0);
  EXPECT_EQ(feature.GetFFScores(nullptr, &edge, FFSpec::NORMAL, nullptr)[0],
            1.0f);
  feature.set_offset(1);
  EXPECT_EQ(feature.GetFFScores(nullptr, &edge, FFSpec::NORMAL, nullptr)[0],
            0.0f);
  feature.set_offset(2);
  EXPECT_EQ(feature.GetFFScores(nullptr, &edge, FFSpec::BATCH, nullptr)[0],
            0.1f);
}

TEST(FFSpecExtensionsTest, OfflineLmSpecParsesAtStartUp) {
  FFSpec_FF_Config config;
  ASSERT_TRUE(config.ParseFromString(std::string("\xe2\x12\x02\x18\x03", 5)));
  ASSERT_TRUE(config.HasExtension(ff_offline_lm_spec));
  EXPECT_EQ(config.GetExtension(ff_offline_lm_spec).ngram_order(), 3u);
  EXPECT_TRUE(config.unknown_fields().empty());
}

}  // namespace
}  // namespace corvin_mt
