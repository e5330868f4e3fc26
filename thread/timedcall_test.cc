#include "thread/timedcall.h"

#include <atomic>
#include <memory>
#include <thread>

#include "absl/synchronization/notification.h"
#include "absl/time/clock.h"
#include "base/walltime.h"
#include "gtest/gtest.h"

namespace {

double In(absl::Duration d) { return base::ToWallTime(absl::Now() + d); }

TEST(TimedCallTest, SettingAgainReplacesTheCallableAndDeadline) {
  std::atomic<int> f_runs{0}, g_runs{0};
  absl::Notification g_ran;
  TimedCall call;
  EXPECT_EQ(call.deadline(), TimedCall::kIdle);
  call.Set(In(absl::Seconds(1)), [&] { f_runs.fetch_add(1); });
  const double g_deadline = In(absl::Seconds(2));
  call.Set(g_deadline, [&] {
    g_runs.fetch_add(1);
    g_ran.Notify();
  });
  EXPECT_EQ(call.deadline(), g_deadline);
  ASSERT_TRUE(g_ran.WaitForNotificationWithTimeout(absl::Seconds(10)));
  EXPECT_GE(base::ToWallTime(absl::Now()), g_deadline);
  EXPECT_EQ(f_runs.load(), 0);
  EXPECT_EQ(g_runs.load(), 1);
  // The timer thread marks the run finished right after it.
  while (call.deadline() != TimedCall::kFinished) {
    absl::SleepFor(absl::Milliseconds(1));
  }
}

TEST(TimedCallTest, NonPositiveDeadlineCancels) {
  std::atomic<bool> ran{false};
  TimedCall call(In(absl::Milliseconds(50)), [&] { ran = true; });
  call.Set(0, nullptr);
  EXPECT_EQ(call.deadline(), TimedCall::kIdle);
  absl::SleepFor(absl::Milliseconds(100));
  EXPECT_FALSE(ran.load());
}

TEST(TimedCallTest, CallableMayRearmItsOwnCall) {
  TimedCall call;
  std::atomic<int> runs{0};
  absl::Notification second;
  std::atomic<double> rearmed{0};
  call.Set(In(absl::Milliseconds(10)), [&] {
    runs.fetch_add(1);
    const double next = In(absl::Milliseconds(200));
    rearmed = next;
    call.Set(next, [&] {
      runs.fetch_add(1);
      second.Notify();
    });
  });
  while (rearmed.load() == 0) absl::SleepFor(absl::Milliseconds(1));
  // Scheduled again, not finished.
  absl::SleepFor(absl::Milliseconds(20));
  EXPECT_EQ(call.deadline(), rearmed.load());
  ASSERT_TRUE(second.WaitForNotificationWithTimeout(absl::Seconds(10)));
  EXPECT_EQ(runs.load(), 2);
}

TEST(TimedCallTest, DestructionWaitsForARunInProgress) {
  absl::Notification started, release;
  std::atomic<bool> returned{false};
  auto call = std::make_unique<TimedCall>(In(absl::ZeroDuration()), [&] {
    started.Notify();
    release.WaitForNotification();
    absl::SleepFor(absl::Milliseconds(20));
    returned = true;
  });
  started.WaitForNotification();
  std::thread releaser([&] { release.Notify(); });
  call.reset();  // blocks until the callable returns
  EXPECT_TRUE(returned.load());
  releaser.join();
}

TEST(TimedCallTest, CallsWithTheSameDeadlineBothRun) {
  std::atomic<int> runs{0};
  absl::Notification both;
  const double when = In(absl::Milliseconds(20));
  auto count = [&] {
    if (runs.fetch_add(1) == 1) both.Notify();
  };
  TimedCall a(when, count), b(when, count);
  ASSERT_TRUE(both.WaitForNotificationWithTimeout(absl::Seconds(10)));
}

TEST(TimedCallTest, RunAtAndTakingTheCallable) {
  absl::Notification ran;
  TimedCall::RunAt(In(absl::Milliseconds(5)), [&] { ran.Notify(); });
  EXPECT_TRUE(ran.WaitForNotificationWithTimeout(absl::Seconds(10)));

  int taken_runs = 0;
  TimedCall call(In(absl::Hours(1)), [&] { ++taken_runs; });
  absl::AnyInvocable<void() &&> fn = call.f();
  ASSERT_TRUE(fn);
  std::move(fn)();
  EXPECT_EQ(taken_runs, 1);
  call.Set(-2.0, nullptr, 1);
  EXPECT_EQ(call.deadline(), TimedCall::kIdle);
}

TEST(TimedCallDeathTest, RunAtNeedsAPositiveDeadline) {
  EXPECT_DEATH(TimedCall::RunAt(0.0, [] {}),
               "timedcall:304\\] Check failed: deadline > 0");
}

}  // namespace
