#include "sdk_common/telemetry/vnr_nl_analytics_logger.h"

#include <vector>

#include "Shared/Metrics/Tallyhub/Classes/recording_tallyhub_client.h"
#include "gtest/gtest.h"
#include "platform/device_info/device_info.h"
#include "platform/event_transport/event_transport.h"
#include "sdk_common/telemetry/emberly_ml_sdk.pb.h"
#include "sdk_common/telemetry/telemetry_messages.h"
#include "sdk_common/telemetry/vnr_logging_transport.h"
#include "sdk_common/vnr_context.h"

namespace {

namespace ml_sdk = ::logs::proto::emberly::ml_sdk;

const std::shared_ptr<RecordingTallyhubClient> nl_client =
    RecordingTallyhubClient::RegisterForProcess();

class FakeClock : public VNRNLSystemClock {
 public:
  double systemUpTime() const override { return now; }
  double now = 1000.0;
};

class RecordingTransport : public VNRLoggingTransport {
 public:
  void transportLogEvent(const std::shared_ptr<VNRLogEvent>& event) override {
    events.push_back(*event);
  }
  std::string transportClassName() const override { return "RecordingTransport"; }
  std::vector<VNRLogEvent> events;
};

ml_sdk::EmberlyMlSdkLogEvent ParseNlEvent(const std::string& bytes) {
  ml_sdk::EmberlyMlSdkLogEvent event;
  EXPECT_TRUE(event.ParseFromString(bytes));
  return event;
}

class TelemetryTransportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    nl_client->TakeRecords();
    platform::event_transport::TakeSentEvents();
    VNRTallyhubTransport::clearAllInstances();
    VNRNLAnalyticsLogger::clearLoggerInstances();
    VNRNLAnalyticsLogger::setThrottlingDisabled(false);
  }
};

TEST_F(TelemetryTransportTest, UsageLogTransportWritesAnonymousEventsOfSource715) {
  auto context = VNRContext::defaultContext();
  auto transport = VNRTallyhubTransport::tallyhubTransportForContext(context);
  EXPECT_EQ(transport, VNRTallyhubTransport::tallyhubTransportForContext(VNRContext::init()));
  // The class's first use set up the client (the analytics logger has its
  // own once-only set-up); later calls do nothing.
  const int set_ups = nl_client->cachesDirectoryCalls();
  EXPECT_GE(set_ups, 1);
  EXPECT_EQ(nl_client->autoUploadStarts(), set_ups);
  VNRTallyhubTransport::setUpThirdPartyLogging();
  EXPECT_EQ(nl_client->cachesDirectoryCalls(), set_ups);
  EXPECT_EQ(nl_client->autoUploadStarts(), set_ups);

  auto event = std::make_shared<VNRLogEvent>();
  event->set_event_name(ml_sdk::ON_DEVICE_TRANSLATOR_CREATE);
  transport->transportLogEvent(event);
  auto records = nl_client->TakeRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].logSource, 715);
  EXPECT_TRUE(records[0].isAnonymous);
  auto written = ParseNlEvent(records[0].extensionBytes);
  EXPECT_EQ(written.event_name(), ml_sdk::ON_DEVICE_TRANSLATOR_CREATE);
  EXPECT_FALSE(written.system_info().has_is_tallyhub_client());
  EXPECT_TRUE(platform::event_transport::TakeSentEvents().empty());
}

TEST_F(TelemetryTransportTest, SplitTransportSendsMarkedCopiesAndKeepsTheEvent) {
  VNRSplitTransport split(VNRContext::defaultContext());
  auto event = std::make_shared<VNRLogEvent>();
  event->set_event_name(ml_sdk::REMOTE_MODEL_IS_DOWNLOADED);
  const std::string before = ml_sdk::transportBytes(*event);
  split.transportLogEvent(event);
  EXPECT_EQ(ml_sdk::transportBytes(*event), before);

  auto records = nl_client->TakeRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_TRUE(ParseNlEvent(records[0].extensionBytes).system_info().is_tallyhub_client());
  auto sent = platform::event_transport::TakeSentEvents();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].mappingID, "715");
  EXPECT_EQ(sent[0].target, 1000);
  auto copy = ParseNlEvent(sent[0].bytes);
  EXPECT_TRUE(copy.system_info().has_is_tallyhub_client());
  EXPECT_FALSE(copy.system_info().is_tallyhub_client());
  EXPECT_EQ(copy.event_name(), ml_sdk::REMOTE_MODEL_IS_DOWNLOADED);
}

TEST_F(TelemetryTransportTest, LoggerKeysAndTfLiteVersions) {
  auto context = VNRContext::defaultContext();
  auto tallyhub = VNRTallyhubTransport::tallyhubTransportForContext(context);
  auto split = std::make_shared<VNRSplitTransport>(context);
  EXPECT_EQ(VNRNLAnalyticsLogger::keyForContext(context, 2, tallyhub),
            "__VANTOR_DEFAULT|naturalLanguage|VNRTallyhubTransport");
  EXPECT_EQ(VNRNLAnalyticsLogger::keyForContext(nullptr, 9, nullptr), "(null)|(null)|(null)");
  auto a = VNRNLAnalyticsLogger::statsLoggerForContext(context, "2.2.0", tallyhub, 2);
  EXPECT_EQ(a, VNRNLAnalyticsLogger::statsLoggerForContext(context, "9.9.9", tallyhub, 2));
  EXPECT_EQ(a->sdkVersion(), "2.2.0");
  EXPECT_NE(a, VNRNLAnalyticsLogger::statsLoggerForContext(context, "2.2.0", split, 2));

  auto recording = std::make_shared<RecordingTransport>();
  const struct {
    bool short_factory;
    int32_t version;
    const char* expected;
  } cases[] = {{true, 0, "NA"}, {false, 3, "3"}, {false, 0, "0"}};
  for (const auto& c : cases) {
    VNRNLAnalyticsLogger::clearLoggerInstances();
    auto logger = c.short_factory
                      ? VNRNLAnalyticsLogger::statsLoggerForContext(context, "2.2.0", recording, 2)
                      : VNRNLAnalyticsLogger::statsLoggerForContext(
                            context, "2.2.0", recording, 2, c.version,
                            std::make_shared<FakeClock>());
    logger->logEvent(std::make_shared<VNRLogEvent>(), ml_sdk::ON_DEVICE_TRANSLATOR_CREATE);
    ASSERT_FALSE(recording->events.empty());
    EXPECT_EQ(recording->events.back().system_info().tflite_schema_version(), c.expected);
  }
}

TEST_F(TelemetryTransportTest, LogEventFillsSystemInformation) {
  platform::DeviceInfo::SetPreferredLanguagesForTesting(std::vector<std::string>{"de-DE", "en"});
  auto recording = std::make_shared<RecordingTransport>();
  VNRNLAnalyticsLogger logger(recording, "2.2.0", 2, -1, std::make_shared<FakeClock>());
  auto event = std::make_shared<VNRLogEvent>();
  event->mutable_system_info()->set_api_key("replaced");
  logger.logEvent(event, ml_sdk::ON_DEVICE_TRANSLATOR_TRANSLATE);
  platform::DeviceInfo::SetPreferredLanguagesForTesting(absl::nullopt);
  EXPECT_EQ(event->event_name(), ml_sdk::ON_DEVICE_TRANSLATOR_TRANSLATE);
  const auto& info = event->system_info();
  EXPECT_FALSE(info.has_api_key());
  EXPECT_EQ(info.ml_sdk_version(), "2.2.0");
  EXPECT_EQ(info.tflite_schema_version(), "NA");
  ASSERT_EQ(info.languages_size(), 2);
  EXPECT_EQ(info.languages(0), "de-DE");
  EXPECT_TRUE(info.is_standalone_vantor());
  EXPECT_FALSE(info.has_is_tallyhub_client());
  EXPECT_FALSE(info.has_ml_sdk_instance_id());
  ASSERT_EQ(recording->events.size(), 1u);
  // An unknown name is dropped.
  logger.logEvent(std::make_shared<VNRLogEvent>(), 12345);
  EXPECT_EQ(recording->events.size(), 1u);
}

TEST_F(TelemetryTransportTest, ThrottleCountsFromTheLastPassingEvent) {
  auto recording = std::make_shared<RecordingTransport>();
  auto clock = std::make_shared<FakeClock>();
  VNRNLAnalyticsLogger logger(recording, "2.2.0", 2, -1, clock);
  const struct {
    double at;
    int32_t name;
    bool passes;
  } steps[] = {
      {1000.0, 171, true},  {1029.9, 171, false}, {1030.0, 171, false},
      {1010.0, 173, true},  {1030.1, 171, true},  {1060.1, 171, false},
      {1060.2, 171, true},
  };
  size_t expected = 0;
  for (const auto& step : steps) {
    clock->now = step.at;
    logger.logThrottledEvent(std::make_shared<VNRLogEvent>(), step.name);
    if (step.passes) ++expected;
    EXPECT_EQ(recording->events.size(), expected) << step.at;
  }
  VNRNLAnalyticsLogger::setThrottlingDisabled(true);
  logger.logThrottledEvent(std::make_shared<VNRLogEvent>(), 171);
  logger.logThrottledEvent(std::make_shared<VNRLogEvent>(), 171);
  EXPECT_EQ(recording->events.size(), expected + 2);
  VNRNLAnalyticsLogger::setThrottlingDisabled(false);
  clock->now += 10;
  logger.logThrottledEvent(std::make_shared<VNRLogEvent>(), 171);
  EXPECT_EQ(recording->events.size(), expected + 2);  // the disabled passes were recorded
}

}  // namespace
