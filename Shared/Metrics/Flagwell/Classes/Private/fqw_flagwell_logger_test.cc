#include "Shared/Metrics/Flagwell/Classes/Private/fqw_flagwell_logger.h"

#include <memory>
#include <string>
#include <vector>

#include "Shared/Metrics/Flagwell/Classes/Private/fqw_flagwell_logging_testing.h"
#include "Shared/Metrics/Flagwell/Classes/flagwell_log_events.pb.h"
#include "Shared/Metrics/Tallyhub/Classes/counters.pb.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_counters.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_file_utility.h"
#include "gtest/gtest.h"
#include "platform/device_info/device_info.h"

namespace {

class FlagwellLoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::DeviceInfo::SetIdentifierForVendorForTesting(absl::optional<std::string>("DEVICE"));
    VANTRx_TQHTallyhubFileUtility::setDefaultDirectory(directory_.path());
  }
  void TearDown() override {
    VANTRx_TQHTallyhubFileUtility::setDefaultDirectory(absl::nullopt);
    platform::DeviceInfo::SetIdentifierForVendorForTesting(absl::nullopt);
  }
  std::shared_ptr<VANTRx_FQWFlagwellLogger> Logger(std::map<std::string, FQWFlagNumber> flags,
                                                   absl::optional<std::string> directory) {
    return VANTRx_FQWFlagwellLogger::initWithClock(
        clock_, std::move(directory), nullptr, std::make_shared<FQWTestInternalFlags>(flags));
  }
  static std::shared_ptr<experiments::flagwell::logging::FlagwellLogEvent> Operation(
      const std::string& package) {
    auto event = std::make_shared<experiments::flagwell::logging::FlagwellLogEvent>();
    event->mutable_application_info()->set_package_name(package);
    return event;
  }

  // Per test: the shared writer keeps files of earlier tests open.
  ScopedUsageLogDirectory directory_{
      std::string("flagwell_logger_") +
      ::testing::UnitTest::GetInstance()->current_test_info()->name()};
  std::shared_ptr<FakeTQHClock> clock_ = std::make_shared<FakeTQHClock>();
};

TEST_F(FlagwellLoggerTest, OperationEventsOnlyWithLogEvents) {
  Logger({}, directory_.path())->logOperationEventWithExtension(Operation("off"), 1);
  EXPECT_TRUE(FQWLoggedEventsUnder(directory_.path()).empty());

  Logger({{"log_events", true}}, directory_.path())
      ->logOperationEventWithExtension(Operation("on"), 28);
  std::vector<FQWLoggedEvent> events = FQWLoggedEventsUnder(directory_.path());
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].logSource, 69);
  EXPECT_EQ(events[0].event.event_code(), 28);
  experiments::flagwell::logging::FlagwellLogEvent logged;
  ASSERT_TRUE(logged.ParseFromString(events[0].event.source_extension()));
  EXPECT_EQ(logged.application_info().package_name(), "on");
}

TEST_F(FlagwellLoggerTest, CountersBecomeOneEventOfLogSource70PerMessage) {
  std::shared_ptr<VANTRx_FQWFlagwellLogger> logger = Logger({}, directory_.path());
  VANTRx_TQHTallyhubCounters counters(clock_);
  tallyhub::counters::Counters dimension;
  dimension.set_uptime_millis(1);
  counters.incrementCounterWithName("a", nullptr, 0, 1);
  counters.incrementCounterWithName("b", &dimension, 0, 1);
  logger->logCounters(counters);
  EXPECT_FALSE(counters.countersProtosAndReset(false).has_value());
  std::vector<FQWLoggedEvent> events = FQWLoggedEventsUnder(directory_.path());
  ASSERT_EQ(events.size(), 2u);
  for (const FQWLoggedEvent& logged : events) {
    EXPECT_EQ(logged.logSource, 70);
    EXPECT_FALSE(logged.event.has_event_code());
    tallyhub::counters::Counters message;
    EXPECT_TRUE(message.ParseFromString(logged.event.source_extension()));
  }
}

TEST_F(FlagwellLoggerTest, CountingFollowsTheFlagsAndFlushes) {
  // Two increments reach the maximum of 2: one counters event.
  std::shared_ptr<VANTRx_FQWFlagwellLogger> logger =
      Logger({{"api_counters_max_count", int64_t{2}}}, directory_.path());
  EXPECT_TRUE(logger->shouldLogCounters());
  EXPECT_EQ(logger->maxCounterCount(), 2);
  logger->increaseCounterWithName("FlatFile-Sync");
  logger->increaseCounterWithName("FlatFile-Sync");
  logger->flushCountersToLogger();  // nothing left to flush
  EXPECT_EQ(FQWLoggedEventsUnder(directory_.path()).size(), 1u);

  std::shared_ptr<VANTRx_FQWFlagwellLogger> silent =
      Logger({{"log_counters", false}}, directory_.path());
  silent->increaseCounterWithName("FlatFile-Sync");
  silent->flushCountersToLogger();
  EXPECT_EQ(FQWLoggedEventsUnder(directory_.path()).size(), 1u);
}

TEST_F(FlagwellLoggerTest, TheFirstEventFixesTheLogDirectory) {
  std::shared_ptr<VANTRx_FQWFlagwellLogger> logger = Logger({{"log_events", true}}, absl::nullopt);
  EXPECT_EQ(logger->tallyhubLogDirectory(), absl::nullopt);
  logger->logOperationEventWithExtension(Operation("first"), 1);
  const absl::optional<std::string> fixed = VANTRx_TQHTallyhubFileUtility::defaultLogDirectory();
  EXPECT_EQ(logger->tallyhubLogDirectory(), fixed);
  VANTRx_TQHTallyhubFileUtility::setDefaultDirectory(directory_.path() + "/elsewhere");
  logger->logOperationEventWithExtension(Operation("second"), 1);
  EXPECT_EQ(logger->tallyhubLogDirectory(), fixed);
  EXPECT_EQ(FQWLoggedEventsUnder(*fixed).size(), 2u);
}

}  // namespace
