#include "util/time/clock.h"

#include <atomic>
#include <utility>
#include <vector>

#include "absl/log/log.h"
#include "absl/time/clock.h"
#include "base/once.h"
#include "base/scheduling/sync_hooks.h"

namespace util {
namespace {

class RealTimeClock : public Clock {
 public:
  ~RealTimeClock() override {
    LOG(FATAL) << "RealTimeClock should never be destroyed";
  }
  absl::Time TimeNow() override { return absl::Now(); }
  void Sleep(absl::Duration d) override { VANTRx_AbslInternalSleepFor(d); }
  void SleepUntil(absl::Time wakeup_time) override {
    const absl::Duration d = wakeup_time - absl::Now();
    if (d > absl::ZeroDuration()) Sleep(d);
  }
  bool AwaitWithDeadline(absl::Mutex* mu, const absl::Condition& cond,
                         absl::Time deadline) override {
    return mu->AwaitWithDeadline(cond, deadline);
  }
};

std::atomic<uint32_t> real_clock_once{0};
Clock* real_clock = nullptr;

void CreateRealClock() { real_clock = new RealTimeClock; }

}  // namespace

Clock* Clock::RealClock() {
  if (real_clock_once.load(std::memory_order_acquire) != kQuillonOnceDone) {
    QuillonOnceInternalInitSchedCoopAndKernel(&real_clock_once,
                                              &CreateRealClock);
  }
  return real_clock;
}

Clock::~Clock() = default;

// Shared by the waiting thread and the clock, which may wake it after the
// waiter has left.
class SimulatedClock::WakeUpInfo {
 public:
  WakeUpInfo(absl::Mutex* mu, const absl::Condition& cond)
      : mu_(mu), cond_(cond) {}

  // Run by the waiter holding its mutex.
  bool DeadlineReachedOrCondition() const {
    return deadline_reached_ || cond_.Eval();
  }
  const bool* deadline_reached() const { return &deadline_reached_; }

  void WakeUp() {
    {
      absl::MutexLock lock(&info_mu_);
      if (cancelled_) return;  // the waiter and its mutex may be gone
      woken_ = true;
    }
    absl::MutexLock lock(mu_);
    deadline_reached_ = true;
  }

  // The waiter leaves; true when a wake-up is under way.
  bool Cancel() {
    absl::MutexLock lock(&info_mu_);
    cancelled_ = true;
    return woken_;
  }

 private:
  absl::Mutex* const mu_;
  const absl::Condition cond_;
  bool deadline_reached_ = false;  // under *mu_
  absl::Mutex info_mu_;
  bool cancelled_ ABSL_GUARDED_BY(info_mu_) = false;
  bool woken_ ABSL_GUARDED_BY(info_mu_) = false;
};

SimulatedClock::SimulatedClock(absl::Time start)
    : now_(start), wakeup_calls_(new WakeUpMap) {}

SimulatedClock::~SimulatedClock() {
  std::unique_ptr<WakeUpMap> remaining;
  {
    absl::MutexLock lock(&lock_);
    remaining = std::move(wakeup_calls_);
  }
  for (auto& entry : *remaining) entry.second->WakeUp();
}

absl::Time SimulatedClock::TimeNow() {
  absl::ReaderMutexLock lock(&lock_);
  return now_;
}

void SimulatedClock::Sleep(absl::Duration d) { SleepUntil(TimeNow() + d); }

void SimulatedClock::SleepUntil(absl::Time wakeup_time) {
  absl::Mutex mu;
  static constexpr bool kNever = false;
  absl::MutexLock lock(&mu);
  AwaitWithDeadline(&mu, absl::Condition(&kNever), wakeup_time);
}

bool SimulatedClock::AwaitWithDeadline(absl::Mutex* mu,
                                       const absl::Condition& cond,
                                       absl::Time deadline) {
  mu->AssertReaderHeld();
  std::shared_ptr<WakeUpInfo> info;
  {
    absl::MutexLock lock(&lock_);
    ++num_await_calls_;
    if (deadline > now_) {
      info = std::make_shared<WakeUpInfo>(mu, cond);
      // Equal deadlines keep their order of insertion.
      wakeup_calls_->emplace(deadline, info);
    }
  }
  if (info == nullptr) return cond.Eval();
  mu->Await(absl::Condition(
      +[](const WakeUpInfo* i) { return i->DeadlineReachedOrCondition(); },
      static_cast<const WakeUpInfo*>(info.get())));
  if (info->Cancel()) {
    // The clock is waking us: it still takes our mutex.
    mu->Await(absl::Condition(info->deadline_reached()));
  }
  return cond.Eval();
}

void SimulatedClock::UpdateTime(absl::Time t, bool advance, absl::Duration d) {
  std::vector<std::shared_ptr<WakeUpInfo>> due;
  {
    absl::MutexLock lock(&lock_);
    now_ = advance ? now_ + d : t;
    const auto end = wakeup_calls_->upper_bound(now_);
    for (auto it = wakeup_calls_->begin(); it != end; ++it) {
      due.push_back(std::move(it->second));
    }
    wakeup_calls_->erase(wakeup_calls_->begin(), end);
  }
  for (const auto& info : due) info->WakeUp();
}

void SimulatedClock::SetTime(absl::Time t) {
  UpdateTime(t, false, absl::ZeroDuration());
}

void SimulatedClock::AdvanceTime(absl::Duration d) {
  UpdateTime(absl::InfinitePast(), true, d);
}

void SimulatedClock::WaitUntilThreadsAsleep(int n) {
  struct Target {
    const SimulatedClock* clock;
    int64_t expected;
  };
  absl::MutexLock lock(&lock_);
  const Target target{this, num_await_calls_at_catch_up_ + n};
  // Once overshot, equality can never be reached: report it and stop
  // waiting instead of waiting forever.
  lock_.Await(absl::Condition(
      +[](const Target* t) ABSL_NO_THREAD_SAFETY_ANALYSIS {
        return t->clock->num_await_calls_ >= t->expected;
      },
      &target));
  if (num_await_calls_ > target.expected) {
    LOG(ERROR) << "Equality condition can never be satisfied:"
               << " exp_await_calls=" << target.expected
               << " num_await_calls_=" << num_await_calls_;
  }
  num_await_calls_at_catch_up_ = num_await_calls_;
}

void SimulatedClock::CatchUpThreadsAsleep() {
  absl::MutexLock lock(&lock_);
  num_await_calls_at_catch_up_ = num_await_calls_;
}

}  // namespace util
