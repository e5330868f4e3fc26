#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_writer_logger.h"

#include <memory>
#include <string>
#include <vector>

#include "Shared/Metrics/Flagwell/Classes/device_experiment_ids.pb.h"
#include "Shared/Metrics/Flagwell/Classes/experiment_ids.pb.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_experiment_tokens.h"
#include "Shared/Metrics/Tallyhub/Classes/counters.pb.h"
#include "Shared/Metrics/Tallyhub/Classes/fake_clock.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_log_sampler.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_log_writer.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_log_writer_testing.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_counters.h"
#include "Shared/Metrics/Tallyhub/Classes/usage_log_wire.pb.h"
#include "absl/synchronization/mutex.h"
#include "gtest/gtest.h"
#include "platform/device_info/device_info.h"
#include "platform/toolbox_log/toolbox_logger.h"

namespace {

class LoggerToolboxCapture : public platform::ToolboxLogWriter {
 public:
  void LogMessage(absl::string_view line, int) override {
    absl::MutexLock lock(&mutex_);
    lines_.emplace_back(line);
  }
  bool Saw(absl::string_view text) {
    absl::MutexLock lock(&mutex_);
    for (const std::string& line : lines_) {
      if (absl::StrContains(line, text)) return true;
    }
    return false;
  }
  size_t count() {
    absl::MutexLock lock(&mutex_);
    return lines_.size();
  }

 private:
  absl::Mutex mutex_;
  std::vector<std::string> lines_;
};

class WriterLoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::DeviceInfo::SetIdentifierForVendorForTesting(absl::optional<std::string>("DEVICE"));
    auto logger = std::make_shared<platform::ToolboxLogger>();
    logger->set_writer(capture_);
    platform::ToolboxLogger::SetSharedLogger(logger);
  }
  void TearDown() override {
    platform::ToolboxLogger::SetSharedLogger(nullptr);
    platform::DeviceInfo::SetIdentifierForVendorForTesting(absl::nullopt);
    VANTRx_TQHTallyhubLogger::setEnabled(true);
  }

  std::shared_ptr<TQHTallyhubWriterLogger> Logger(bool anonymous,
                                                  TQHTallyhubLogTransformers transformers = {}) {
    auto logger = TQHTallyhubWriterLogger::initWithLogSource(715, std::string("acct"), anonymous,
                                                             directory_.path(), transformers);
    logger->setWriterForTesting(&writer_);
    return logger;
  }

  std::shared_ptr<LoggerToolboxCapture> capture_ = std::make_shared<LoggerToolboxCapture>();
  ScopedUsageLogDirectory directory_{"writer_logger"};
  VANTRx_TQHLogWriter writer_;
};

VANTRx_TQHTallyhubLogEvent::TokensPtr SomeTokens() {
  return VANTRx_FQWFlagwellExperimentTokens::initWithUser(std::string("acct"), absl::nullopt,
                                                          absl::nullopt);
}

TEST_F(WriterLoggerTest, AnonymousLoggersStampNoAccount) {
  VANTRx_TQHTallyhubLoggerConfiguration configuration(715);
  configuration.setObfuscatedVessaID(std::string("acct"));
  configuration.setAnonymous(true);
  configuration.setQosTier(2);
  auto logger = TQHTallyhubWriterLogger::initWithConfiguration(&configuration);
  auto event = logger->newEvent();
  EXPECT_EQ(event->obfuscatedVessaID(), "");
  EXPECT_TRUE(event->isAnonymousLog());
  EXPECT_EQ(event->qosTier(), 2);
  EXPECT_EQ(Logger(false)->newEvent()->obfuscatedVessaID(), "acct");
  EXPECT_EQ(TQHTallyhubWriterLogger::initWithConfiguration(nullptr), nullptr);
  EXPECT_TRUE(capture_->Saw("configuration must not be nil."));
}

TEST_F(WriterLoggerTest, AccountIdRules) {
  VANTRx_TQHTallyhubLogEvent event(715);
  event.setObfuscatedVessaID(std::string("a"));
  event.setObfuscatedVessaID(std::string("none"));
  EXPECT_EQ(event.obfuscatedVessaID(), "");
  event.setObfuscatedVessaID(std::string("a"));
  event.setObfuscatedVessaID(absl::nullopt);
  EXPECT_EQ(event.obfuscatedVessaID(), "");

  VANTRx_TQHTallyhubLogEvent anonymous(715, true);
  anonymous.setObfuscatedVessaID(std::string(""));
  EXPECT_EQ(capture_->count(), 0u);
  anonymous.setObfuscatedVessaID(std::string("x"));
  EXPECT_EQ(anonymous.obfuscatedVessaID(), "");
  EXPECT_TRUE(capture_->Saw("Cannot log obfuscatedVessaID when isAnonymousLog is YES."));
  anonymous.setBreadcrustOverride(std::string("b"));
  anonymous.addExperimentID(1);
  anonymous.addExperimentTokens(SomeTokens());
  EXPECT_TRUE(capture_->Saw("Cannot set breadcrust override when isAnonymousLog is YES."));
  EXPECT_TRUE(capture_->Saw("Cannot add experiment IDs when isAnonymousLog is YES."));
  EXPECT_TRUE(capture_->Saw("Cannot add experiment tokens when isAnonymousLog is YES."));
  anonymous.addTestCode(3);
  EXPECT_EQ(anonymous.testCodes(), std::vector<int32_t>{3});
}

TEST_F(WriterLoggerTest, BecomingAnonymousRemovesAccountDataForGood) {
  VANTRx_TQHTallyhubLogEvent event(715);
  event.setObfuscatedVessaID(std::string("acct"));
  event.addExperimentIDs({1, 2});
  event.addExperimentTokens(SomeTokens());
  event.setBreadcrustOverride(std::string("cookie"));
  event.setIsAnonymousLog(true);
  event.setIsAnonymousLog(false);
  EXPECT_EQ(event.obfuscatedVessaID(), "");
  EXPECT_EQ(event.experimentIDs(), absl::nullopt);
  EXPECT_EQ(event.experimentTokens(), absl::nullopt);
  EXPECT_EQ(event.breadcrustOverride(), absl::nullopt);
}

TEST_F(WriterLoggerTest, TransformerListsAreCompleted) {
  auto bare = Logger(false)->logTransformers();
  ASSERT_EQ(bare.size(), 2u);
  EXPECT_NE(dynamic_cast<VANTRx_TQHLogSampler*>(bare[0].get()), nullptr);
  EXPECT_NE(dynamic_cast<VANTRx_TQHFlagwellLogTransformer*>(bare[1].get()), nullptr);

  auto anonymous = Logger(true)->logTransformers();
  ASSERT_EQ(anonymous.size(), 1u);
  EXPECT_NE(dynamic_cast<VANTRx_TQHLogSampler*>(anonymous[0].get()), nullptr);

  auto own = std::make_shared<RecordingLogTransformer>();
  std::shared_ptr<TQHTallyhubLogTransformer> sampler = VANTRx_TQHLogSampler::init();
  auto kept = Logger(false, {own, sampler})->logTransformers();
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0], own);
  EXPECT_EQ(kept[1], sampler);
}

TEST_F(WriterLoggerTest, CopiesKeepTheirOwnLists) {
  VANTRx_TQHTallyhubLogEvent event(715);
  event.addExperimentTokens(SomeTokens());
  event.setEventCode(4);
  auto copy = event.copy();
  copy->addExperimentTokens(SomeTokens());
  EXPECT_EQ(event.experimentTokens()->size(), 1u);
  EXPECT_EQ(copy->experimentTokens()->size(), 2u);
  EXPECT_EQ(copy->eventCode(), 4);
  EXPECT_EQ(copy->eventTimeMilliseconds(), event.eventTimeMilliseconds());
}

TEST_F(WriterLoggerTest, WireForm) {
  VANTRx_TQHTallyhubLogEvent event(715, false, 11, 22, 33);
  tallyhub::counters::Bucket extension;
  extension.set_key(9);
  event.setExtension(extension);
  event.setExtensionData(std::string("raw"));
  event.addExperimentID(7);
  event.addTestCodes({5, 6, 7, 8});
  auto proto = toLogEventProto(event);
  EXPECT_EQ(proto->source_extension(), extension.SerializeAsString());
  EXPECT_EQ(std::vector<int32_t>(proto->test_code().begin(),
                                 proto->test_code().end()),
            (std::vector<int32_t>{5, 6, 7, 8}));
  EXPECT_EQ(proto->event_time_ms(), 11);
  EXPECT_EQ(proto->event_uptime_ms(), 22);
  EXPECT_EQ(proto->timezone_offset_seconds(), 33);
  EXPECT_FALSE(proto->has_event_code());
  EXPECT_FALSE(proto->has_event_flow_id());
  EXPECT_FALSE(proto->has_is_user_initiated());
  experiments::tidemark::DeviceExperimentIds ids;
  ASSERT_TRUE(ids.ParseFromString(proto->experiment_ids().clear_blob()));
  ASSERT_EQ(ids.always_size(), 1);
  EXPECT_EQ(ids.always(0), 7);

  VANTRx_TQHTallyhubLogEvent data_only(715, true, 0, 0, 0);
  data_only.setExtensionData(std::string("raw"));
  data_only.setEventCode(3);
  data_only.setIsUserInitiated(true);
  auto anonymous = toLogEventProto(data_only);
  EXPECT_EQ(anonymous->source_extension(), "raw");
  EXPECT_EQ(anonymous->event_code(), 3);
  EXPECT_TRUE(anonymous->is_user_initiated());
  EXPECT_FALSE(anonymous->has_experiment_ids());
  EXPECT_FALSE(anonymous->has_breadcrust_cookie_override());
}

TEST_F(WriterLoggerTest, CountersBecomeOneEventPerMessageInOrder) {
  auto recorder = std::make_shared<RecordingLogTransformer>(/*drop=*/true);
  auto logger = Logger(true, {recorder});
  VANTRx_TQHTallyhubCounters counters(std::make_shared<FakeTQHClock>());
  logger->logCounters(counters);
  writer_.flush();
  EXPECT_TRUE(recorder->seen().empty());

  tallyhub::counters::Bucket first, second;
  first.set_key(1);
  second.set_key(2);
  counters.incrementCounterWithName("a", nullptr, 0, 1);
  counters.incrementCounterWithName("a", &first, 0, 1);
  counters.incrementCounterWithName("a", &second, 0, 1);
  auto expected = counters.countersProtosAndReset(false);
  ASSERT_TRUE(expected.has_value());
  int modified = 0;
  logger->logCounters(counters, [&modified](VANTRx_TQHTallyhubLogEvent&) { ++modified; });
  writer_.flush();
  EXPECT_EQ(modified, 3);
  std::vector<std::string> wanted;
  for (const auto& message : *expected) wanted.push_back(message->SerializeAsString());
  EXPECT_EQ(recorder->seen(), wanted);
}

TEST_F(WriterLoggerTest, TheSwitchStopsAndResumesLogging) {
  auto recorder = std::make_shared<RecordingLogTransformer>(/*drop=*/true);
  auto logger = Logger(true, {recorder});
  VANTRx_TQHTallyhubLogger::disableLogging();
  EXPECT_FALSE(VANTRx_TQHTallyhubLogger::isEnabled());
  logger->logWithBlock([](VANTRx_TQHTallyhubLogEvent& event) { event.setEventCode(1); });
  VANTRx_TQHTallyhubLogger::setEnabled(true);
  logger->logWithBlock([](VANTRx_TQHTallyhubLogEvent& event) { event.setEventCode(2); });
  writer_.flush();
  EXPECT_EQ(recorder->seen(), std::vector<std::string>{"2"});
}

TEST_F(WriterLoggerTest, TheRealClientIsRegisteredAtLoad) {
  auto client = RegisteredTallyhubClient();
  ASSERT_NE(std::dynamic_pointer_cast<TQHTallyhubWriterClient>(client), nullptr);
  VANTRx_TQHTallyhubLoggerConfiguration configuration(715);
  EXPECT_NE(std::dynamic_pointer_cast<TQHTallyhubWriterLogger>(
                VANTRx_TQHTallyhubLogger::initWithConfiguration(
                    std::make_shared<VANTRx_TQHTallyhubLoggerConfiguration>(configuration))),
            nullptr);
  EXPECT_EQ(VANTRx_TQHTallyhubUploader::initWithAuthorizer(nullptr), nullptr);
}

}  // namespace
