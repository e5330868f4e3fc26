#include "thread/fiber/internal/fiber_thread_pool.h"

#include <atomic>
#include <memory>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
#include "absl/synchronization/notification.h"
#include "absl/time/clock.h"
#include "gtest/gtest.h"
#include "thread/fiber/fiber_domain_support.h"

namespace thread {
namespace {

thread::Options OptionsOfClass(int stack_size_class) {
  thread::Options options;
  options.set_stack_size(
      static_cast<int64_t>(internal::StackSizeClassToStackSize(stack_size_class)));
  return options;
}

// A pooled thread that is never started; Exit() leaves the pool.
class ListedThread : public CommonFiberThread {
 public:
  ListedThread(CommonFiberThreadPool* pool, int stack_size_class)
      : CommonFiberThread(OptionsOfClass(stack_size_class), "listed"),
        pool_(pool) {}
  void Exit() override {
    exited = true;
    pool_->RemoveActiveThread(this);
  }
  std::atomic<bool> exited{false};

 protected:
  void Run() override {}

 private:
  CommonFiberThreadPool* const pool_;
};

class FiberThreadPoolTest : public ::testing::Test {
 protected:
  FiberThreadPoolTest() {
    absl::SetFlag(&FLAGS_switchto_domain_min_idle_threads, 5);
    absl::SetFlag(&FLAGS_switchto_domain_idle_thread_timeout_ms, 3600000);
    absl::SetFlag(&FLAGS_switchto_domain_idle_thread_death_interval_ms, 10);
    absl::SetFlag(&FLAGS_fiber_thread_reaper_cooldown_ms, 3600000);
  }

  // A new idle thread of the class.
  ListedThread* AddIdle(CommonFiberThreadPool* pool, int stack_size_class) {
    threads_.push_back(std::make_unique<ListedThread>(pool, stack_size_class));
    ListedThread* thread = threads_.back().get();
    pool->AddNewActiveThread(thread);
    EXPECT_TRUE(pool->TryAddIdleThread(thread));
    return thread;
  }

  static bool WaitForReaperEnd(CommonFiberThreadPool* pool) {
    for (int i = 0; i < 2000 && pool->reaper_running(); ++i) {
      absl::SleepFor(absl::Milliseconds(1));
    }
    return !pool->reaper_running();
  }

  absl::FlagSaver flag_saver_;
  // Outlive the pools.
  std::vector<std::unique_ptr<ListedThread>> threads_;
};

TEST_F(FiberThreadPoolTest, IdleThreadsAreHandedOutLastIdledFirst) {
  CommonFiberThreadPool pool("pool-lifo");
  EXPECT_EQ(pool.TryGetIdleThread(2), nullptr);
  EXPECT_EQ(pool.num_active(), 0);
  EXPECT_EQ(pool.num_idle(), 0);

  ListedThread* first = AddIdle(&pool, 2);
  ListedThread* second = AddIdle(&pool, 2);
  ListedThread* other_class = AddIdle(&pool, 0);
  EXPECT_EQ(pool.num_idle(), 3);
  EXPECT_EQ(pool.num_idle(2), 2);
  EXPECT_EQ(pool.TryGetIdleThread(1), nullptr);
  EXPECT_EQ(pool.TryGetIdleThread(2), second);
  EXPECT_EQ(pool.TryGetIdleThread(2), first);
  EXPECT_EQ(pool.TryGetIdleThread(2), nullptr);
  EXPECT_EQ(pool.num_active(), 2);
  EXPECT_EQ(pool.num_idle(), 1);
  EXPECT_EQ(pool.TryGetIdleThread(0), other_class);

  const auto stats = pool.Stats();
  EXPECT_EQ(stats.pool, &pool);
  EXPECT_EQ(stats.name, "pool-lifo");
  EXPECT_EQ(stats.num_active, 3);
  EXPECT_EQ(stats.num_idle, 0);
  bool listed = false;
  for (const auto& entry : CommonFiberThreadPool::GetStats()) {
    listed |= entry.pool == &pool;
  }
  EXPECT_TRUE(listed);

  // A stopping pool refuses idle threads and leaves them active.
  pool.WaitForThreads();
  EXPECT_FALSE(pool.TryAddIdleThread(first));
  EXPECT_EQ(pool.num_active(), 3);
  EXPECT_EQ(pool.num_idle(), 0);
  for (ListedThread* t : {first, second, other_class}) t->Exit();
}

TEST_F(FiberThreadPoolTest, ReaperStartsAtTheMinimumAndEndsAfterTwoEmptyPasses) {
  absl::SetFlag(&FLAGS_fiber_thread_reaper_cooldown_ms, 200);
  CommonFiberThreadPool pool("pool-reaper");
  for (int i = 0; i < 4; ++i) AddIdle(&pool, 1);
  EXPECT_FALSE(pool.reaper_running());
  EXPECT_EQ(pool.release_passes(), 0);
  AddIdle(&pool, 1);
  EXPECT_TRUE(pool.reaper_running());
  pool.MaybeSpawnPeriodicReleaseThread();
  pool.MaybeSpawnPeriodicReleaseThread();
  ASSERT_TRUE(WaitForReaperEnd(&pool));
  // One reaper: a pass, the cool-down, a second pass that also found
  // nothing.
  EXPECT_EQ(pool.release_passes(), 2);
  EXPECT_EQ(pool.num_idle(), 5);
}

TEST_F(FiberThreadPoolTest, PassesRetireOneExpiredThreadAtATimeDownToTheMinimum) {
  CommonFiberThreadPool pool("pool-passes");
  // No reaper while filling: the minimum is out of reach.
  absl::SetFlag(&FLAGS_switchto_domain_min_idle_threads, 1000);
  absl::SetFlag(&FLAGS_switchto_domain_idle_thread_timeout_ms, 0);
  std::vector<ListedThread*> expired;
  for (int i = 0; i < 8; ++i) expired.push_back(AddIdle(&pool, 3));
  absl::SetFlag(&FLAGS_switchto_domain_idle_thread_timeout_ms, 3600000);
  AddIdle(&pool, 3);
  AddIdle(&pool, 3);
  absl::SetFlag(&FLAGS_switchto_domain_min_idle_threads, 5);

  // Idle longest goes first, one per pass.
  EXPECT_EQ(pool.PeriodicReleaseIdleThreads(), absl::Milliseconds(10));
  EXPECT_EQ(pool.num_idle(), 9);
  EXPECT_TRUE(expired[0]->exited);
  EXPECT_FALSE(expired[1]->exited);
  for (int expected = 8; expected >= 5; --expected) {
    pool.PeriodicReleaseIdleThreads();
    EXPECT_EQ(pool.num_idle(), expected);
  }
  EXPECT_EQ(pool.PeriodicReleaseIdleThreads(), absl::InfiniteDuration());
  EXPECT_EQ(pool.num_idle(), 5);
  EXPECT_EQ(pool.release_passes(), 6);
  EXPECT_FALSE(expired[5]->exited);

  // Above the minimum but nobody idle long enough: try again in a second.
  absl::SetFlag(&FLAGS_switchto_domain_min_idle_threads, 2);
  CommonFiberThreadPool fresh("pool-fresh");
  for (int i = 0; i < 4; ++i) AddIdle(&fresh, 0);
  EXPECT_EQ(fresh.PeriodicReleaseIdleThreads(), absl::Seconds(1));
  EXPECT_EQ(fresh.num_idle(), 4);
  absl::SetFlag(&FLAGS_switchto_domain_min_idle_threads, 1000);
}

TEST_F(FiberThreadPoolTest, DestroyingWakesASleepingReaper) {
  auto pool = std::make_unique<CommonFiberThreadPool>("pool-sleeping");
  for (int i = 0; i < 5; ++i) AddIdle(pool.get(), 4);
  ASSERT_TRUE(pool->reaper_running());
  for (int i = 0; i < 1000 && pool->release_passes() == 0; ++i) {
    absl::SleepFor(absl::Milliseconds(1));
  }
  const absl::Time start = absl::Now();
  pool.reset();  // the reaper sleeps for an hour otherwise
  EXPECT_LT(absl::Now() - start, absl::Seconds(30));
  for (const auto& t : threads_) EXPECT_TRUE(t->exited);
}

TEST_F(FiberThreadPoolTest, NoncooperativeThreadsServeWorkAndGoIdle) {
  auto pool = std::make_unique<CommonFiberThreadPool>("pool-work");
  auto* thread =
      new CommonFiberNoncooperativeThread(OptionsOfClass(2), "noncoop", pool.get());
  pool->AddNewActiveThread(thread);
  thread->Start();
  std::atomic<int> runs{0};
  absl::Notification first;
  thread->PostWork([&] {
    ++runs;
    first.Notify();
  });
  first.WaitForNotification();
  // The same thread comes back idle and takes the next piece of work.
  CommonFiberThread* idle = nullptr;
  for (int i = 0; i < 2000 && idle == nullptr; ++i) {
    idle = pool->TryGetIdleThread(2);
    if (idle == nullptr) absl::SleepFor(absl::Milliseconds(1));
  }
  ASSERT_EQ(idle, thread);
  absl::Notification release;
  static_cast<CommonFiberNoncooperativeThread*>(idle)->PostWork([&] {
    ++runs;
    release.WaitForNotification();
  });
  // Destroying the pool waits for the active thread.
  std::atomic<bool> destroyed{false};
  thread::Options joinable;
  joinable.set_joinable(true);
  ClosureThread destroyer(joinable, "destroyer", [&] {
    pool.reset();
    destroyed = true;
  });
  destroyer.Start();
  absl::SleepFor(absl::Milliseconds(20));
  EXPECT_FALSE(destroyed.load());
  release.Notify();
  destroyer.Join();
  EXPECT_EQ(runs.load(), 2);
}

TEST_F(FiberThreadPoolTest, EmptyWorkIsFatal) {
  // Threads left by earlier tests of the process make a forked child reuse
  // their stacks.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        auto* pool = new CommonFiberThreadPool("pool-empty");
        auto* thread = new CommonFiberNoncooperativeThread(OptionsOfClass(4),
                                                           "noncoop", pool);
        pool->AddNewActiveThread(thread);
        thread->Start();
        thread->PostWork(std::function<void()>());
        absl::SleepFor(absl::Seconds(1));
      },
      "an empty function was posted");
}

}  // namespace
}  // namespace thread
