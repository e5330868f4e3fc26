// The one clock of the usage-log and flag libraries: every time stamp they
// make comes through these interfaces, so tests can substitute a fake.
#ifndef SHARED_METRICS_TALLYHUB_CLASSES_TQH_SYSTEM_CLOCK_H_
#define SHARED_METRICS_TALLYHUB_CLASSES_TQH_SYSTEM_CLOCK_H_

#include <cstdint>
#include <functional>
#include <memory>

#include "absl/time/time.h"

class KZPClock {
 public:
  virtual ~KZPClock() = default;
  // Wall-clock milliseconds since 1970-01-01 00:00:00 UTC.
  virtual int64_t currentTimeMilliseconds() const = 0;
  // Monotonic milliseconds from an arbitrary origin; runs during suspend.
  virtual int64_t uptimeMilliseconds() const = 0;
  virtual absl::Time now() const = 0;
  // Seconds from `date` to now: positive for a past date.
  virtual double elapsedTimeSince(absl::Time date) const = 0;
  virtual void scheduleAfterTimeInterval(double seconds,
                                         std::function<void()> block) = 0;
};

class TQHClockProtocol : public KZPClock {
 public:
  // The local time zone's offset from UTC, in seconds.
  virtual int64_t timezoneOffsetSeconds() const = 0;
};

class VANTRx_TQHSystemClock : public TQHClockProtocol {
 public:
  // Subscribes to the system-time-zone-changed notification for the life of
  // the object.
  VANTRx_TQHSystemClock();
  ~VANTRx_TQHSystemClock() override;
  VANTRx_TQHSystemClock(const VANTRx_TQHSystemClock&) = delete;
  VANTRx_TQHSystemClock& operator=(const VANTRx_TQHSystemClock&) = delete;

  // The process's clock, created on first use and never released.
  static std::shared_ptr<VANTRx_TQHSystemClock> systemClock();

  // Seconds since the epoch as whole milliseconds, truncated toward zero.
  static int64_t MillisecondsFromEpochSeconds(double seconds);

  int64_t currentTimeMilliseconds() const override;
  int64_t uptimeMilliseconds() const override;
  int64_t timezoneOffsetSeconds() const override;
  absl::Time now() const override;
  double elapsedTimeSince(absl::Time date) const override;
  // Not supported: a call is a fatal programming error.
  void scheduleAfterTimeInterval(double seconds,
                                 std::function<void()> block) override;

  // Rereads the system time zone (TZ), so the next offset reflects a change.
  void timeZoneDidChange();

 private:
  int64_t observer_token_;
};

// Posted by a host (or a test) when the system time zone changed.
inline constexpr char kSystemTimeZoneDidChangeNotification[] =
    "NSSystemTimeZoneDidChangeNotification";

#endif  // SHARED_METRICS_TALLYHUB_CLASSES_TQH_SYSTEM_CLOCK_H_
