#include "sdk_common/telemetry/vnr_analytics_logger.h"

#include <vector>

#include "Shared/Metrics/Tallyhub/Classes/recording_tallyhub_client.h"
#include "absl/log/capture_sink.h"
#include "absl/strings/str_cat.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "platform/event_transport/event_transport.h"
#include "platform/user_defaults/user_defaults.h"
#include "sdk_common/telemetry/emberly_ml_sdk.pb.h"
#include "sdk_common/vnr_context.h"
#include <unistd.h>

namespace {

namespace ml_sdk = ::logs::proto::emberly::ml_sdk;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

const std::shared_ptr<RecordingTallyhubClient> client =
    RecordingTallyhubClient::RegisterForProcess();

class FakeProcessInfo : public VNRProcessInfo {
 public:
  double systemUptime() const override { return now; }
  double now = 500.0;
};

std::shared_ptr<VANTRx_TQHTallyhubLogger> NewAnonymousLogger() {
  auto configuration = std::make_shared<VANTRx_TQHTallyhubLoggerConfiguration>(715);
  configuration->setAnonymous(true);
  return VANTRx_TQHTallyhubLogger::initWithConfiguration(configuration);
}

ml_sdk::EmberlyMlSdkLogEvent Parse(const std::string& bytes) {
  ml_sdk::EmberlyMlSdkLogEvent event;
  EXPECT_TRUE(event.ParseFromString(bytes));
  return event;
}

// Aggregates translation events by their options (source language); the
// duration is the event's input length.
class OptionsProvider : public VNRAggregationProvider {
 public:
  uint64_t durationMsFromLogEvent(const VNRLogEvent& event) override {
    return event.on_device_translation_log_event().input_length();
  }
  int32_t aggregationEventNameFromCommonLogEvent(const VNRLogEvent&) override { return name; }
  std::shared_ptr<const google::protobuf::MessageLite> aggregatedLogEventKeyFromLogEvent(
      const VNRLogEvent& event) override {
    if (!event.on_device_translation_log_event().has_options()) return nullptr;
    return std::make_shared<ml_sdk::TranslatorOptions>(
        event.on_device_translation_log_event().options());
  }
  std::shared_ptr<VNRLogEvent> aggregatedLogEventFromLogEventKey(
      const google::protobuf::MessageLite& key, uint32_t count,
      const ml_sdk::DurationStats& stats) override {
    flushed.push_back({static_cast<const ml_sdk::TranslatorOptions&>(key).source_language(),
                       count, stats});
    auto event = std::make_shared<VNRLogEvent>();
    event->set_event_name(ml_sdk::AGGREGATED_ON_DEVICE_OBJECT_INFERENCE);
    return event;
  }

  struct Flush {
    std::string source;
    uint32_t count;
    ml_sdk::DurationStats stats;
  };
  int32_t name = ml_sdk::AGGREGATED_ON_DEVICE_OBJECT_INFERENCE;
  std::vector<Flush> flushed;
};

std::shared_ptr<VNRLogEvent> TranslationEvent(const std::string& source, int length) {
  auto event = std::make_shared<VNRLogEvent>();
  auto* translation = event->mutable_on_device_translation_log_event();
  translation->mutable_options()->set_source_language(source);
  translation->set_input_length(length);
  return event;
}

class VNRAnalyticsLoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    client->TakeRecords();
    platform::event_transport::TakeSentEvents();
    VNRAnalyticsLogger::clearLoggerInstances();
    VNRAnalyticsLogger::setThrottlingDisabled(false);
    defaults_ = std::make_shared<platform::UserDefaults>(absl::StrCat(
        ::testing::TempDir(), "/analytics_defaults_", getpid(), ".json"));
    defaults_->RemoveObjectForKey(VNRSDKInstanceIDKey);
    for (int type = 0; type <= 6; ++type) {
      defaults_->RemoveObjectForKey(absl::StrCat(
          "com.quillon.emberly.ml.", *VNRAnalyticsLogger::moduleNameFromLoggerType(type),
          ".__VANTOR_DEFAULT.isStatsCollectionEnabled"));
    }
    process_info_ = std::make_shared<FakeProcessInfo>();
  }

  std::shared_ptr<VNRAnalyticsLogger> Logger(int64_t type, const std::string& sdk = "8.0.0") {
    return VNRAnalyticsLogger::statsLoggerForContext(
        VNRContext::defaultContext(), sdk, NewAnonymousLogger(),
        VNRCinderlogTransport::defaultTransport(), type, defaults_, "NA", process_info_);
  }

  std::shared_ptr<platform::UserDefaults> defaults_;
  std::shared_ptr<FakeProcessInfo> process_info_;
};

TEST_F(VNRAnalyticsLoggerTest, ChannelsByLoggerType) {
  Logger(0)->logEvent(std::make_shared<VNRLogEvent>(), ml_sdk::MODEL_DOWNLOAD);
  auto records = client->TakeRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].logSource, 715);
  EXPECT_TRUE(records[0].isAnonymous);
  auto written = Parse(records[0].extensionBytes);
  EXPECT_TRUE(written.system_info().is_tallyhub_client());
  EXPECT_TRUE(written.system_info().is_standalone_vantor());
  EXPECT_EQ(written.system_info().ml_sdk_version(), "8.0.0");
  EXPECT_EQ(written.system_info().tflite_schema_version(), "NA");
  EXPECT_EQ(written.system_info().app_id(), "org.lingoweave.Lingoweave");
  EXPECT_EQ(written.system_info().ml_sdk_instance_id().size(), 36u);
  EXPECT_TRUE(platform::event_transport::TakeSentEvents().empty());

  Logger(5)->logEvent(std::make_shared<VNRLogEvent>(), ml_sdk::REMOTE_CONFIG_FETCH);
  records = client->TakeRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_TRUE(Parse(records[0].extensionBytes).system_info().is_tallyhub_client());
  auto sent = platform::event_transport::TakeSentEvents();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].mappingID, "715");
  auto copy = Parse(sent[0].bytes);
  EXPECT_FALSE(copy.system_info().is_tallyhub_client());
  EXPECT_EQ(copy.event_name(), ml_sdk::REMOTE_CONFIG_FETCH);
}

TEST_F(VNRAnalyticsLoggerTest, FactoryKeysAndMissingContext) {
  auto first = Logger(0, "8.0.0");
  EXPECT_EQ(first, Logger(0, "9.0.0"));
  EXPECT_EQ(first->sdkVersion(), "8.0.0");
  EXPECT_NE(first, Logger(5));
  EXPECT_EQ(VNRAnalyticsLogger::keyForContext(VNRContext::defaultContext(), 5),
            "__VANTOR_DEFAULT|remoteConfig");
  EXPECT_EQ(first->statsEnabledKey(),
            "com.quillon.emberly.ml.commonDownloader.__VANTOR_DEFAULT.isStatsCollectionEnabled");

  absl::CaptureLogSink capture;
  EXPECT_EQ(VNRAnalyticsLogger::statsLoggerForContext(nullptr, "8.0.0", 0), nullptr);
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].severity, absl::LogSeverity::kWarning);
  EXPECT_THAT(capture.Lines()[0].message,
              HasSubstr("[I-VNR015000] Input context can not be nil: statsLoggerForContext:"));
}

TEST_F(VNRAnalyticsLoggerTest, ThrottleWindow) {
  auto logger = Logger(0);
  const struct {
    double at;
    bool passes;
  } steps[] = {{500.0, true}, {529.9, false}, {530.0, false}, {530.1, true}, {560.1, false},
               {560.2, true}};
  for (const auto& step : steps) {
    process_info_->now = step.at;
    logger->logThrottledEvent(std::make_shared<VNRLogEvent>(), ml_sdk::MODEL_DOWNLOAD);
    EXPECT_EQ(client->TakeRecords().size(), step.passes ? 1u : 0u) << step.at;
  }
  VNRAnalyticsLogger::setThrottlingDisabled(true);
  logger->logThrottledEvent(std::make_shared<VNRLogEvent>(), ml_sdk::MODEL_DOWNLOAD);
  logger->logThrottledEvent(std::make_shared<VNRLogEvent>(), ml_sdk::MODEL_DOWNLOAD);
  EXPECT_EQ(client->TakeRecords().size(), 2u);
  VNRAnalyticsLogger::setThrottlingDisabled(false);
  process_info_->now += 1;  // the disabled passes were recorded
  logger->logThrottledEvent(std::make_shared<VNRLogEvent>(), ml_sdk::MODEL_DOWNLOAD);
  EXPECT_TRUE(client->TakeRecords().empty());
}

TEST_F(VNRAnalyticsLoggerTest, StatsSwitchIsPerModuleAndLeavesTimestamps) {
  auto remote = Logger(5);
  auto downloader = Logger(0);
  remote->setStatsCollectionEnabled(false);
  EXPECT_FALSE(defaults_->BoolForKey(
      "com.quillon.emberly.ml.remoteConfig.__VANTOR_DEFAULT.isStatsCollectionEnabled"));
  EXPECT_TRUE(defaults_->HasKey(
      "com.quillon.emberly.ml.remoteConfig.__VANTOR_DEFAULT.isStatsCollectionEnabled"));
  remote->logThrottledEvent(std::make_shared<VNRLogEvent>(), ml_sdk::REMOTE_CONFIG_FETCH);
  remote->logEvent(std::make_shared<VNRLogEvent>(), ml_sdk::REMOTE_CONFIG_FETCH);
  EXPECT_TRUE(client->TakeRecords().empty());
  downloader->logEvent(std::make_shared<VNRLogEvent>(), ml_sdk::MODEL_DOWNLOAD);
  EXPECT_EQ(client->TakeRecords().size(), 1u);

  remote->setStatsCollectionEnabled(true);
  EXPECT_FALSE(defaults_->HasKey(
      "com.quillon.emberly.ml.remoteConfig.__VANTOR_DEFAULT.isStatsCollectionEnabled"));
  process_info_->now += 1;
  remote->logThrottledEvent(std::make_shared<VNRLogEvent>(), ml_sdk::REMOTE_CONFIG_FETCH);
  EXPECT_EQ(client->TakeRecords().size(), 1u);
  platform::event_transport::TakeSentEvents();
}

TEST_F(VNRAnalyticsLoggerTest, Statistics) {
  auto stats = VNRAnalyticsLogger::statisticsFromDurations({40, 10, 30, 20});
  ASSERT_NE(stats, nullptr);
  EXPECT_EQ(stats->min_ms(), 10u);
  EXPECT_EQ(stats->max_ms(), 40u);
  EXPECT_EQ(stats->first_quartile_ms(), 20u);
  EXPECT_EQ(stats->median_ms(), 30u);
  EXPECT_EQ(stats->third_quartile_ms(), 40u);
  EXPECT_EQ(stats->avg_ms(), 25u);
  stats = VNRAnalyticsLogger::statisticsFromDurations({3, 1, 2});
  EXPECT_EQ(std::vector<uint64_t>({stats->min_ms(), stats->max_ms(), stats->first_quartile_ms(),
                                   stats->median_ms(), stats->third_quartile_ms(),
                                   stats->avg_ms()}),
            std::vector<uint64_t>({1, 3, 1, 2, 3, 2}));
  stats = VNRAnalyticsLogger::statisticsFromDurations({7});
  EXPECT_EQ(stats->avg_ms(), 7u);
  EXPECT_EQ(stats->first_quartile_ms(), 7u);
  EXPECT_EQ(VNRAnalyticsLogger::statisticsFromDurations({}), nullptr);
}

TEST_F(VNRAnalyticsLoggerTest, AggregationFlushesOnceAWindow) {
  auto logger = Logger(6);
  OptionsProvider provider;
  logger->logThrottledEvent(TranslationEvent("fr", 5), ml_sdk::ON_DEVICE_TRANSLATOR_TRANSLATE,
                            &provider);
  ASSERT_EQ(provider.flushed.size(), 1u);
  EXPECT_EQ(provider.flushed[0].count, 1u);
  EXPECT_EQ(provider.flushed[0].stats.min_ms(), 5u);
  EXPECT_EQ(provider.flushed[0].stats.avg_ms(), 5u);
  client->TakeRecords();

  process_info_->now += 10;
  logger->logThrottledEvent(TranslationEvent("fr", 10), 171, &provider);
  logger->logThrottledEvent(TranslationEvent("de", 20), 171, &provider);
  logger->logThrottledEvent(TranslationEvent("fr", 30), 171, &provider);
  EXPECT_EQ(provider.flushed.size(), 1u);
  process_info_->now += 20.5;
  logger->logThrottledEvent(TranslationEvent("fr", 40), 171, &provider);
  ASSERT_EQ(provider.flushed.size(), 3u);
  // Sorted by the keys' hexadecimal text: "de" before "fr".
  EXPECT_EQ(provider.flushed[1].source, "de");
  EXPECT_EQ(provider.flushed[1].count, 1u);
  EXPECT_EQ(provider.flushed[2].source, "fr");
  EXPECT_EQ(provider.flushed[2].count, 3u);
  EXPECT_EQ(provider.flushed[2].stats.min_ms(), 10u);
  EXPECT_EQ(provider.flushed[2].stats.max_ms(), 40u);
  // Two aggregates logged under their own name (the throttled 171 also passed).
  int aggregates = 0;
  for (const auto& record : client->TakeRecords()) {
    if (Parse(record.extensionBytes).event_name() == ml_sdk::AGGREGATED_ON_DEVICE_OBJECT_INFERENCE)
      ++aggregates;
  }
  EXPECT_EQ(aggregates, 2);
}

TEST_F(VNRAnalyticsLoggerTest, ProviderFailuresAreLogged) {
  auto logger = Logger(6);
  OptionsProvider provider;
  absl::CaptureLogSink capture;
  provider.name = 0;
  logger->aggregateOnLogEvent(TranslationEvent("fr", 5), 0, &provider);
  provider.name = ml_sdk::AGGREGATED_ON_DEVICE_OBJECT_INFERENCE;
  logger->aggregateOnLogEvent(std::make_shared<VNRLogEvent>(), 0, &provider);
  EXPECT_TRUE(provider.flushed.empty());
  ASSERT_EQ(capture.Lines().size(), 2u);
  EXPECT_EQ(capture.Lines()[0].severity, absl::LogSeverity::kError);
  EXPECT_EQ(capture.Lines()[0].message,
            "[Vantor][I-VNR015001] Provider failed to parse aggregation event name.");
  EXPECT_EQ(capture.Lines()[1].message,
            "[Vantor][I-VNR015002] Provider failed to parse aggregation log event key.");
}

TEST_F(VNRAnalyticsLoggerTest, InstanceID) {
  auto logger = Logger(0);
  defaults_->SetString(VNRSDKInstanceIDKey, "");
  const std::string backup = logger->SDKInstanceID();
  ASSERT_EQ(backup.size(), 36u);
  EXPECT_EQ(backup[14], '4');
  EXPECT_EQ(defaults_->StringForKey(VNRSDKInstanceIDKey), backup);
  EXPECT_EQ(platform::UserDefaults(defaults_->path()).StringForKey(VNRSDKInstanceIDKey), backup);
  defaults_->SetString(VNRSDKInstanceIDKey, "stored-id");
  EXPECT_EQ(logger->SDKInstanceID(), "stored-id");
  EXPECT_EQ(defaults_->StringForKey(VNRSDKInstanceIDKey), "stored-id");
}

}  // namespace
