#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_flags.h"

#include <memory>
#include <string>

#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_flags.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_testing.h"
#include "Shared/Metrics/Tallyhub/Classes/usage_log_support.pb.h"
#include "absl/flags/flag.h"
#include "gtest/gtest.h"
#include "platform/bundle_info/bundle_info.h"

namespace {

std::string SamplingRulesBytes(int32_t eventCode) {
  tallyhub::wire::LogSamplingRules rules;
  rules.add_rules()->set_event_code(eventCode);
  return rules.SerializeAsString();
}

TEST(TallyhubFlagsTest, WithoutAStoreEveryGetterAnswersItsDefault) {
  ScopedFlagwellStore none(nullptr);
  auto flags = VANTRx_TQHTallyhubFlags::init();
  EXPECT_EQ(flags->serverToken(), absl::nullopt);
  EXPECT_EQ(flags->autoUploadPeriodSeconds(), 900);
  EXPECT_EQ(flags->autoUploadLeewaySeconds(), 300);
  EXPECT_EQ(flags->autoUploadOnForegroundDelaySeconds(), 45);
  EXPECT_EQ(flags->defaultUploadPeriodMilliseconds(), 900000);
  EXPECT_EQ(flags->onForegroundUploadPeriodMilliseconds(), 14400000);
  EXPECT_EQ(flags->unmeteredOrDailyPeriodMilliseconds(), 86400000);
  EXPECT_EQ(flags->flagwellUpdatePeriodMilliseconds(), 7200000);
  EXPECT_EQ(flags->directoryConsideredOldPeriodMilliseconds(), 1209600000);
  EXPECT_EQ(flags->logFileAgeCutoffMilliseconds(), 604800000);
  EXPECT_EQ(flags->maxMetaCountersCount(), 200);
  EXPECT_EQ(flags->maxStorageSizeBytes(), 10485760);
  EXPECT_TRUE(flags->shouldLogMetaCounters());
  EXPECT_TRUE(flags->shouldFlushMetaCounters());
  EXPECT_TRUE(flags->shouldLogMetaEvents());
  EXPECT_TRUE(flags->batchUpload());
  EXPECT_FALSE(flags->shouldSampleAllLogSources());
  EXPECT_FALSE(flags->shouldEnableCachingOfIDFV());
  EXPECT_EQ(flags->collectForDebugUploadIntervalSeconds(), 5u);
  EXPECT_EQ(flags->collectForDebugCheckOnForegroundDelaySeconds(), 10u);
  EXPECT_TRUE(flags->logSamplingRulesEnabled());
  EXPECT_FALSE(flags->enablePerLogSourceStorageLimit());
  EXPECT_EQ(flags->logSamplingRulesForLogSource(715), nullptr);
  EXPECT_EQ(flags->allFlags()->packageName(),
            VANTRx_TQHTallyhubFlagwellConfiguration::flagwellPackageName());
  flags->update();  // a re-commit that fails the same way
  EXPECT_EQ(flags->maxStorageSizeBytes(), 10485760);
}

TEST(TallyhubFlagsTest, PackageNameCarriesTheBundleIdentifier) {
  std::string saved = absl::GetFlag(FLAGS_main_bundle_identifier);
  absl::SetFlag(&FLAGS_main_bundle_identifier, "com.example.app");
  EXPECT_EQ(VANTRx_TQHTallyhubFlagwellConfiguration::flagwellPackageName(),
            "com.quillon.ios.tallyhub#com.example.app");
  absl::SetFlag(&FLAGS_main_bundle_identifier, "");
  EXPECT_EQ(VANTRx_TQHTallyhubFlagwellConfiguration::flagwellPackageName(),
            "com.quillon.ios.tallyhub#");
  absl::SetFlag(&FLAGS_main_bundle_identifier, saved);
}

TEST(TallyhubFlagsTest, StoredValuesAreReadUnderTheirLiteralNames) {
  auto service = std::make_shared<FQWTestFlagwell>();
  service->SetCommitted(
      {FQWTestConfiguration({{"enable_caching_of_ifdv", true},
                             {"collect_for_debug_check_on_forground_delay_seconds", int64_t{77}},
                             {"log_file_age_cutoff_milliseconds", int64_t{-5}},
                             {"sampling_rules_for_log_source_7", FQWFlagBytes{SamplingRulesBytes(7)}},
                             {"sampling_rules_for_log_source_8", FQWFlagBytes{SamplingRulesBytes(8)}}},
                            "server-token", "", 1),
       nullptr});
  auto flags = VANTRx_TQHTallyhubFlags::initWithFlagwellFlags(
      VANTRx_FQWFlagwellFlags::initWithPackageName("tallyhub", "", service, false));
  EXPECT_EQ(flags->serverToken(), "server-token");
  EXPECT_TRUE(flags->shouldEnableCachingOfIDFV());
  EXPECT_EQ(flags->collectForDebugCheckOnForegroundDelaySeconds(), 77u);
  EXPECT_EQ(flags->logFileAgeCutoffMilliseconds(), -5) << "values are not clamped";

  auto seven = flags->logSamplingRulesForLogSource(7);
  ASSERT_NE(seven, nullptr);
  EXPECT_EQ(seven->rules(0).event_code(), 7);
  // One message flag per log source: its parse is reused.
  EXPECT_EQ(flags->logSamplingRulesForLogSource(7), seven);
  auto eight = flags->logSamplingRulesForLogSource(8);
  ASSERT_NE(eight, nullptr);
  EXPECT_EQ(eight->rules(0).event_code(), 8);
}

}  // namespace
