#include "platform/dispatch/timer_source.h"

#include <functional>
#include <map>
#include <thread>
#include <utility>

#include "util/time/clock.h"

namespace platform {
namespace dispatch {

// One thread waits on the dispatch clock for the earliest deadline of all
// delayed work and timers.
class TimerScheduler {
 public:
  // Answers the entry's next deadline (InfiniteFuture: done).
  using Entry = std::function<absl::Time(absl::Time deadline, absl::Time now)>;

  static TimerScheduler& Shared() {
    static TimerScheduler* scheduler = new TimerScheduler();
    return *scheduler;
  }

  util::Clock* clock() {
    absl::MutexLock lock(&mutex_);
    return clock_;
  }

  void SetClock(util::Clock* clock) {
    absl::MutexLock lock(&mutex_);
    clock_ = clock != nullptr ? clock : util::Clock::RealClock();
    changed_ = true;
  }

  void Add(absl::Time deadline, Entry entry) {
    absl::MutexLock lock(&mutex_);
    entries_.emplace(deadline, std::move(entry));
    changed_ = true;
    if (!started_) {
      started_ = true;
      std::thread([this] { Run(); }).detach();
    }
  }

 private:
  TimerScheduler() : clock_(util::Clock::RealClock()) {}

  void Run() {
    absl::MutexLock lock(&mutex_);
    for (;;) {
      changed_ = false;
      if (entries_.empty()) {
        mutex_.Await(absl::Condition(&changed_));
        continue;
      }
      const absl::Time deadline = entries_.begin()->first;
      const absl::Time now = clock_->TimeNow();
      if (now < deadline) {
        clock_->AwaitWithDeadline(&mutex_, absl::Condition(&changed_), deadline);
        continue;
      }
      Entry entry = std::move(entries_.begin()->second);
      entries_.erase(entries_.begin());
      mutex_.Unlock();
      const absl::Time next = entry(deadline, now);
      mutex_.Lock();
      if (next != absl::InfiniteFuture()) entries_.emplace(next, std::move(entry));
    }
  }

  absl::Mutex mutex_;
  util::Clock* clock_ ABSL_GUARDED_BY(mutex_);
  std::multimap<absl::Time, Entry> entries_ ABSL_GUARDED_BY(mutex_);
  bool changed_ ABSL_GUARDED_BY(mutex_) = false;
  bool started_ ABSL_GUARDED_BY(mutex_) = false;
};

util::Clock* DispatchClock() { return TimerScheduler::Shared().clock(); }

void SetDispatchClockForTesting(util::Clock* clock) { TimerScheduler::Shared().SetClock(clock); }

absl::Time DispatchNow() { return DispatchClock()->TimeNow(); }

void Queue::AsyncAfter(absl::Duration delay, Block block) {
  if (!block) return;
  if (delay <= absl::ZeroDuration()) {
    Async(std::move(block));
    return;
  }
  TimerScheduler& scheduler = TimerScheduler::Shared();
  scheduler.Add(scheduler.clock()->TimeNow() + delay,
                [self = shared_from_this(), block = std::move(block)](absl::Time, absl::Time) {
                  self->Async(block);
                  return absl::InfiniteFuture();
                });
}

std::shared_ptr<TimerSource> TimerSource::Create(std::shared_ptr<Queue> queue) {
  if (queue == nullptr) return nullptr;
  return std::shared_ptr<TimerSource>(new TimerSource(std::move(queue)));
}

TimerSource::~TimerSource() = default;

void TimerSource::SetTimer(absl::Time start, absl::Duration interval, absl::Duration leeway) {
  absl::MutexLock lock(&mutex_);
  start_ = start;
  interval_ = interval;
  leeway_ = leeway;
  ++generation_;
  if (resumed_ && !cancelled_) ScheduleLocked();
}

void TimerSource::SetEventHandler(Block handler) {
  absl::MutexLock lock(&mutex_);
  if (!cancelled_) handler_ = std::move(handler);
}

void TimerSource::Resume() {
  absl::MutexLock lock(&mutex_);
  if (resumed_ || cancelled_) return;
  resumed_ = true;
  ScheduleLocked();
}

void TimerSource::ScheduleLocked() {
  if (start_ == absl::InfiniteFuture()) return;
  std::weak_ptr<TimerSource> weak = weak_from_this();
  const int64_t generation = generation_;
  TimerScheduler::Shared().Add(start_, [weak, generation](absl::Time deadline, absl::Time now) {
    std::shared_ptr<TimerSource> timer = weak.lock();
    return timer == nullptr ? absl::InfiniteFuture() : timer->Fire(generation, deadline, now);
  });
}

absl::Time TimerSource::Fire(int64_t generation, absl::Time deadline, absl::Time now) {
  absl::MutexLock lock(&mutex_);
  if (cancelled_ || generation != generation_) return absl::InfiniteFuture();
  if (handler_) queue_->Async(handler_);
  ++fire_count_;
  if (interval_ <= absl::ZeroDuration()) return absl::InfiniteFuture();
  // Fires missed while the clock jumped are coalesced into this one.
  absl::Time next = deadline + interval_;
  if (next <= now) next = now + interval_;
  return next;
}

void TimerSource::Cancel() {
  Block handler;
  {
    absl::MutexLock lock(&mutex_);
    cancelled_ = true;
    handler.swap(handler_);
  }
  // Dropped outside the lock: it may own this timer.
}

bool TimerSource::IsCancelled() const {
  absl::MutexLock lock(&mutex_);
  return cancelled_;
}

absl::Duration TimerSource::interval() const {
  absl::MutexLock lock(&mutex_);
  return interval_;
}

absl::Duration TimerSource::leeway() const {
  absl::MutexLock lock(&mutex_);
  return leeway_;
}

int64_t TimerSource::fire_count() const {
  absl::MutexLock lock(&mutex_);
  return fire_count_;
}

}  // namespace dispatch
}  // namespace platform
