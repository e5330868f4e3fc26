#include "thread/thread_manager.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/synchronization/mutex.h"
#include "absl/synchronization/notification.h"
#include "absl/time/clock.h"
#include "base/context.h"
#include "base/resource.h"
#include "base/sysinfo.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "thread/watchdog.h"
#include "util/functional/to_callback.h"
#include "util/time/clock.h"

namespace thread {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Polls `done` for up to ten seconds.
template <typename F>
bool Eventually(F done) {
  for (int i = 0; i < 10000; ++i) {
    if (done()) return true;
    absl::SleepFor(absl::Milliseconds(1));
  }
  return done();
}

ManagedQueueOptions Limits(int max_concurrent, int max_queued) {
  ManagedQueueOptions options;
  options.max_concurrent = max_concurrent;
  options.max_queued = max_queued;
  return options;
}

TEST(ThreadManagerTest, DefaultPoolCountGrowsWithCpus) {
  struct Case {
    int cpus;
    int pools;
  };
  for (const Case& c : {Case{1, 1}, Case{4, 1}, Case{5, 2}, Case{8, 2},
                        Case{9, 4}, Case{16, 4}, Case{17, 8}, Case{32, 8},
                        Case{33, 16}, Case{1000, 16}}) {
    EXPECT_EQ(internal::DefaultPoolCount(c.cpus), c.pools) << c.cpus;
  }
}

TEST(ThreadManagerTest, RequestedPoolsRoundUpToPowerOfTwoUpTo16) {
  for (const auto& [requested, pools] :
       std::vector<std::pair<int, int>>{{1, 1}, {3, 4}, {8, 8}, {100, 16}}) {
    ManagerOptions options;
    options.num_pools = requested;
    ThreadManager manager("pools", options);
    EXPECT_EQ(internal::GetPoolCountersForTesting(&manager, 0).num_pools,
              pools);
  }
}

TEST(ThreadManagerTest, MaxConcurrentOneRunsInOrderOneAtATime) {
  ThreadManager manager("serial", ManagerOptions());
  std::unique_ptr<ManagedQueue> q(manager.NewQueue("serial", Limits(1, 100)));
  absl::Notification first_started;
  absl::Notification release;
  absl::Mutex mu;
  std::vector<int> order;
  std::atomic<int> in_flight{0};
  std::atomic<int> most_in_flight{0};
  for (int i = 0; i < 20; ++i) {
    q->Schedule([&, i] {
      const int now = in_flight.fetch_add(1) + 1;
      if (now > most_in_flight.load()) most_in_flight.store(now);
      if (i == 0) {
        first_started.Notify();
        release.WaitForNotification();
      }
      {
        absl::MutexLock lock(&mu);
        order.push_back(i);
      }
      in_flight.fetch_sub(1);
    });
  }
  first_started.WaitForNotification();
  EXPECT_FALSE(q->ScheduleIfReadyToRun([] { ADD_FAILURE(); }));
  EXPECT_EQ(q->num_pending_closures(), 19);
  release.Notify();
  q->WaitUntilComplete();
  EXPECT_EQ(most_in_flight.load(), 1);
  std::vector<int> expected;
  for (int i = 0; i < 20; ++i) expected.push_back(i);
  EXPECT_EQ(order, expected);
  EXPECT_TRUE(q->ScheduleIfReadyToRun([] {}));
  q->WaitUntilComplete();
}

TEST(ThreadManagerTest, FullQueueRefusesTryAndBlocksSchedule) {
  ThreadManager manager("full", ManagerOptions());
  std::unique_ptr<ManagedQueue> q(manager.NewQueue("full", Limits(1, 1)));
  absl::Notification release;
  std::atomic<int> ran{0};
  q->Schedule([&] {
    release.WaitForNotification();
    ran.fetch_add(1);
  });
  EXPECT_TRUE(q->TrySchedule([&] { ran.fetch_add(1); }));  // the backlog
  bool destroyed = false;
  struct Flag {
    bool* destroyed;
    ~Flag() { *destroyed = true; }
  };
  auto flag = std::make_shared<Flag>(Flag{&destroyed});
  EXPECT_FALSE(q->TrySchedule([flag] { ADD_FAILURE(); }));
  flag.reset();
  EXPECT_TRUE(destroyed);  // kept nothing

  std::atomic<bool> scheduled{false};
  std::thread adder([&] {
    q->Schedule([&] { ran.fetch_add(1); });
    scheduled.store(true);
  });
  absl::SleepFor(absl::Milliseconds(50));
  EXPECT_FALSE(scheduled.load());
  release.Notify();
  adder.join();
  EXPECT_TRUE(scheduled.load());
  q->WaitUntilComplete();
  EXPECT_EQ(ran.load(), 3);
}

TEST(ThreadManagerTest, WaitUntilCompleteWaitsForUnlimitedQueueWork) {
  ThreadManager manager("unlimited", ManagerOptions());
  std::unique_ptr<ManagedQueue> q(
      manager.NewQueue("unlimited", ManagedQueueOptions()));
  std::atomic<int> done{0};
  for (int i = 0; i < 4; ++i) {
    q->Schedule([&] {
      absl::SleepFor(absl::Milliseconds(100));
      done.fetch_add(1);
    });
  }
  q->WaitUntilComplete();
  EXPECT_EQ(done.load(), 4);
}

TEST(ThreadManagerTest, HandleDestroyedWhileRunningFreesQueueAfterLast) {
  auto manager = std::make_unique<ThreadManager>("orphan", ManagerOptions());
  ManagedQueue* q = manager->NewQueue("orphan", ManagedQueueOptions());
  absl::Notification started;
  absl::Notification release;
  std::atomic<bool> finished{false};
  Executor* seen_executor = nullptr;
  q->Schedule([&] {
    seen_executor = Executor::CurrentExecutor();
    started.Notify();
    release.WaitForNotification();
    finished.store(true);
  });
  started.WaitForNotification();
  EXPECT_EQ(seen_executor, q->current_executor_for_testing());
  delete q;
  for (const ManagedQueueStats& s : ThreadManager::QueueStats()) {
    EXPECT_NE(s.name, "orphan");
  }
  release.Notify();
  manager.reset();  // returns only once the queue representation is gone
  EXPECT_TRUE(finished.load());
}

// A closure that submits to its own queue after the handle is gone keeps
// the queue alive for the new work.
TEST(ThreadManagerTest, OrphanedUnlimitedQueueTakesWorkFromItsClosures) {
  auto manager = std::make_unique<ThreadManager>("resubmit", ManagerOptions());
  ManagedQueue* q = manager->NewQueue("resubmit", ManagedQueueOptions());
  absl::Notification started, release;
  std::atomic<int> followers{0};
  q->Schedule([&] {
    started.Notify();
    release.WaitForNotification();
    for (int i = 0; i < 3; ++i) {
      Executor::CurrentExecutor()->Schedule([&] {
        absl::SleepFor(absl::Milliseconds(20));
        EXPECT_EQ(
            static_cast<ManagedQueue*>(Executor::CurrentExecutor())->name(),
            "resubmit");
        followers.fetch_add(1);
      });
    }
  });
  started.WaitForNotification();
  delete q;
  release.Notify();
  manager.reset();
  EXPECT_EQ(followers.load(), 3);
}

TEST(ThreadManagerTest, QueueStatsListsEveryLiveQueue) {
  ThreadManager manager("stats", ManagerOptions());
  std::unique_ptr<ManagedQueue> a(manager.NewQueue("stats_a", Limits(1, 5)));
  std::unique_ptr<ManagedQueue> b(
      manager.NewQueue("stats_b", ManagedQueueOptions()));
  absl::Notification started, release;
  a->Schedule([&] {
    started.Notify();
    release.WaitForNotification();
  });
  a->Schedule([] {});
  started.WaitForNotification();
  std::vector<std::string> names;
  for (const ManagedQueueStats& s : ThreadManager::QueueStats()) {
    if (s.name == "stats_a") {
      EXPECT_EQ(s.running, 1);
      EXPECT_EQ(s.pending, 1);
    }
    names.push_back(s.name);
  }
  EXPECT_THAT(names, testing::IsSupersetOf({"stats_a", "stats_b"}));
  release.Notify();
  a->WaitUntilComplete();
}

TEST(ThreadManagerTest, ClosuresRunInSubmitterContext) {
  ThreadManager manager("context", ManagerOptions());
  std::unique_ptr<ManagedQueue> q(manager.NewQueue("context", Limits(2, 9)));
  const absl::Time deadline = absl::Now() + absl::Hours(1);
  absl::Time seen;
  {
    base::WithDeadline scope(deadline);
    q->Schedule([&] { seen = base::CurrentContext().deadline(); });
  }
  q->WaitUntilComplete();
  EXPECT_EQ(seen, deadline);
}

TEST(ThreadManagerTest, DelayedSubmissionsRunAfterTheDelay) {
  ThreadManager manager("delayed", ManagerOptions());
  std::unique_ptr<ManagedQueue> q(manager.NewQueue("delayed", Limits(4, 9)));
  const absl::Time start = absl::Now();
  absl::Notification after, at;
  absl::Time after_ran, at_ran;
  q->AddAfter(absl::Milliseconds(10), util::functional::ToCallback([&] {
                after_ran = absl::Now();
                after.Notify();
              }));
  q->ScheduleAt(start + absl::Milliseconds(20), [&] {
    at_ran = absl::Now();
    at.Notify();
  });
  after.WaitForNotification();
  at.WaitForNotification();
  EXPECT_GE(after_ran - start, absl::Milliseconds(10));
  EXPECT_GE(at_ran - start, absl::Milliseconds(20) - absl::Milliseconds(1));
  q->WaitUntilComplete();
}

TEST(ThreadManagerTest, DestructorWaitsForQueueHandles) {
  auto* manager = new ThreadManager("teardown", ManagerOptions());
  ManagedQueue* q = manager->NewQueue("teardown", ManagedQueueOptions());
  std::atomic<int> ran{0};
  for (int i = 0; i < 8; ++i) q->Schedule([&] { ran.fetch_add(1); });
  std::atomic<bool> destroyed{false};
  std::thread destroyer([&] {
    delete manager;
    destroyed.store(true);
  });
  absl::SleepFor(absl::Milliseconds(50));
  EXPECT_FALSE(destroyed.load());
  delete q;
  destroyer.join();
  EXPECT_TRUE(destroyed.load());
  EXPECT_EQ(ran.load(), 8);
}

TEST(ThreadManagerTest, DefaultManagerAndQueue) {
  EXPECT_EQ(DefaultManager(), DefaultManager());
  ASSERT_NE(DefaultQueue(), nullptr);
  EXPECT_EQ(DefaultQueue()->name(), "default_queue");
  absl::Notification ran;
  DefaultQueue()->Schedule([&] { ran.Notify(); });
  ran.WaitForNotification();
}

TEST(ThreadManagerDeathTest, EmptyClosureIsRefused) {
  // A forked child could inherit a lock held by the overseer.
  testing::GTEST_FLAG(death_test_style) = "threadsafe";
  ThreadManager manager("empty", ManagerOptions());
  std::unique_ptr<ManagedQueue> q(manager.NewQueue("empty", Limits(1, 1)));
  EXPECT_DEATH(q->Schedule(nullptr), "cb != nullptr");
  EXPECT_DEATH(q->Add(nullptr), "cb != nullptr");
  EXPECT_DEATH(q->ScheduleAt(absl::Now(), nullptr), "cb != nullptr");
}

// A policy that answers with a fixed action.
class FixedPolicy : public ThreadManagerPolicy {
 public:
  explicit FixedPolicy(ThreadManagerAction action) : action_(action) {}
  void Eval(const ThreadManagerState&, ThreadManagerAction* action) override {
    *action = action_;
  }

 private:
  ThreadManagerAction action_;
};

// Runs overseer passes until the policy of a one-pool manager with queued
// work is consulted.
void ConsultPolicy(ThreadManagerAction action) {
  ManagerOptions options;
  options.num_pools = 1;
  options.policy = new FixedPolicy(action);
  options.policy->set_invoke_policy_when_no_idle_thread(false);
  auto* manager = new ThreadManager("bad_policy", options);
  ManagedQueue* q = manager->NewQueue("bad_policy", ManagedQueueOptions());
  q->Schedule([] {});
  for (;;) {
    internal::RunOverseerPassForTesting();
    absl::SleepFor(absl::Milliseconds(1));
  }
}

TEST(ThreadManagerDeathTest, PolicyActionsAreChecked) {
  // A forked child could inherit a lock held by the overseer.
  testing::GTEST_FLAG(death_test_style) = "threadsafe";
  EXPECT_DEATH(ConsultPolicy({false, -1, -1}), "action->delay_ms >= 0");
  EXPECT_DEATH(ConsultPolicy({true, 3, 10}),
               "action->desired_threads >= 0 && action->create == false");
}

// Idle workers of a manager on a simulated clock, with the overseer's
// passes driven by the test.
TEST(ThreadManagerOverseerTest, RetiresIdleThreadsSlowly) {
  util::SimulatedClock clock(absl::FromUnixSeconds(1000000000));
  ManagerOptions options;
  options.num_pools = 1;
  options.policy = EagerThreadManagerPolicy(7);
  auto manager = std::make_unique<ThreadManager>("retire", options, &clock);
  std::unique_ptr<ManagedQueue> q(
      manager->NewQueue("retire", ManagedQueueOptions()));
  absl::Notification release;
  std::atomic<int> running{0};
  for (int i = 0; i < 7; ++i) {
    q->Schedule([&] {
      running.fetch_add(1);
      release.WaitForNotification();
    });
  }
  ASSERT_TRUE(Eventually([&] {
    clock.AdvanceTime(absl::Milliseconds(1));
    internal::RunOverseerPassForTesting();
    return running.load() == 7;
  }));
  release.Notify();
  q->WaitUntilComplete();
  auto counters = [&] {
    return internal::GetPoolCountersForTesting(manager.get(), 0);
  };
  ASSERT_TRUE(Eventually([&] { return counters().idle == 7; }));
  EXPECT_EQ(counters().created, 7);

  auto pass_after = [&](absl::Duration d) {
    clock.AdvanceTime(d);
    internal::RunOverseerPassForTesting();
  };
  pass_after(absl::Seconds(2));  // stamps the idle threads
  pass_after(absl::Milliseconds(19900));
  EXPECT_EQ(counters().exited, 0);
  pass_after(absl::Milliseconds(1100));  // idle for 21 s
  ASSERT_TRUE(Eventually([&] { return counters().exited == 1; }));
  pass_after(absl::Milliseconds(500));  // at most one per second
  EXPECT_EQ(counters().idle, 6);
  pass_after(absl::Milliseconds(600));
  ASSERT_TRUE(Eventually([&] { return counters().exited == 2; }));
  pass_after(absl::Seconds(5));  // five idle threads are kept
  EXPECT_EQ(counters().idle, 5);
  EXPECT_EQ(counters().exited, 2);
  q.reset();
  manager.reset();
}

TEST(ThreadManagerOverseerTest, TimeoutMessageHintsAtMlockStyle) {
  const std::string saved = absl::GetFlag(FLAGS_mlock_style);
  absl::SetFlag(&FLAGS_mlock_style, "");
  EXPECT_EQ(internal::OverseerTimeoutMessage(121),
            "ThreadManager overseer was not scheduled for 121 seconds.  This "
            "usually indicates thrashing of the application's text pages, and "
            "is typically fixed with the flag -mlock_style=executable");
  absl::SetFlag(&FLAGS_mlock_style, "executable");
  EXPECT_EQ(internal::OverseerTimeoutMessage(121),
            "ThreadManager overseer was not scheduled for 121 seconds.");
  absl::SetFlag(&FLAGS_mlock_style, saved);
}

TEST(ThreadManagerOverseerDeathTest, TimeoutCallbackLogsAndDies) {
  // A forked child could inherit a lock held by the overseer.
  testing::GTEST_FLAG(death_test_style) = "threadsafe";
  EXPECT_DEATH(
      {
        WatchDog dog("ThreadManager overseer", absl::Seconds(121));
        internal::TMOverseerTimeout(&dog);
      },
      "ThreadManager overseer was not scheduled for 121 seconds\\.");
}

TEST(ThreadManagerOverseerTest, WatchdogDefault) {
  EXPECT_EQ(absl::GetFlag(FLAGS_threadmanager_overseer_watchdog_s),
            IsDebuggerAttached() ? 100000000 : 120);
}

}  // namespace
}  // namespace thread
