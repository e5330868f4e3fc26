#include "Shared/Metrics/Tallyhub/Classes/tqh_system_clock.h"

#include <stdlib.h>
#include <time.h>

#include <string>

#include "Shared/Metrics/Tallyhub/Classes/fake_clock.h"
#include "absl/time/clock.h"
#include "gtest/gtest.h"
#include "platform/notifications/notification_center.h"

namespace {

TEST(SystemClockTest, EpochMillisecondsTruncate) {
  EXPECT_EQ(VANTRx_TQHSystemClock::MillisecondsFromEpochSeconds(1.0009), 1000);
  EXPECT_EQ(VANTRx_TQHSystemClock::MillisecondsFromEpochSeconds(0.0), 0);
  EXPECT_EQ(VANTRx_TQHSystemClock::MillisecondsFromEpochSeconds(-1.0009),
            -1000);
  EXPECT_EQ(VANTRx_TQHSystemClock::MillisecondsFromEpochSeconds(
                1700000000.1239),
            1700000000123);
}

TEST(SystemClockTest, ReadsTheSystemClocks) {
  auto clock = VANTRx_TQHSystemClock::systemClock();
  EXPECT_EQ(clock, VANTRx_TQHSystemClock::systemClock());
  const int64_t wall = clock->currentTimeMilliseconds();
  EXPECT_NEAR(static_cast<double>(wall),
              static_cast<double>(absl::ToUnixMillis(absl::Now())), 1000.0);
  const int64_t first_uptime = clock->uptimeMilliseconds();
  absl::SleepFor(absl::Milliseconds(5));
  EXPECT_GE(clock->uptimeMilliseconds(), first_uptime + 4);

  EXPECT_NEAR(clock->elapsedTimeSince(absl::Now() - absl::Seconds(2)), 2.0,
              0.5);
  EXPECT_LT(clock->elapsedTimeSince(absl::Now() + absl::Seconds(60)), 0.0);
}

TEST(SystemClockTest, TimeZoneNotificationRereadsTheZone) {
  auto clock = VANTRx_TQHSystemClock::systemClock();
  const char* saved = getenv("TZ");
  const std::string saved_tz = saved ? saved : "";
  // POSIX signs are inverted: one hour east of UTC.
  setenv("TZ", "UTC-1", 1);
  platform::NotificationCenter::DefaultCenter().Post(
      kSystemTimeZoneDidChangeNotification, nullptr);
  EXPECT_EQ(clock->timezoneOffsetSeconds(), 3600);
  setenv("TZ", "UTC", 1);
  platform::NotificationCenter::DefaultCenter().Post(
      kSystemTimeZoneDidChangeNotification, nullptr);
  EXPECT_EQ(clock->timezoneOffsetSeconds(), 0);
  if (saved) {
    setenv("TZ", saved_tz.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

TEST(SystemClockDeathTest, SchedulingIsNotSupported) {
  EXPECT_DEATH(VANTRx_TQHSystemClock::systemClock()->scheduleAfterTimeInterval(
                   1.0, [] {}),
               "scheduleAfterTimeInterval:block: is not supported");
}

TEST(FakeClockTest, IsSettableAndAdvances) {
  FakeTQHClock clock;
  clock.SetNow(absl::FromUnixMillis(5000));
  clock.SetUptimeMilliseconds(10);
  clock.SetTimezoneOffsetSeconds(-7200);
  clock.Advance(absl::Milliseconds(1500));
  EXPECT_EQ(clock.currentTimeMilliseconds(), 6500);
  EXPECT_EQ(clock.uptimeMilliseconds(), 1510);
  EXPECT_EQ(clock.timezoneOffsetSeconds(), -7200);
  EXPECT_DOUBLE_EQ(clock.elapsedTimeSince(absl::FromUnixMillis(4500)), 2.0);
  int runs = 0;
  clock.scheduleAfterTimeInterval(3.0, [&runs] { ++runs; });
  clock.RunScheduled();
  EXPECT_EQ(runs, 1);
}

}  // namespace
