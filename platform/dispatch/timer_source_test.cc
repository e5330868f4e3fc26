#include "platform/dispatch/timer_source.h"

#include <atomic>
#include <memory>

#include "absl/synchronization/notification.h"
#include "absl/time/clock.h"
#include "gtest/gtest.h"
#include "util/time/clock.h"

namespace platform {
namespace dispatch {
namespace {

// Puts the real clock back before the simulated one goes.
class SimulatedDispatchClock {
 public:
  SimulatedDispatchClock() : clock_(absl::FromUnixSeconds(1700000000)) {
    SetDispatchClockForTesting(&clock_);
  }
  ~SimulatedDispatchClock() { SetDispatchClockForTesting(nullptr); }
  util::SimulatedClock& clock() { return clock_; }

 private:
  util::SimulatedClock clock_;
};

// Waits (bounded) until `count` reaches `expected`.
bool AwaitTimerCount(const std::atomic<int>& count, int expected) {
  for (int i = 0; i < 2000 && count.load() < expected; ++i) absl::SleepFor(absl::Milliseconds(1));
  return count.load() == expected;
}

TEST(TimerSourceTest, FiresAtStartThenEveryIntervalOnItsQueue) {
  SimulatedDispatchClock simulated;
  std::shared_ptr<Queue> queue = CreateSerialQueue("timer-test");
  std::atomic<int> fires{0};
  std::atomic<bool> on_queue{true};
  std::shared_ptr<TimerSource> timer = TimerSource::Create(queue);
  const absl::Time now = simulated.clock().TimeNow();
  timer->SetTimer(now + absl::Seconds(10), absl::Seconds(10), absl::Seconds(5));
  timer->SetEventHandler([&] {
    if (!queue->IsCurrent()) on_queue = false;
    ++fires;
  });
  simulated.clock().AdvanceTime(absl::Seconds(20));
  absl::SleepFor(absl::Milliseconds(20));
  EXPECT_EQ(fires.load(), 0) << "a suspended timer must not fire";

  timer->Resume();
  EXPECT_TRUE(AwaitTimerCount(fires, 1));  // missed fires are coalesced
  simulated.clock().AdvanceTime(absl::Seconds(9));
  absl::SleepFor(absl::Milliseconds(20));
  EXPECT_EQ(fires.load(), 1);
  simulated.clock().AdvanceTime(absl::Seconds(1));
  EXPECT_TRUE(AwaitTimerCount(fires, 2));
  EXPECT_TRUE(on_queue.load());
  EXPECT_EQ(timer->leeway(), absl::Seconds(5));

  timer->Cancel();
  simulated.clock().AdvanceTime(absl::Seconds(30));
  absl::SleepFor(absl::Milliseconds(20));
  EXPECT_EQ(fires.load(), 2);
  EXPECT_TRUE(timer->IsCancelled());
}

TEST(TimerSourceTest, SetTimerAgainReplacesTheSchedule) {
  SimulatedDispatchClock simulated;
  std::atomic<int> fires{0};
  std::shared_ptr<TimerSource> timer = TimerSource::Create(CreateSerialQueue("timer-reset"));
  const absl::Time now = simulated.clock().TimeNow();
  timer->SetTimer(now + absl::Seconds(5), absl::Seconds(5), absl::ZeroDuration());
  timer->SetEventHandler([&] { ++fires; });
  timer->Resume();
  timer->SetTimer(now + absl::Seconds(100), absl::ZeroDuration(), absl::ZeroDuration());
  simulated.clock().AdvanceTime(absl::Seconds(50));
  absl::SleepFor(absl::Milliseconds(20));
  EXPECT_EQ(fires.load(), 0);
  simulated.clock().AdvanceTime(absl::Seconds(50));
  EXPECT_TRUE(AwaitTimerCount(fires, 1));
  simulated.clock().AdvanceTime(absl::Seconds(500));
  absl::SleepFor(absl::Milliseconds(20));
  EXPECT_EQ(fires.load(), 1) << "a zero interval fires once";
}

TEST(TimerSourceTest, AsyncAfterRunsWhenTheClockReachesTheDelay) {
  SimulatedDispatchClock simulated;
  std::atomic<int> runs{0};
  CreateSerialQueue("after-test")->AsyncAfter(absl::Seconds(45), [&] { ++runs; });
  simulated.clock().AdvanceTime(absl::Seconds(44));
  absl::SleepFor(absl::Milliseconds(20));
  EXPECT_EQ(runs.load(), 0);
  simulated.clock().AdvanceTime(absl::Seconds(1));
  EXPECT_TRUE(AwaitTimerCount(runs, 1));
}

TEST(TimerSourceTest, AsyncAfterOnTheRealClock) {
  absl::Notification done;
  CreateSerialQueue("after-real")->AsyncAfter(absl::Milliseconds(5), [&] { done.Notify(); });
  EXPECT_TRUE(done.WaitForNotificationWithTimeout(absl::Seconds(5)));
}

}  // namespace
}  // namespace dispatch
}  // namespace platform
