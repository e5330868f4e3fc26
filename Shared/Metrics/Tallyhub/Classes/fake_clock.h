// A settable clock for tests of the usage-log and flag libraries.
#ifndef SHARED_METRICS_TALLYHUB_CLASSES_FAKE_CLOCK_H_
#define SHARED_METRICS_TALLYHUB_CLASSES_FAKE_CLOCK_H_

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "Shared/Metrics/Tallyhub/Classes/tqh_system_clock.h"
#include "absl/synchronization/mutex.h"
#include "absl/time/time.h"

class FakeTQHClock : public TQHClockProtocol {
 public:
  int64_t currentTimeMilliseconds() const override {
    absl::MutexLock lock(&mutex_);
    return absl::ToUnixMillis(now_);
  }
  int64_t uptimeMilliseconds() const override {
    absl::MutexLock lock(&mutex_);
    return uptime_ms_;
  }
  int64_t timezoneOffsetSeconds() const override {
    absl::MutexLock lock(&mutex_);
    return offset_seconds_;
  }
  absl::Time now() const override {
    absl::MutexLock lock(&mutex_);
    return now_;
  }
  double elapsedTimeSince(absl::Time date) const override {
    return absl::ToDoubleSeconds(now() - date);
  }
  // Keeps the block; RunScheduled() runs the blocks kept so far.
  void scheduleAfterTimeInterval(double seconds,
                                 std::function<void()> block) override {
    absl::MutexLock lock(&mutex_);
    scheduled_.push_back(std::move(block));
  }

  void SetNow(absl::Time now) {
    absl::MutexLock lock(&mutex_);
    now_ = now;
  }
  void SetUptimeMilliseconds(int64_t uptime_ms) {
    absl::MutexLock lock(&mutex_);
    uptime_ms_ = uptime_ms;
  }
  void SetTimezoneOffsetSeconds(int64_t offset_seconds) {
    absl::MutexLock lock(&mutex_);
    offset_seconds_ = offset_seconds;
  }
  // Moves wall time and uptime forward together.
  void Advance(absl::Duration duration) {
    absl::MutexLock lock(&mutex_);
    now_ += duration;
    uptime_ms_ += absl::ToInt64Milliseconds(duration);
  }
  void RunScheduled() {
    std::vector<std::function<void()>> blocks;
    {
      absl::MutexLock lock(&mutex_);
      blocks.swap(scheduled_);
    }
    for (auto& block : blocks) block();
  }

 private:
  mutable absl::Mutex mutex_;
  absl::Time now_ = absl::FromUnixSeconds(1700000000);
  int64_t uptime_ms_ = 0;
  int64_t offset_seconds_ = 0;
  std::vector<std::function<void()>> scheduled_;
};

#endif  // SHARED_METRICS_TALLYHUB_CLASSES_FAKE_CLOCK_H_
