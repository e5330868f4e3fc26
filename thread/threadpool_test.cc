#include "thread/threadpool.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "absl/base/internal/sysinfo.h"
#include "absl/flags/flag.h"
#include "absl/log/capture_sink.h"
#include "absl/synchronization/blocking_counter.h"
#include "absl/synchronization/mutex.h"
#include "absl/synchronization/notification.h"
#include "absl/time/clock.h"
#include "base/counting_closure.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "thread/watchdog.h"

namespace {

using ::base::testing::CountingClosure;
using ::testing::ElementsAre;
using ::testing::MatchesRegex;

// Counts the destructions of a callable's capture.
struct DestroyCounter {
  explicit DestroyCounter(std::atomic<int>* n) : n(n) {}
  DestroyCounter(DestroyCounter&& other) : n(other.n) { other.n = nullptr; }
  ~DestroyCounter() {
    if (n != nullptr) ++*n;
  }
  std::atomic<int>* n;
};

// Waits for a pool's workers to take and hold tasks until released.
struct Gate {
  void Enter() {
    entered.DecrementCount();
    release.WaitForNotification();
  }
  explicit Gate(int n) : entered(n) {}
  absl::BlockingCounter entered;
  absl::Notification release;
};

// Retries `schedule` until a worker is idle to take it (a started worker
// may not have reached its queue yet).
bool EventuallyReady(ThreadPool* pool, Gate* gate) {
  const absl::Time give_up = absl::Now() + absl::Seconds(30);
  while (!pool->ScheduleIfReadyToRun([gate] { gate->Enter(); })) {
    if (absl::Now() > give_up) return false;
    absl::SleepFor(absl::Milliseconds(1));
  }
  return true;
}

TEST(ThreadPoolTest, DestructionRunsEverythingQueued) {
  std::atomic<int> runs{0};
  {
    ThreadPool pool(3);
    pool.StartWorkers();
    for (int i = 0; i < 100; ++i) pool.Schedule([&runs] { ++runs; });
  }
  EXPECT_EQ(runs.load(), 100);
}

TEST(ThreadPoolTest, ShutdownIsNotifiedBeforeQueuedWorkDrains) {
  std::atomic<bool> saw_shutdown{false};
  absl::Notification running;
  {
    auto pool = std::make_unique<ThreadPool>(1);
    EXPECT_FALSE(pool->shutdown_notification().HasBeenNotified());
    pool->StartWorkers();
    const absl::Notification& shutdown = pool->shutdown_notification();
    // Holds the only worker until the destructor has notified; the
    // destructor joins it, so a late notification would time out here.
    pool->Schedule([&] {
      running.Notify();
      saw_shutdown = shutdown.WaitForNotificationWithTimeout(absl::Seconds(30));
    });
    running.WaitForNotification();
    pool.reset();
  }
  EXPECT_TRUE(saw_shutdown.load());
}

TEST(ThreadPoolTest, ManyProducersEachTaskRunsOnce) {
  constexpr int kProducers = 4;
  constexpr int kTasks = 10000;
  std::vector<std::atomic<int>> runs(kTasks);
  absl::BlockingCounter done(kTasks);
  {
    ThreadPool pool("translate", 4);
    pool.StartWorkers();
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
      producers.emplace_back([&, p] {
        for (int i = p; i < kTasks; i += kProducers) {
          auto task = [&runs, &done, i] {
            ++runs[i];
            done.DecrementCount();
          };
          if (i % 2 == 0) {
            pool.Schedule(task);
          } else {
            pool.Add(NewCallback(+[](decltype(task)* t) {
                                   (*t)();
                                   delete t;
                                 },
                                 new decltype(task)(task)));
          }
        }
      });
    }
    for (auto& producer : producers) producer.join();
    done.Wait();
  }
  for (int i = 0; i < kTasks; ++i) ASSERT_EQ(runs[i].load(), 1) << i;
}

TEST(ThreadPoolTest, WorkersRunAsThePoolsExecutor) {
  ThreadPool pool("current", 2);
  pool.StartWorkers();
  thread::Executor* seen = nullptr;
  absl::Notification done;
  pool.Schedule([&] {
    seen = thread::Executor::CurrentExecutor();
    done.Notify();
  });
  done.WaitForNotification();
  EXPECT_EQ(seen, &pool);
  EXPECT_EQ(pool.num_threads(), 2);
  EXPECT_EQ(pool.thread_name_prefix(), "current");
  EXPECT_TRUE(pool.thread_options().joinable());
  EXPECT_EQ(pool.thread_options().stack_size(), 1998848);
}

TEST(ThreadPoolTest, BoundedQueue) {
  ThreadPool pool(1);
  pool.SetQueueCapacity(1);
  pool.StartWorkers();
  EXPECT_EQ(pool.queue_capacity(), 1);
  Gate gate(1);
  pool.Schedule([&gate] { gate.Enter(); });
  gate.entered.Wait();  // the worker is busy, the queue empty

  std::atomic<int> runs{0};
  pool.Schedule([&runs] { ++runs; });  // fills the queue
  EXPECT_EQ(pool.queue_count(), 1);
  std::atomic<bool> added{false};
  std::thread producer([&] {
    pool.Schedule([&runs] { ++runs; });  // waits for room
    added = true;
  });

  std::atomic<int> refused_destroyed{0};
  EXPECT_FALSE(pool.TrySchedule(
      [counter = DestroyCounter(&refused_destroyed), &runs] { ++runs; }));
  EXPECT_EQ(refused_destroyed.load(), 1);
  EXPECT_FALSE(pool.ScheduleIfReadyToRun([&runs] { ++runs; }));
  absl::SleepFor(absl::Milliseconds(20));
  EXPECT_FALSE(added.load());

  gate.release.Notify();
  producer.join();
  EXPECT_TRUE(added.load());
  while (runs.load() < 2) absl::SleepFor(absl::Milliseconds(1));
  EXPECT_EQ(runs.load(), 2);
}

TEST(ThreadPoolTest, ScheduleIfReadyToRunNeedsAnIdleWorker) {
  // The gate outlives the pool, whose workers may still be leaving it.
  Gate gate(2);
  ThreadPool pool(2);
  pool.StartWorkers();
  ASSERT_TRUE(EventuallyReady(&pool, &gate));
  ASSERT_TRUE(EventuallyReady(&pool, &gate));
  std::atomic<int> destroyed{0};
  EXPECT_FALSE(pool.ScheduleIfReadyToRun(
      [counter = DestroyCounter(&destroyed)] {}));
  EXPECT_EQ(destroyed.load(), 1);
  gate.release.Notify();
}

TEST(ThreadPoolTest, DelayedWorkRunsAtDestruction) {
  std::atomic<int> runs{0}, deletions{0};
  const absl::Time start = absl::Now();
  {
    ThreadPool pool(2);
    pool.StartWorkers();
    pool.AddAfter(absl::Seconds(10),
                  new CountingClosure(false, &runs, &deletions));
    pool.ScheduleAt(absl::Now() + absl::Hours(1), [&runs] { ++runs; });
  }
  EXPECT_EQ(runs.load(), 2);
  EXPECT_EQ(deletions.load(), 1);
  EXPECT_LT(absl::Now() - start, absl::Seconds(5));
}

TEST(ThreadPoolTest, DelayedWorkRunsWhenDue) {
  ThreadPool pool(1);
  pool.StartWorkers();
  absl::Notification after, before_epoch;
  thread::Executor* ran_on = nullptr;
  pool.AddAfter(absl::Milliseconds(10), NewCallback(+[](
                    absl::Notification* n, thread::Executor** on) {
                  *on = thread::Executor::CurrentExecutor();
                  n->Notify();
                }, &after, &ran_on));
  pool.ScheduleAt(absl::UnixEpoch() - absl::Hours(1),
                  [&before_epoch] { before_epoch.Notify(); });
  EXPECT_TRUE(after.WaitForNotificationWithTimeout(absl::Seconds(30)));
  EXPECT_TRUE(before_epoch.WaitForNotificationWithTimeout(absl::Seconds(30)));
  EXPECT_EQ(ran_on, &pool);
}

TEST(ThreadPoolTest, UnstartedPoolRunsNothingAndFreesItsWork) {
  std::atomic<int> runs{0}, deletions{0};
  {
    ThreadPool pool(2);
    pool.Add(new CountingClosure(false, &runs, &deletions));
    pool.AddAfter(absl::Seconds(10),
                  new CountingClosure(false, &runs, &deletions));
    EXPECT_EQ(pool.num_pending_closures(), 1);
  }
  EXPECT_EQ(runs.load(), 0);
  EXPECT_EQ(deletions.load(), 2);
}

TEST(ThreadPoolTest, SetQueueCapacityFreesQueuedWork) {
  std::atomic<int> runs{0}, deletions{0};
  ThreadPool pool(1);
  pool.Add(new CountingClosure(false, &runs, &deletions));
  pool.SetQueueCapacity(5);
  EXPECT_EQ(deletions.load(), 1);
  EXPECT_EQ(pool.queue_count(), 0);
  EXPECT_EQ(pool.queue_capacity(), 5);
}

TEST(ThreadPoolTest, ConstructorWarnings) {
  absl::CaptureLogSink capture;
  ThreadPool zero("zero", 0);
  EXPECT_EQ(zero.num_threads(), 1);
  ThreadPool obsolete(7, 2, 3, 10);
  EXPECT_EQ(obsolete.queue_capacity(), 7);
  EXPECT_EQ(obsolete.num_threads(), 2);
  EXPECT_THAT(
      capture.Messages(),
      ElementsAre("Attempted to create ThreadPool (name: zero) with "
                  "num_threads=0, falling back to num_threads=1.",
                  "Obsolete ThreadPool constructor usage: num_threads=2 and "
                  "normal_threads=3 do not match",
                  "Obsolete ThreadPool constructor usage: "
                  "normal_delay_msec=10 must be zero"));
}

TEST(ThreadPoolTest, WatchdogFiresForALongItem) {
  static std::atomic<int64_t> now_ns{absl::ToUnixNanos(absl::Now())};
  watchdog_internal::SetClockForTesting(
      [] { return absl::FromUnixNanos(now_ns.load()); });
  struct Fired {
    void Run(WatchDog* dog) {
      absl::MutexLock lock(&mu);
      names.push_back(dog->name());
    }
    absl::Mutex mu;
    std::vector<std::string> names;
  } fired;
  std::string busy_name;
  {
    Gate gate(1);  // outlives the pool
    ThreadPool pool("wd", 1);
    pool.SetWatchdogTimeout(5);
    pool.SetWatchdogCallback(NewPermanentCallback(&fired, &Fired::Run));
    EXPECT_EQ(pool.watchdog_timeout(), 5);
    pool.StartWorkers();
    pool.Schedule([&] {
      busy_name = LiveThread_Name(Thread_GetMyLiveThread());
      gate.Enter();
    });
    gate.entered.Wait();
    now_ns += absl::ToInt64Nanoseconds(absl::Seconds(10));
    WatchDog::CheckAlive();
    WatchDog::CheckAlive();
    gate.release.Notify();
  }
  watchdog_internal::SetClockForTesting(nullptr);
  EXPECT_THAT(fired.names, ElementsAre("ThreadPool worker " + busy_name));
  EXPECT_THAT(busy_name, MatchesRegex("wd/[0-9]+"));
}

TEST(ThreadPoolTest, ClosureWatchdogCallback) {
  std::atomic<int> deletions{0};
  {
    ThreadPool pool(1);
    struct Repeatable : Closure {
      explicit Repeatable(std::atomic<int>* d) : deletions(d) {}
      ~Repeatable() override { ++*deletions; }
      bool IsRepeatable() const override { return true; }
      void Run() override {}
      std::atomic<int>* deletions;
    };
    pool.SetWatchdogCallback(new Repeatable(&deletions));
    pool.SetWatchdogCallback(static_cast<Closure*>(nullptr));
    EXPECT_EQ(deletions.load(), 1);
    pool.SetWatchdogCallback(new Repeatable(&deletions));
  }
  EXPECT_EQ(deletions.load(), 2);
}

TEST(ThreadPoolDeathTest, Misuse) {
  // Children re-run the test rather than fork a process with workers.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(ThreadPool(-1), "Check failed: num_threads > 0");
  EXPECT_DEATH(ThreadPool(0, 1, 0, 0), "Check failed: queue_capacity > 0");
  ThreadPool pool(1);
  EXPECT_DEATH(pool.SetQueueCapacity(0),
               "Check failed: queue_capacity > 0 \\(0 vs. 0\\)");
  EXPECT_DEATH(pool.SetWatchdogCallback(NewCallback(+[](WatchDog*) {})),
               "Check failed: callback == nullptr \\|\\| "
               "callback->IsRepeatable\\(\\)");
  EXPECT_DEATH(pool.SetThreadNamePrefix("no spaces"),
               "contains a disallowed character");
  pool.StartWorkers();
  EXPECT_DEATH(pool.StartWorkers(), "Check failed: !started_");
  EXPECT_DEATH(pool.SetQueueCapacity(4), "Check failed: !started_");
  EXPECT_DEATH(pool.SetStackSize(1 << 20), "Check failed: !started_");
  EXPECT_DEATH(pool.SetNiceLevel(1), "Check failed: !started_");
  EXPECT_DEATH(pool.SetWatchdogTimeout(1), "Check failed: !started_");
  // A null item would retire a worker.
  EXPECT_DEATH(pool.Add(nullptr), "given a null closure");
  EXPECT_DEATH(pool.AddAfter(absl::Seconds(1), nullptr),
               "given a null closure");
  EXPECT_DEATH(pool.Schedule(nullptr), "given an empty callable");
  EXPECT_DEATH(pool.TrySchedule(nullptr), "given an empty callable");
  EXPECT_DEATH(pool.ScheduleIfReadyToRun(nullptr), "given an empty callable");
  EXPECT_DEATH(pool.ScheduleAt(absl::Now(), nullptr),
               "given an empty callable");
}

TEST(ThreadPoolDeathTest, QueueCapacityMustBePositive) {
  EXPECT_DEATH(thread::ProducerConsumerQueue<Closure*>(0),
               "pcqueue.h:[0-9]+\\] Check failed: n > 0 \\(0 vs. 0\\)");
}

// The default executor is made once per process: these run in a fresh
// process each.
class DefaultExecutorTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(DefaultExecutorTest, IsAPoolSizedByTheProcessorCount) {
  EXPECT_EXIT(
      {
        auto* pool =
            dynamic_cast<ThreadPool*>(thread::Executor::DefaultExecutor());
        const int expected = std::min(absl::base_internal::NumCPUs(), 32);
        absl::Notification ran;
        pool->Schedule([&ran] { ran.Notify(); });
        ran.WaitForNotification();
        std::exit(pool != nullptr &&
                          pool->thread_name_prefix() == "DefaultExecutor" &&
                          pool->num_threads() == expected &&
                          pool == thread_internal::DefaultThreadPoolExecutor()
                      ? 0
                      : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(DefaultExecutorTest, ThreadCountSetting) {
  EXPECT_EXIT(
      {
        absl::SetFlag(&FLAGS_default_executor_threads, 3);
        auto* pool =
            dynamic_cast<ThreadPool*>(thread::Executor::DefaultExecutor());
        std::exit(pool->num_threads() == 3 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(DefaultExecutorTest, SetBeforeFirstUseMakesNoPool) {
  EXPECT_EXIT(
      {
        thread::Executor* inline_executor = thread::NewInlineExecutor();
        thread::Executor::SetDefaultExecutor(inline_executor);
        const bool kept =
            thread::Executor::DefaultExecutor() == inline_executor;
        thread::Executor* other = thread::NewInlineExecutor();
        thread::Executor::SetDefaultExecutor(other);
        std::exit(kept && thread::Executor::DefaultExecutor() == other ? 0
                                                                       : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(DefaultExecutorTest, OtherFlagValuesAreFatal) {
  EXPECT_DEATH(
      {
        absl::SetFlag(&FLAGS_default_executor, "eventmanager2");
        thread::Executor::DefaultExecutor();
      },
      "Check failed: original_executor != nullptr default executor of "
      "\"eventmanager2\" was requested but was not linked into the binary, "
      "perhaps you forgot to add a dependency on "
      "\"//net/eventmanager/em2\"\\?");
  EXPECT_DEATH(
      {
        absl::SetFlag(&FLAGS_default_executor, "abc");
        thread::Executor::DefaultExecutor();
      },
      "\"abc\" is not a valid value for --default_executor");
}

}  // namespace
