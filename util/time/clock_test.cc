#include "util/time/clock.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/synchronization/mutex.h"
#include "absl/synchronization/notification.h"
#include "absl/time/clock.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace util {
namespace {

const absl::Time kStart = absl::FromUnixSeconds(1000000);

TEST(RealClockTest, OneClockForTheProcess) {
  Clock* clock = Clock::RealClock();
  ASSERT_NE(clock, nullptr);
  Clock* other = nullptr;
  std::thread([&other] { other = Clock::RealClock(); }).join();
  EXPECT_EQ(other, clock);
}

TEST(RealClockTest, TimeSleepsAndWaits) {
  Clock* clock = Clock::RealClock();
  const absl::Time before = absl::Now();
  EXPECT_GE(clock->TimeNow(), before);
  // A deadline in the past, even the infinite past, returns at once.
  clock->SleepUntil(absl::InfinitePast());
  clock->SleepUntil(before - absl::Hours(1));
  clock->Sleep(absl::Milliseconds(2));
  EXPECT_GE(absl::Now() - before, absl::Milliseconds(2));

  absl::Mutex mu;
  bool ready = true;
  absl::MutexLock lock(&mu);
  EXPECT_TRUE(clock->AwaitWithDeadline(&mu, absl::Condition(&ready),
                                       absl::InfiniteFuture()));
  ready = false;
  EXPECT_FALSE(clock->AwaitWithDeadline(&mu, absl::Condition(&ready),
                                        absl::Now() + absl::Milliseconds(1)));
}

TEST(RealClockDeathTest, NeverDestroyed) {
  EXPECT_DEATH(delete Clock::RealClock(),
               "RealTimeClock should never be destroyed");
}

// A thread that waits on a simulated clock until a deadline or its flag.
class Waiter {
 public:
  Waiter(SimulatedClock* clock, absl::Time deadline)
      : thread_([this, clock, deadline] {
          absl::MutexLock lock(&mu_);
          result_ = clock->AwaitWithDeadline(&mu_, absl::Condition(&flag_),
                                             deadline);
          done_.Notify();
        }) {}
  ~Waiter() { thread_.join(); }

  void SetFlag() {
    absl::MutexLock lock(&mu_);
    flag_ = true;
  }
  bool Done() const { return done_.HasBeenNotified(); }
  bool WaitDone() {
    return done_.WaitForNotificationWithTimeout(absl::Seconds(10));
  }
  bool result() const { return result_; }
  absl::Mutex* mu() { return &mu_; }

 private:
  absl::Mutex mu_;
  bool flag_ = false;
  bool result_ = false;
  absl::Notification done_;
  std::thread thread_;  // last: starts once the rest exists
};

TEST(SimulatedClockTest, TimeMovesOnlyByHand) {
  SimulatedClock clock(kStart);
  EXPECT_EQ(clock.TimeNow(), kStart);
  clock.AdvanceTime(absl::Seconds(5));
  EXPECT_EQ(clock.TimeNow(), kStart + absl::Seconds(5));
  clock.SetTime(kStart - absl::Seconds(5));
  EXPECT_EQ(clock.TimeNow(), kStart - absl::Seconds(5));
}

TEST(SimulatedClockTest, DeadlineAtTheCurrentTimeDoesNotWaitButCounts) {
  SimulatedClock clock(kStart);
  absl::Mutex mu;
  bool flag = false;
  {
    absl::MutexLock lock(&mu);
    EXPECT_FALSE(clock.AwaitWithDeadline(&mu, absl::Condition(&flag), kStart));
    flag = true;
    EXPECT_TRUE(clock.AwaitWithDeadline(&mu, absl::Condition(&flag),
                                        kStart - absl::Seconds(1)));
  }
  clock.WaitUntilThreadsAsleep(2);  // both calls counted: returns at once
}

TEST(SimulatedClockTest, OneAdvanceWakesBothWaitersOfADeadlineEarlierFirst) {
  SimulatedClock clock(kStart);
  const absl::Time deadline = kStart + absl::Seconds(10);
  Waiter first(&clock, deadline);
  clock.WaitUntilThreadsAsleep(1);
  Waiter second(&clock, deadline);
  clock.WaitUntilThreadsAsleep(1);

  // Holding the second waiter's mutex stalls the clock at its wake-up, so
  // the first one must have been woken before it.
  std::unique_ptr<std::thread> advancer;
  {
    absl::MutexLock hold(second.mu());
    advancer = std::make_unique<std::thread>(
        [&clock] { clock.AdvanceTime(absl::Seconds(10)); });
    ASSERT_TRUE(first.WaitDone());
    EXPECT_FALSE(second.Done());
  }
  ASSERT_TRUE(second.WaitDone());
  advancer->join();
  EXPECT_FALSE(first.result());
  EXPECT_FALSE(second.result());
}

TEST(SimulatedClockTest, WaiterWhoseConditionHoldsLeavesAndIsNotWokenLater) {
  SimulatedClock clock(kStart);
  auto waiter = std::make_unique<Waiter>(&clock, kStart + absl::Seconds(1));
  clock.WaitUntilThreadsAsleep(1);
  waiter->SetFlag();
  ASSERT_TRUE(waiter->WaitDone());
  EXPECT_TRUE(waiter->result());
  EXPECT_EQ(clock.TimeNow(), kStart);
  // The waiter and its mutex are gone; passing its deadline touches neither.
  waiter.reset();
  clock.AdvanceTime(absl::Seconds(2));
}

TEST(SimulatedClockTest, SettingAnEarlierTimeWakesNobody) {
  SimulatedClock clock(kStart);
  Waiter waiter(&clock, kStart + absl::Seconds(1));
  clock.WaitUntilThreadsAsleep(1);
  clock.SetTime(kStart - absl::Hours(1));
  absl::SleepFor(absl::Milliseconds(20));
  EXPECT_FALSE(waiter.Done());
  clock.SetTime(kStart + absl::Seconds(1));
  ASSERT_TRUE(waiter.WaitDone());
  EXPECT_FALSE(waiter.result());
}

TEST(SimulatedClockTest, SleepReturnsWhenSimulatedTimeArrives) {
  SimulatedClock clock(kStart);
  absl::Notification slept;
  std::thread sleeper([&] {
    clock.Sleep(absl::Minutes(1));
    slept.Notify();
  });
  clock.WaitUntilThreadsAsleep(1);
  clock.AdvanceTime(absl::Seconds(59));
  EXPECT_FALSE(slept.WaitForNotificationWithTimeout(absl::Milliseconds(20)));
  clock.AdvanceTime(absl::Seconds(1));
  EXPECT_TRUE(slept.WaitForNotificationWithTimeout(absl::Seconds(10)));
  sleeper.join();
  clock.SleepUntil(kStart);  // already passed
}

TEST(SimulatedClockTest, DestroyingTheClockWakesItsWaiters) {
  auto clock = std::make_unique<SimulatedClock>(kStart);
  Waiter waiter(clock.get(), absl::InfiniteFuture());
  clock->WaitUntilThreadsAsleep(1);
  clock.reset();
  ASSERT_TRUE(waiter.WaitDone());
  EXPECT_FALSE(waiter.result());
}

TEST(SimulatedClockTest, WaitUntilThreadsAsleepCountsSinceTheLastCatchUp) {
  SimulatedClock clock(kStart);
  absl::Notification returned;
  std::thread watcher([&] {
    clock.WaitUntilThreadsAsleep(2);
    returned.Notify();
  });
  Waiter one(&clock, kStart + absl::Seconds(1));
  EXPECT_FALSE(returned.WaitForNotificationWithTimeout(absl::Milliseconds(20)));
  Waiter two(&clock, kStart + absl::Seconds(1));
  EXPECT_TRUE(returned.WaitForNotificationWithTimeout(absl::Seconds(10)));
  watcher.join();
  clock.AdvanceTime(absl::Seconds(1));

  // Calls made before a catch-up no longer count.
  absl::Mutex mu;
  absl::MutexLock lock(&mu);
  clock.AwaitWithDeadline(&mu, absl::Condition::kTrue, kStart);
  clock.CatchUpThreadsAsleep();
  clock.AwaitWithDeadline(&mu, absl::Condition::kTrue, kStart);
  clock.WaitUntilThreadsAsleep(1);
}

TEST(SimulatedClockTest, OvershotCountIsReportedOnceAndReturns) {
  SimulatedClock clock(kStart);
  absl::Mutex mu;
  {
    absl::MutexLock lock(&mu);
    for (int i = 0; i < 3; ++i) {
      clock.AwaitWithDeadline(&mu, absl::Condition::kTrue, kStart);
    }
  }
  std::vector<std::string> messages;
  {
    absl::CaptureLogSink sink;
    clock.WaitUntilThreadsAsleep(2);
    messages = sink.Messages();
  }
  EXPECT_THAT(messages,
              ::testing::ElementsAre(
                  "Equality condition can never be satisfied: "
                  "exp_await_calls=2 num_await_calls_=3"));
  // The count was caught up: one more call is one more.
  {
    absl::MutexLock lock(&mu);
    clock.AwaitWithDeadline(&mu, absl::Condition::kTrue, kStart);
  }
  clock.WaitUntilThreadsAsleep(1);
}

}  // namespace
}  // namespace util
