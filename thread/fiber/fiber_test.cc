#include "thread/fiber/fiber.h"

#include <functional>
#include <string>
#include <thread>

#include <pthread.h>

#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
#include "absl/synchronization/mutex.h"
#include "absl/synchronization/notification.h"
#include "absl/time/clock.h"
#include "absl/time/time.h"
#include "base/context.h"
#include "base/quillon_initializer.h"
#include "base/scheduling/domain.h"
#include "base/scheduling/scheduler.h"
#include "gtest/gtest.h"
#include "thread/fiber/bundle.h"
#include "thread/fiber/cancellation.h"
#include "thread/fiber/fiber_domain_support.h"
#include "thread/fiber/init_domain.h"
#include "thread/fiber/ordered_scheduler.h"
#include "thread/fiber/select.h"
#include "thread/thread.h"
#include "thread/thread_options.h"

DECLARE_MODULE_INITIALIZER(fiber_thread_exit_handler);

namespace thread {
namespace {

using thread::fiber::FIBER_TYPE_ASYNC;
using thread::fiber::FIBER_TYPE_DYNAMIC;
using thread::fiber::FIBER_TYPE_NORMAL;

FiberOptions Named(absl::string_view name) {
  FiberOptions options;
  options.SetInternedName(name);
  return options;
}

// Runs `fn` on a new thread, which starts without a fiber.
void InFreshThread(const std::function<void()>& fn) {
  std::thread t(fn);
  t.join();
}

// Which of two cases' events fires first: armed before, read after.
class FirstNotified {
 public:
  FirstNotified(Case a, Case b) : cases_{a, b} {
    for (int i = 0; i < 2; ++i) {
      states_[i].case_ref = &cases_[i];
      states_[i].index = i;
      states_[i].sel = &selector_;
      cases_[i].selectable->Handle(&states_[i], true);
    }
  }
  FirstNotified(const FirstNotified&) = delete;
  FirstNotified& operator=(const FirstNotified&) = delete;

  // Unregisters: call while both events exist.
  int winner() {
    for (int i = 0; i < 2; ++i) cases_[i].selectable->Unregister(&states_[i]);
    absl::MutexLock lock(&selector_.mu);
    return selector_.picked;
  }

 private:
  Case cases_[2];
  internal::Selector selector_;
  internal::CaseState states_[2];
};

// Every test runs in both modes: bodies on the preemptive pool, and as
// schedulables of the default pthread domain.
class FiberTest : public testing::TestWithParam<bool> {
 protected:
  FiberTest() { absl::SetFlag(&FLAGS_fibers_use_cooperative_scheduling, GetParam()); }

 private:
  absl::FlagSaver saver_;
};

INSTANTIATE_TEST_SUITE_P(Modes, FiberTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "Cooperative" : "Preemptive";
                         });

TEST_P(FiberTest, CurrentGivesEachThreadOneDynamicFiber) {
  InFreshThread([] {
    EXPECT_FALSE(Fiber::IsFiber());
    EXPECT_FALSE(Cancelled());
    EXPECT_FALSE(Fiber::IsFiber());  // the query creates none
    Fiber* fiber = Fiber::Current();
    ASSERT_NE(fiber, nullptr);
    EXPECT_TRUE(Fiber::IsFiber());
    EXPECT_EQ(fiber->type(), FIBER_TYPE_DYNAMIC);
    EXPECT_EQ(fiber->parent(), nullptr);
    EXPECT_EQ(Fiber::Current(), fiber);
    Fiber* other = nullptr;
    InFreshThread([&] { other = Fiber::Current(); });
    EXPECT_NE(other, fiber);
  });
}

TEST_P(FiberTest, BodyRunsAsItsFiberInTheCreatorsContext) {
  InFreshThread([] {
    static const char kStatus[] = "creating";
    const absl::Time deadline = absl::Now() + absl::Hours(1);
    Fiber* seen_fiber = nullptr;
    const char* seen_status = nullptr;
    absl::Time seen_deadline;
    std::string seen_name;
    bool ran = false;
    base::WithThreadStatus status(kStatus);
    base::WithDeadline with_deadline(deadline);
    Fiber child(
        Fiber::NormalFiberType(),
        [&] {
          seen_fiber = Fiber::Current();
          seen_status = base::CurrentContext().thread_status();
          seen_deadline = base::CurrentContext().deadline();
          seen_name = std::string(InternalGetCurrentFiberName());
          ran = true;
        },
        Named("child-fiber"));
    EXPECT_EQ(child.parent(), Fiber::Current());
    EXPECT_EQ(child.type(), FIBER_TYPE_NORMAL);
    child.Join();
    EXPECT_TRUE(ran);
    EXPECT_EQ(seen_fiber, &child);
    EXPECT_EQ(seen_status, kStatus);
    EXPECT_EQ(child.deadline(), deadline);
    EXPECT_EQ(seen_deadline, child.deadline());
    EXPECT_EQ(seen_name, "child-fiber");
    EXPECT_FALSE(child.Cancelled());
  });
}

TEST_P(FiberTest, SchedulerFactoryServesOnlyCooperativeMode) {
  InFreshThread([] {
    base::scheduling::Scheduler* seen_parent = nullptr;
    bool called = false;
    bool ran = false;
    Fiber child(
        Named("own-scheduler"),
        [&](base::scheduling::Scheduler* parent) {
          called = true;
          seen_parent = parent;
          return static_cast<base::scheduling::Scheduler*>(
              NewChildFIFOScheduler(parent, 1));
        },
        [&] { ran = true; });
    child.Join();
    EXPECT_TRUE(ran);
    EXPECT_EQ(called, GetParam());
    if (GetParam()) {
      ASSERT_NE(seen_parent, nullptr);
      EXPECT_EQ(seen_parent->domain(), DefaultDomain());
    }
  });
}

TEST_P(FiberTest, FinishedParentIsJoinableOnlyAfterItsLastChild) {
  InFreshThread([] {
    absl::Notification release;
    absl::Notification child_started;
    absl::Notification parent_body_done;
    Fiber parent(Fiber::NormalFiberType(), [&] {
      Fiber* child = new Fiber(
          Fiber::AsyncFiberType(), Fiber::Current(),
          [&] {
            child_started.Notify();
            release.WaitForNotification();
          },
          FiberOptions());
      EXPECT_EQ(child->type(), FIBER_TYPE_ASYNC);
      child->AsyncStart();
      parent_body_done.Notify();
    });
    child_started.WaitForNotification();
    parent_body_done.WaitForNotification();
    // Let the parent reach FINISHED; it stays unjoinable either way.
    absl::SleepFor(absl::Milliseconds(10));
    EXPECT_EQ(SelectUntil(nullptr, absl::InfinitePast(),
                          CaseArray{parent.OnJoinable()}),
              -1);
    release.Notify();
    parent.Join();
  });
}

TEST_P(FiberTest, ChildOfCancelledParentStartsCancelled) {
  InFreshThread([] {
    DistinctFiberScope scope;
    scope.fiber()->Cancel();
    bool seen = false;
    Fiber child(Fiber::NormalFiberType(), [&] { seen = Cancelled(); });
    EXPECT_TRUE(child.Cancelled());
    child.Join();
    EXPECT_TRUE(seen);
  });
}

TEST_P(FiberTest, CancelReachesDescendantsChildrenFirst) {
  InFreshThread([] {
    DistinctFiberScope scope;
    Fiber* root = scope.fiber();
    absl::Notification grandchild_made;
    absl::Notification results_read;
    Fiber* grandchild = nullptr;
    auto wait_for_cancel = [] { Select(CaseArray{OnCancel()}); };
    Fiber first(Fiber::NormalFiberType(), [&] {
      Fiber inner(Fiber::NormalFiberType(), wait_for_cancel);
      grandchild = &inner;
      grandchild_made.Notify();
      wait_for_cancel();
      results_read.WaitForNotification();  // keeps `inner` alive
      inner.Join();
    });
    Fiber second(Fiber::NormalFiberType(), wait_for_cancel);
    grandchild_made.WaitForNotification();

    FirstNotified grandchild_vs_first(grandchild->OnCancel(), first.OnCancel());
    FirstNotified first_vs_second(first.OnCancel(), second.OnCancel());
    FirstNotified second_vs_root(second.OnCancel(), root->OnCancel());
    FirstNotified root_vs_grandchild(root->OnCancel(), grandchild->OnCancel());
    root->Cancel();
    EXPECT_EQ(grandchild_vs_first.winner(), 0);
    EXPECT_EQ(first_vs_second.winner(), 0);
    EXPECT_EQ(second_vs_root.winner(), 0);
    EXPECT_EQ(root_vs_grandchild.winner(), 1);
    results_read.Notify();
    root->Cancel();  // changes nothing
    EXPECT_TRUE(first.Cancelled());
    EXPECT_TRUE(second.Cancelled());
    first.Join();
    second.Join();
  });
}

TEST_P(FiberTest, InfinitePastDeadlineCancelsDuringConstruction) {
  InFreshThread([] {
    base::WithDeadline past(absl::InfinitePast());
    bool seen = false;
    Fiber child(Fiber::NormalFiberType(), [&] { seen = Cancelled(); });
    EXPECT_TRUE(child.Cancelled());
    child.Join();
    EXPECT_TRUE(seen);
  });
}

TEST_P(FiberTest, EarlierContextDeadlineCancelsWhenItPasses) {
  InFreshThread([] {
    const absl::Time deadline = absl::Now() + absl::Milliseconds(20);
    base::WithDeadline soon(deadline);
    bool slept_full = true;
    Fiber child(Fiber::NormalFiberType(), [&] {
      slept_full = CancellableSleepFor(absl::Seconds(1));
    });
    EXPECT_EQ(child.deadline(), deadline);
    child.Join();
    EXPECT_FALSE(slept_full);
    EXPECT_TRUE(child.Cancelled());
  });
}

TEST_P(FiberTest, LaterContextDeadlineKeepsTheInherited) {
  InFreshThread([] {
    const absl::Time deadline = absl::Now() + absl::Milliseconds(20);
    base::WithDeadline soon(deadline);
    absl::Time inner_deadline;
    bool inner_slept_full = true;
    Fiber outer(Fiber::NormalFiberType(), [&] {
      base::ContextBuilder builder(base::CurrentContext());
      builder.set_deadline(deadline + absl::Hours(1));
      base::WithContext later(builder.BuildValue());
      Fiber inner(Fiber::NormalFiberType(), [&] {
        inner_slept_full = CancellableSleepFor(absl::Seconds(1));
      });
      inner_deadline = inner.deadline();
      inner.Join();
    });
    outer.Join();
    EXPECT_EQ(inner_deadline, deadline);
    // Cancelled through the outer fiber's timer.
    EXPECT_FALSE(inner_slept_full);
  });
}

TEST(FiberCooperativeTest, CountsFibersPerDomainAndType) {
  absl::FlagSaver saver;
  absl::SetFlag(&FLAGS_fibers_use_cooperative_scheduling, true);
  const auto counters = DefaultDomain()->MutableCounters();
  ASSERT_NE(counters, nullptr);
  const int64_t created = counters->created[FIBER_TYPE_NORMAL].load();
  const int64_t finished = counters->finished[FIBER_TYPE_NORMAL].load();
  const int64_t cancelled = counters->cancelled[FIBER_TYPE_NORMAL].load();
  const int64_t expired = counters->deadline_expired[FIBER_TYPE_NORMAL].load();
  std::string host;
  InFreshThread([&] {
    Fiber plain(Fiber::NormalFiberType(), [&] { host = DebugName(); });
    plain.Join();
    {
      base::WithDeadline soon(absl::Now() + absl::Milliseconds(10));
      Fiber expiring(Fiber::NormalFiberType(),
                     [] { Select(CaseArray{OnCancel()}); });
      expiring.Join();
    }
    Fiber cancelled_twice(Fiber::NormalFiberType(),
                          [] { Select(CaseArray{OnCancel()}); });
    cancelled_twice.Cancel();
    cancelled_twice.Cancel();
    cancelled_twice.Join();
  });
  EXPECT_NE(host.find("pthread-default-PDomainT"), std::string::npos) << host;
  EXPECT_EQ(counters->created[FIBER_TYPE_NORMAL].load() - created, 3);
  EXPECT_EQ(counters->finished[FIBER_TYPE_NORMAL].load() - finished, 3);
  EXPECT_EQ(counters->cancelled[FIBER_TYPE_NORMAL].load() - cancelled, 2);
  EXPECT_EQ(counters->deadline_expired[FIBER_TYPE_NORMAL].load() - expired,
            1);
}

TEST(FiberPreemptiveTest, BodiesRunOnThePreemptivePool) {
  std::string host;
  Fiber child(Fiber::NormalFiberType(), [&] { host = DebugName(); });
  child.Join();
  EXPECT_NE(host.find("noncooperative-fiber"), std::string::npos) << host;
  EXPECT_NE(GetPreemptiveThreadPool(), nullptr);
  EXPECT_EQ(GetPreemptiveThreadPool(), GetPreemptiveThreadPool());
}

TEST(FiberHelpersTest, DescribeFibers) {
  Fiber* current = Fiber::Current();
  EXPECT_TRUE(internal::FiberHelpers::IsFiberDetached(current));
  EXPECT_EQ(internal::FiberHelpers::GetFiberType(current), FIBER_TYPE_DYNAMIC);
  EXPECT_EQ(internal::FiberHelpers::GetFiberDomain(current), nullptr);
  Fiber child(Fiber::NormalFiberType(), [] {});
  EXPECT_FALSE(internal::FiberHelpers::IsFiberDetached(&child));
  child.Join();
  base::scheduling::Schedulable schedulable(
      base::scheduling::Schedulable::kExecutable);
  schedulable.arg = &child;
  EXPECT_EQ(internal::FiberHelpers::FiberFromSchedulable(&schedulable),
            nullptr);
  schedulable.flags.store(base::scheduling::Schedulable::kHostsFiberFlag);
  EXPECT_EQ(internal::FiberHelpers::FiberFromSchedulable(&schedulable),
            &child);
}

TEST(FiberHelpersTest, ReleaseEmptiesTheSlotOfADynamicFiber) {
  InFreshThread([] {
    internal::FiberHelpers::ReleaseDynamicallyCreatedFiber(nullptr);
    Fiber::Current();
    internal::FiberHelpers::ReleaseDynamicallyCreatedFiber(nullptr);
    EXPECT_FALSE(Fiber::IsFiber());
  });
}

TEST(FiberExitHandlerTest, ThreadDyingInsideRunKeepsItsFiber) {
  REQUIRE_MODULE_INITIALIZED(fiber_thread_exit_handler);
  thread::Options options;
  options.set_joinable(true);
  // Freeing the thread's fiber would wait forever for its unstarted child.
  // Both stay reachable: the thread's exit frees neither.
  static Fiber* kept[2];
  ClosureThread dying(options, "dying", [] {
    kept[0] = Fiber::Current();
    kept[1] = new Fiber(Fiber::AsyncFiberType(), kept[0], [] {}, FiberOptions());
    pthread_exit(nullptr);
  });
  testing::internal::CaptureStderr();  // the dying thread's stack dump
  dying.Start();
  dying.Join();
  testing::internal::GetCapturedStderr();
}

using FiberDeathTest = testing::Test;

TEST_F(FiberDeathTest, MisuseDies) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      { Fiber unjoined(Fiber::NormalFiberType(), [] {}); },
      "attempting to destroy an unjoined Fiber\\.  \\(Did you forget to "
      "Join\\(\\) on a child\\?\\)");
  EXPECT_DEATH(Fiber::Current()->Join(), "Fiber trying to join itself!");
  EXPECT_DEATH(
      {
        Fiber child(Fiber::NormalFiberType(), [] {});
        InFreshThread([&] { child.Join(); });
      },
      "Join\\(\\) called from non-parent fiber");
  EXPECT_DEATH(
      {
        Fiber not_started(Fiber::AsyncFiberType(), Fiber::Current(), [] {},
                          FiberOptions());
        Fiber child(Fiber::AsyncFiberType(), &not_started, [] {},
                    FiberOptions());
      },
      "state_ == RUNNING");
}

}  // namespace
}  // namespace thread
