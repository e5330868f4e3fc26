#include "Shared/Metrics/Tallyhub/Classes/tqh_system_clock.h"

#include <time.h>

#include <cmath>

#include "absl/log/log.h"
#include "platform/notifications/notification_center.h"

VANTRx_TQHSystemClock::VANTRx_TQHSystemClock() {
  observer_token_ = platform::NotificationCenter::DefaultCenter().AddObserver(
      kSystemTimeZoneDidChangeNotification, nullptr,
      [this](const platform::Notification&) { timeZoneDidChange(); });
}

VANTRx_TQHSystemClock::~VANTRx_TQHSystemClock() {
  platform::NotificationCenter::DefaultCenter().RemoveObserver(observer_token_);
}

std::shared_ptr<VANTRx_TQHSystemClock> VANTRx_TQHSystemClock::systemClock() {
  static const auto* const clock =
      new std::shared_ptr<VANTRx_TQHSystemClock>(
          std::make_shared<VANTRx_TQHSystemClock>());
  return *clock;
}

int64_t VANTRx_TQHSystemClock::MillisecondsFromEpochSeconds(double seconds) {
  return static_cast<int64_t>(std::trunc(seconds * 1000.0));
}

int64_t VANTRx_TQHSystemClock::currentTimeMilliseconds() const {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return MillisecondsFromEpochSeconds(static_cast<double>(now.tv_sec) +
                                      static_cast<double>(now.tv_nsec) * 1e-9);
}

int64_t VANTRx_TQHSystemClock::uptimeMilliseconds() const {
  // The boot-time clock keeps counting during suspend and ignores changes of
  // the wall clock.
  timespec now;
  clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

int64_t VANTRx_TQHSystemClock::timezoneOffsetSeconds() const {
  time_t now = time(nullptr);
  struct tm local;
  if (localtime_r(&now, &local) == nullptr) return 0;
  return local.tm_gmtoff;
}

absl::Time VANTRx_TQHSystemClock::now() const { return absl::Now(); }

double VANTRx_TQHSystemClock::elapsedTimeSince(absl::Time date) const {
  return absl::ToDoubleSeconds(now() - date);
}

void VANTRx_TQHSystemClock::scheduleAfterTimeInterval(
    double seconds, std::function<void()> block) {
  LOG(FATAL) << "scheduleAfterTimeInterval:block: is not supported";
}

void VANTRx_TQHSystemClock::timeZoneDidChange() { tzset(); }
