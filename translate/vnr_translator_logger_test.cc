#include "translate/vnr_translator_logger.h"

#include "Shared/Metrics/Tallyhub/Classes/recording_tallyhub_client.h"
#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "sdk_common/telemetry/emberly_ml_sdk.pb.h"
#include "sdk_common/vnr_context.h"
#include "translate/vnr_translator_options.h"

namespace {

namespace ml_sdk = ::logs::proto::emberly::ml_sdk;
using ::testing::HasSubstr;

const std::shared_ptr<RecordingTallyhubClient> logger_client =
    RecordingTallyhubClient::RegisterForProcess();

class TranslatorLoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTallyhubClient(logger_client);
    logger_client->TakeRecords();
    VNRTallyhubTransport::clearAllInstances();
    VNRNLAnalyticsLogger::clearLoggerInstances();
  }

  // The translator's set-up: its context's usage-log transport, type 2.
  static VNRTranslatorLogger NewLogger() {
    auto context = VNRContext::defaultContext();
    return VNRTranslatorLogger(VNRNLAnalyticsLogger::statsLoggerForContext(
        context, "2.2.0", VNRTallyhubTransport::tallyhubTransportForContext(context), 2));
  }

  static std::vector<ml_sdk::EmberlyMlSdkLogEvent> Written() {
    std::vector<ml_sdk::EmberlyMlSdkLogEvent> events;
    for (const auto& record : logger_client->TakeRecords()) {
      EXPECT_EQ(record.logSource, 715);
      EXPECT_TRUE(record.isAnonymous);
      events.emplace_back();
      EXPECT_TRUE(events.back().ParseFromString(record.extensionBytes));
    }
    return events;
  }
};

TEST_F(TranslatorLoggerTest, TranslationEvents) {
  VNRTranslatorOptions options(std::string("de"), std::string("en"));
  NewLogger().logThrottledTranslateEventWithOptions(options, 0, VNRSystemUptimeSeconds(), true,
                                                    std::string("abc"), std::string("xyz"), 0);
  auto events = Written();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].event_name(), 171);
  const auto& translation = events[0].on_device_translation_log_event();
  EXPECT_EQ(translation.input_length(), 3);
  EXPECT_EQ(translation.output_length(), 3);
  EXPECT_TRUE(translation.inference_common_log_event().has_error_code());
  EXPECT_EQ(translation.inference_common_log_event().error_code(), 0);
  EXPECT_TRUE(translation.inference_common_log_event().is_cold_call());
  EXPECT_LT(translation.inference_common_log_event().duration_ms(), 60000u);
  EXPECT_EQ(translation.options().source_language(), "de");
  EXPECT_EQ(translation.options().target_language(), "en");

  // The throttle of this context's logger drops the next one; a new logger
  // table lets the failure through.
  NewLogger().logThrottledTranslateEventWithOptions(options, 0, 0, false, std::string("a"),
                                                    std::string("b"), 0);
  EXPECT_TRUE(Written().empty());
  VNRNLAnalyticsLogger::clearLoggerInstances();
  NewLogger().logThrottledTranslateEventWithOptions(options, 9999, VNRSystemUptimeSeconds(),
                                                    false, std::string("\xC3\xA9t"),
                                                    absl::nullopt, 7);
  events = Written();
  ASSERT_EQ(events.size(), 1u);
  const auto& failed = events[0].on_device_translation_log_event();
  EXPECT_EQ(failed.input_length(), 3);  // "ét": two letters, three bytes
  EXPECT_EQ(failed.output_length(), 0);
  EXPECT_EQ(failed.inference_common_log_event().error_code(), 9999);
  EXPECT_EQ(failed.translate_result_status_code(), 7);
}

TEST_F(TranslatorLoggerTest, CreationCheckDeletionLoadAndDownloadEvents) {
  VNRTranslatorLogger logger = NewLogger();
  logger.logEventWithName(ml_sdk::ON_DEVICE_TRANSLATOR_CREATE);
  logger.logIsModelDownloadedEvent(true);
  logger.logDeleteDownloadedModelEvent(false);
  logger.logThrottledDownloadHttpResponseCode(404, 404);
  logger.logThrottledDownloadEventWithStatus(15);  // throttled by the previous 175
  logger.logThrottledDictLoadEventWithOptions(VNRTranslatorOptions(std::string("fr"),
                                                                   std::string("en")),
                                              0, VNRSystemUptimeSeconds(), true, 2);
  auto events = Written();
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[0].event_name(), 172);
  EXPECT_TRUE(events[0].has_on_device_translation_log_event());
  EXPECT_EQ(events[0].on_device_translation_log_event().ByteSizeLong(), 0u);
  EXPECT_EQ(events[1].event_name(), 251);
  EXPECT_EQ(events[1].is_model_downloaded_log_event().model_type(), 3);
  EXPECT_TRUE(events[1].is_model_downloaded_log_event().is_downloaded());
  EXPECT_EQ(events[2].event_name(), 252);
  EXPECT_EQ(events[2].delete_model_log_event().model_type(), 3);
  EXPECT_FALSE(events[2].delete_model_log_event().is_successful());
  EXPECT_EQ(events[3].event_name(), 175);
  EXPECT_EQ(events[3].on_device_translation_log_event().download_http_response_code(), 404);
  EXPECT_EQ(events[3].on_device_translation_log_event().status(), 404);
  EXPECT_EQ(events[4].event_name(), 173);
  EXPECT_EQ(events[4].on_device_translation_log_event().load_dictionary_error_code(), 2);
}

TEST_F(TranslatorLoggerTest, DurationIsWholeMillisecondsAndNeverNegative) {
  VNRTranslatorLogger logger = NewLogger();
  VNRTranslatorOptions options(std::string("de"), std::string("xx"));
  auto past = logger.translationLogEventWithOptions(options, 0, VNRSystemUptimeSeconds() - 2.5,
                                                    false);
  const uint64_t ms =
      past->on_device_translation_log_event().inference_common_log_event().duration_ms();
  EXPECT_GE(ms, 2500u);
  EXPECT_LT(ms, 60000u);
  EXPECT_FALSE(past->on_device_translation_log_event().options().has_target_language());
  auto future = logger.translationLogEventWithOptions(options, 0, VNRSystemUptimeSeconds() + 100,
                                                      false);
  EXPECT_EQ(future->on_device_translation_log_event().inference_common_log_event().duration_ms(),
            0u);
}

TEST_F(TranslatorLoggerTest, WithoutAUsageLogClientEventsAreDroppedWithOneWarning) {
  RegisterTallyhubClient(nullptr);
  ResetTallyhubDropWarningForTesting();
  absl::CaptureLogSink capture;
  VNRTranslatorLogger logger = NewLogger();
  logger.logEventWithName(ml_sdk::ON_DEVICE_TRANSLATOR_CREATE);
  logger.logIsModelDownloadedEvent(false);
  logger.logThrottledTranslateEventWithOptions(VNRTranslatorOptions(std::string("de"),
                                                                    std::string("en")),
                                               0, VNRSystemUptimeSeconds(), false,
                                               std::string("abc"), std::string("xyz"), 0);
  RegisterTallyhubClient(logger_client);
  EXPECT_TRUE(logger_client->TakeRecords().empty());
  int warnings = 0;
  for (const auto& line : capture.Lines()) {
    if (line.message.find("No usage-log client is registered") != std::string::npos) {
      EXPECT_EQ(line.severity, absl::LogSeverity::kWarning);
      ++warnings;
    }
  }
  EXPECT_EQ(warnings, 1);
}

}  // namespace
