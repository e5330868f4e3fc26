#include "thread/fiber/bundle.h"

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "absl/synchronization/mutex.h"
#include "absl/synchronization/notification.h"
#include "absl/time/clock.h"
#include "absl/time/time.h"
#include "base/context.h"
#include "gtest/gtest.h"
#include "thread/fiber/cancellation.h"
#include "thread/fiber/channel.h"
#include "thread/fiber/fiber.h"
#include "thread/fiber/select.h"
#include "util/time/clock.h"

namespace thread {
namespace {

void RunInFreshThread(const std::function<void()>& fn) {
  std::thread t(fn);
  t.join();
}

bool Ready(Case c) {
  return SelectUntil(nullptr, absl::InfinitePast(), CaseArray{c}) == 0;
}

TEST(BundleTest, JoinAllWithoutMembersReturnsAtOnce) {
  Bundle bundle;
  EXPECT_TRUE(bundle.IsDescendantAdd());
  bundle.JoinAll();
}

TEST(BundleTest, MembersRunAndJoinAllWaitsForThem) {
  std::atomic<int> ran{0};
  absl::Notification release;
  Bundle bundle;
  for (int i = 0; i < 4; ++i) {
    bundle.Add([&] {
      release.WaitForNotification();
      ran.fetch_add(1);
    });
  }
  EXPECT_FALSE(Ready(bundle.OnJoinable()));
  release.Notify();
  bundle.JoinAll();
  EXPECT_EQ(ran.load(), 4);
}

TEST(BundleTest, CancelAllReachesMembersAndLaterOnes) {
  std::atomic<int> saw_cancel{0};
  Bundle bundle;
  for (int i = 0; i < 3; ++i) {
    bundle.Add([&] {
      Select(CaseArray{OnCancel()});
      if (Cancelled()) saw_cancel.fetch_add(1);
    });
  }
  EXPECT_FALSE(bundle.Cancelled());
  bundle.CancelAll();
  EXPECT_TRUE(bundle.Cancelled());
  EXPECT_TRUE(Ready(bundle.OnCancel()));
  bundle.Add([&] {
    if (Cancelled()) saw_cancel.fetch_add(1);
  });
  bundle.JoinAll();
  EXPECT_EQ(saw_cancel.load(), 4);
  EXPECT_FALSE(Cancelled());  // the creator is not part of the bundle
}

TEST(BundleTest, IsDescendantAddFollowsTheFiberTree) {
  Bundle bundle;
  std::atomic<bool> in_member{false};
  bundle.Add([&] { in_member = bundle.IsDescendantAdd(); });
  bool elsewhere = true;
  RunInFreshThread([&] { elsewhere = bundle.IsDescendantAdd(); });
  bundle.JoinAll();
  EXPECT_TRUE(in_member.load());
  EXPECT_FALSE(elsewhere);
}

TEST(BundleProxyTest, FinishedWithoutMembersFreesItsFiberAtOnce) {
  Bundle bundle;
  BundleProxy proxy(&bundle);
  EXPECT_FALSE(Ready(bundle.OnJoinable()));  // the proxy is a member
  proxy.Finished();
  EXPECT_TRUE(Ready(bundle.root()->OnJoinable()));
  bundle.JoinAll();
}

TEST(BundleProxyTest, FreesItsFiberAfterItsLastMember) {
  Bundle bundle;
  absl::Notification release;
  std::atomic<int> ran{0};
  {
    BundleProxy proxy(&bundle);
    for (int i = 0; i < 2; ++i) {
      proxy.Add([&] {
        release.WaitForNotification();
        ran.fetch_add(1);
      });
    }
    proxy.Finished();
  }
  EXPECT_FALSE(Ready(bundle.OnJoinable()));
  release.Notify();
  bundle.JoinAll();
  EXPECT_EQ(ran.load(), 2);
}

TEST(ChildFiberScopedTest, StarterStartsTheChildOnce) {
  Fiber::Current();
  absl::Notification ran;
  std::function<void()> starter = ChildFiberScoped([&] { ran.Notify(); });
  std::function<void()> copy = starter;
  absl::SleepFor(absl::Milliseconds(5));
  EXPECT_FALSE(ran.HasBeenNotified());
  copy();
  ran.WaitForNotification();
}

TEST(ChildFiberScopedTest, ParentWaitsForTheChild) {
  std::atomic<bool> child_done{false};
  RunInFreshThread([&] {
    DistinctFiberScope scope;
    FiberOptions options;
    options.SetInternedName("scoped");
    std::function<void()> start = ChildFiberScoped(options, [&] {
      absl::SleepFor(absl::Milliseconds(10));
      child_done = true;
    });
    start();
  });  // the scope's end waits for the child
  EXPECT_TRUE(child_done.load());
}

TEST(DistinctFiberScopeTest, HidesTheOuterFibersCancellation) {
  bool outer_cancelled = false;
  bool inner_cancelled = true;
  bool child_cancelled = true;
  bool inner_is_scope = false;
  bool outer_restored = false;
  absl::Notification cancelled;
  {
    Fiber outer(Fiber::NormalFiberType(), [&] {
      cancelled.WaitForNotification();
      Fiber* self = Fiber::Current();
      outer_cancelled = Cancelled();
      {
        DistinctFiberScope scope;
        inner_cancelled = Cancelled();
        inner_is_scope = Fiber::Current() == scope.fiber();
        Fiber child(Fiber::NormalFiberType(),
                    [&] { child_cancelled = Cancelled(); });
        child.Join();
      }
      outer_restored = Fiber::Current() == self;
    });
    outer.Cancel();
    cancelled.Notify();
    outer.Join();
  }
  EXPECT_TRUE(outer_cancelled);
  EXPECT_FALSE(inner_cancelled);
  EXPECT_TRUE(inner_is_scope);
  EXPECT_FALSE(child_cancelled);
  EXPECT_TRUE(outer_restored);
}

TEST(CancellableSleepTest, EndsEarlyOnCancellation) {
  absl::Notification sleeping;
  bool slept_full = true;
  Fiber sleeper(Fiber::NormalFiberType(), [&] {
    sleeping.Notify();
    slept_full = CancellableSleepFor(absl::Milliseconds(100));
  });
  sleeping.WaitForNotification();
  sleeper.Cancel();
  sleeper.Join();
  EXPECT_FALSE(slept_full);
}

TEST(CancellableSleepTest, SleepsTheFullDurationOtherwise) {
  const absl::Time start = absl::Now();
  EXPECT_TRUE(CancellableSleepFor(absl::Milliseconds(20)));
  EXPECT_GE(absl::Now() - start, absl::Milliseconds(20));
  EXPECT_TRUE(SleepUnlessCancelled(absl::Milliseconds(1)));
  EXPECT_TRUE(CancellableSleepUntil(absl::Now() - absl::Seconds(1)));
}

TEST(CancellableSleepTest, EndsWhenASimulatedClockReachesTheTime) {
  util::SimulatedClock clock(absl::FromUnixSeconds(1000));
  std::atomic<int> result{-1};
  std::thread sleeper([&] {
    result = CancellableSleepFor(&clock, absl::Hours(1)) ? 1 : 0;
  });
  clock.WaitUntilThreadsAsleep(1);
  clock.AdvanceTime(absl::Minutes(59));
  EXPECT_EQ(result.load(), -1);
  clock.AdvanceTime(absl::Minutes(1));
  sleeper.join();
  EXPECT_EQ(result.load(), 1);
}

TEST(WriteUnlessCancelledOrExpiredTest, WritesWhenThereIsRoom) {
  Channel<int> channel(1);
  EXPECT_TRUE(channel.writer().WriteUnlessCancelledOrExpired(5, nullptr));
  int value = 0;
  EXPECT_TRUE(channel.reader().Read(&value));
  EXPECT_EQ(value, 5);
}

TEST(WriteUnlessCancelledOrExpiredTest, CancelledFiberDoesNotWrite) {
  Channel<int> channel(1);
  bool wrote = true;
  Fiber writer(Fiber::NormalFiberType(), [&] {
    Select(CaseArray{OnCancel()});
    wrote = channel.writer().WriteUnlessCancelledOrExpired(7, nullptr);
  });
  writer.Cancel();
  writer.Join();
  EXPECT_FALSE(wrote);
  int value = 0;
  bool ok = false;
  EXPECT_EQ(SelectUntil(nullptr, absl::InfinitePast(),
                        CaseArray{channel.reader().OnRead(&value, &ok)}),
            -1);
}

TEST(WriteUnlessCancelledOrExpiredTest, GivesUpAtTheContextDeadline) {
  Channel<int> channel(0);  // nobody reads
  base::WithDeadline soon(absl::Now() + absl::Milliseconds(20));
  EXPECT_FALSE(channel.writer().WriteUnlessCancelledOrExpired(1, nullptr));
}

TEST(WriteUnlessCancelledOrExpiredTest, GivesUpWhenCancelledWhileWaiting) {
  Channel<int> channel(0);
  absl::Notification waiting;
  bool wrote = true;
  Fiber writer(Fiber::NormalFiberType(), [&] {
    waiting.Notify();
    wrote = channel.writer().WriteUnlessCancelledOrExpired(1, nullptr);
  });
  waiting.WaitForNotification();
  writer.Cancel();
  writer.Join();
  EXPECT_FALSE(wrote);
}

using BundleDeathTest = testing::Test;

TEST_F(BundleDeathTest, MisuseDies) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        Bundle bundle;
        bundle.JoinAll();
        bundle.Add([] {});
      },
      "state_ == RUNNING");
  EXPECT_DEATH({ Bundle bundle; }, "attempting to destroy an unjoined Fiber");
  EXPECT_DEATH(
      RunInFreshThread([] { ChildFiberScoped([] {}); }),
      "Check current_fiber != nullptr failed: The current context must be "
      "Fiber::IsFiber\\(\\)");
  EXPECT_DEATH(
      {
        Fiber::Current();
        std::function<void()> start = ChildFiberScoped([] {});
        start();
        start();
      },
      "Functor was already called");
  EXPECT_DEATH(
      {
        Fiber::Current();
        ChildFiberScoped([] {});
      },
      "Functor was never called\\.");
}

}  // namespace
}  // namespace thread
