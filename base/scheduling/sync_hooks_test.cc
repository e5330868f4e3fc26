#include "base/scheduling/sync_hooks.h"

#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>

#include "absl/base/internal/thread_identity.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/synchronization/internal/create_thread_identity.h"
#include "absl/synchronization/mutex.h"
#include "absl/synchronization/notification.h"
#include "absl/time/clock.h"
#include "base/scheduling/domain.h"
#include "base/scheduling/downcalls.h"
#include "base/scheduling/scheduling_testing.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace base {
namespace scheduling {
namespace {

using ::absl::synchronization_internal::GetOrCreateCurrentThreadIdentity;
using ::base::scheduling::testing::CallLog;
using ::base::scheduling::testing::RecordingDomain;
using ::base::scheduling::testing::RecordingScheduler;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The test thread runs item "a" of a recording domain.
class BoundThreadTest : public ::testing::Test {
 protected:
  BoundThreadTest() : domain_("hooks", &log_) {
    root_ = new RecordingScheduler(&domain_, &log_, "root");
    root_slot_ = root_->NewManagingSlot().schedulable();
    log_.Name(root_slot_, "root_slot");
    a_ = domain_.CreateExecutableSchedulable(root_, nullptr, nullptr);
    log_.Name(a_, "a");
    a_->runnable_count.store(0);
    a_->parent = root_slot_;
    Domain::SetCurrentThreadSchedulable(a_);
  }
  ~BoundThreadTest() override {
    Domain::SetCurrentThreadSchedulable(nullptr);
    DeleteSchedulable(a_);
    root_->DeleteManagingSlot(Slot(root_slot_));
    root_->Orphan();
  }

  CallLog log_;
  RecordingDomain domain_;
  RecordingScheduler* root_;
  Schedulable* root_slot_;
  Schedulable* a_;
};

TEST_F(BoundThreadTest, OnlySleepsOfFiveMicrosecondsOrMoreReachTheDomain) {
  absl::SleepFor(absl::Microseconds(4));
  absl::SleepFor(absl::ZeroDuration());
  absl::SleepFor(absl::Seconds(-1));
  EXPECT_THAT(log_.Take(), IsEmpty());
  absl::SleepFor(absl::Microseconds(5));  // through Abseil's own hook name
  EXPECT_THAT(log_.Take(), ElementsAre("StartPBR a", "FinishPBR a"));
}

TEST_F(BoundThreadTest, NestedRegionsReachTheDomainOnlyAtTheOutermostLevel) {
  {
    PotentiallyBlockingRegion outer;
    EXPECT_THAT(log_.Take(), ElementsAre("StartPBR a"));
    VANTRx_AbslInternalSleepFor(absl::Microseconds(10));
    {
      PotentiallyBlockingRegion inner;
    }
    EXPECT_THAT(log_.Take(), IsEmpty());
  }
  EXPECT_THAT(log_.Take(), ElementsAre("FinishPBR a"));
}

TEST_F(BoundThreadTest, SleepWithReschedulingDisabledStaysOutOfTheDomain) {
  SchedulingGuard::ScopedDisable disable;
  VANTRx_AbslInternalSleepFor(absl::Microseconds(10));
  EXPECT_THAT(log_.Take(), IsEmpty());
  EXPECT_FALSE(SchedulingGuard::ReschedulingIsAllowed());
}

TEST_F(BoundThreadTest, WaitGoesThroughTheDomain) {
  domain_.block_result = false;
  EXPECT_FALSE(VANTRx_AbslInternalPerThreadSemWait(
      absl::synchronization_internal::KernelTimeout(absl::Now())));
  EXPECT_THAT(log_.Take(),
              ElementsAre("Entering a", "root: ScheduleManaged root_slot a 0",
                          "Block a"));
  absl::base_internal::ThreadIdentity* identity =
      absl::base_internal::CurrentThreadIdentityIfPresent();
  ASSERT_NE(identity, nullptr);
  EXPECT_EQ(identity->wait_start.load(), 0);
}

TEST_F(BoundThreadTest, PostToABoundIdentityGoesThroughTheDomain) {
  a_->runnable_count.store(-1);  // blocked in a wait
  absl::base_internal::ThreadIdentity* self =
      GetOrCreateCurrentThreadIdentity();
  // From another thread, as a mutex unlock would.
  std::thread([self] { VANTRx_AbslInternalPerThreadSemPost(self); }).join();
  EXPECT_EQ(a_->runnable_count.load(), 0);
  EXPECT_THAT(log_.Take(), ElementsAre("root: Wake a"));
}

TEST_F(BoundThreadTest, ADomainWakingTheBoundThreadWhilePostedToIsNotBlocked) {
  a_->runnable_count.store(-1);  // blocked in a wait
  root_->wake_returns = root_slot_;
  absl::base_internal::ThreadIdentity* self =
      GetOrCreateCurrentThreadIdentity();
  // The domain wakes the hosting thread of the chosen item through its
  // semaphore, which posts to this bound thread once more.
  int resumed = 0;
  domain_.on_resume = [self, &resumed](Schedulable*) {
    ++resumed;
    VANTRx_AbslInternalPerThreadSemPost(self);
  };
  std::thread([self] { VANTRx_AbslInternalPerThreadSemPost(self); }).join();
  domain_.on_resume = nullptr;
  EXPECT_EQ(resumed, 1);
  EXPECT_EQ(a_->runnable_count.load(), 1);
  EXPECT_THAT(log_.Take(),
              ElementsAre("root: Wake a", "root: ScheduleManaged root_slot null 0",
                          "Resume a"));
}

TEST_F(BoundThreadTest, RebindingWaitsForPostsStillRunningOnTheOldItem) {
  absl::base_internal::ThreadIdentity* self =
      GetOrCreateCurrentThreadIdentity();
  std::atomic<bool> stop{false};
  std::thread poster([self, &stop] {
    while (!stop.load()) VANTRx_AbslInternalPerThreadSemPost(self);
  });
  for (int i = 0; i < 300; ++i) {
    Schedulable* item =
        domain_.CreateExecutableSchedulable(root_, nullptr, nullptr);
    Domain::SetCurrentThreadSchedulable(item);
    Domain::SetCurrentThreadSchedulable(a_);
    // No post reaches the item once it is freed.
    DeleteSchedulable(item);
  }
  stop.store(true);
  poster.join();
  log_.Take();
}

TEST_F(BoundThreadTest, YieldGoesThroughTheDomainUnlessDisabled) {
  VANTRx_AbslInternalMutexYield();
  EXPECT_THAT(log_.Take(),
              ElementsAre("Entering a", "root: ScheduleManaged root_slot a 1"));
  {
    SchedulingGuard::ScopedDisable disable;
    VANTRx_AbslInternalMutexYield();
  }
  Domain::SetCurrentThreadSchedulable(nullptr);
  VANTRx_AbslInternalMutexYield();
  EXPECT_THAT(log_.Take(), IsEmpty());
}

TEST(SyncHooksTest, PostWakesTheWaiterOfAnUnboundThread) {
  std::atomic<absl::base_internal::ThreadIdentity*> waiter{nullptr};
  bool woken = false;
  std::thread t([&] {
    waiter.store(GetOrCreateCurrentThreadIdentity());
    woken = VANTRx_AbslInternalPerThreadSemWait(
        absl::synchronization_internal::KernelTimeout::Never());
  });
  while (waiter.load() == nullptr) std::this_thread::yield();
  VANTRx_AbslInternalPerThreadSemPost(waiter.load());
  t.join();
  EXPECT_TRUE(woken);
}

TEST(SyncHooksTest, WaitWithAnExpiredTimeoutReturnsFalse) {
  bool woken = true;
  std::thread([&] {
    woken = VANTRx_AbslInternalPerThreadSemWait(
        absl::synchronization_internal::KernelTimeout(absl::Now() -
                                                      absl::Seconds(1)));
  }).join();
  EXPECT_FALSE(woken);
}

TEST(SyncHooksTest, MutexAndCondVarWorkThroughTheHooks) {
  absl::Mutex mu;
  absl::CondVar cv;
  int turn = 0;
  auto player = [&](int me) {
    for (int i = 0; i < 200; ++i) {
      absl::MutexLock lock(&mu);
      while (turn % 2 != me) cv.Wait(&mu);
      ++turn;
      cv.SignalAll();
    }
  };
  std::thread even(player, 0);
  std::thread odd(player, 1);
  even.join();
  odd.join();
  EXPECT_EQ(turn, 400);
}

std::atomic<int> interrupts_handled{0};
void CountInterrupt(int) { interrupts_handled.fetch_add(1); }

// True while thread `tid` of this process is blocked in a sleep call: a
// signal sent then interrupts the sleep.
bool BlockedInSleep(pid_t tid) {
  std::ifstream syscall(absl::StrCat("/proc/self/task/", tid, "/syscall"));
  long number = -1;
  syscall >> number;
  return number == SYS_nanosleep || number == SYS_clock_nanosleep;
}

TEST(SyncHooksTest, InterruptedSleepResumesAndWarnsAtTheHundredthInterrupt) {
  struct sigaction action = {};
  struct sigaction previous = {};
  action.sa_handler = &CountInterrupt;  // no SA_RESTART: nanosleep sees EINTR
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);

  // Each signal goes out only while the sleeper is blocked in its sleep, so
  // every one interrupts it. A sleep that ends before the hundredth (a
  // machine too busy to run both threads in time) is tried again; those
  // attempts warn of nothing.
  const absl::Duration sleep = absl::Milliseconds(400);
  absl::Duration slept;
  int interrupts = 0;
  ::testing::internal::CaptureStderr();
  for (int attempt = 0; attempt < 50 && interrupts < 100; ++attempt) {
    interrupts_handled.store(0);
    std::atomic<pid_t> sleeper_tid{0};
    std::atomic<bool> done{false};
    std::thread sleeper([&] {
      sleeper_tid.store(gettid());
      const absl::Time start = absl::Now();
      VANTRx_AbslInternalSleepFor(sleep);
      slept = absl::Now() - start;
      done.store(true);
    });
    while (sleeper_tid.load() == 0) std::this_thread::yield();
    while (!done.load() && interrupts_handled.load() < 120) {
      if (!BlockedInSleep(sleeper_tid.load())) {
        std::this_thread::yield();
        continue;
      }
      const int before = interrupts_handled.load();
      pthread_kill(sleeper.native_handle(), SIGUSR1);
      while (interrupts_handled.load() == before && !done.load()) {
        std::this_thread::yield();
      }
    }
    sleeper.join();
    interrupts = interrupts_handled.load();
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  sigaction(SIGUSR1, &previous, nullptr);

  ASSERT_GE(interrupts, 100) << "the sleep never stayed blocked long enough";
  EXPECT_GE(slept, sleep);
  const std::string warning =
      "AbslInternalSleepFor: spinning: 100 due to interrupts";
  EXPECT_THAT(err, ::testing::HasSubstr(warning));
  EXPECT_EQ(err.find(warning), err.rfind(warning)) << err;
  EXPECT_THAT(err, ::testing::HasSubstr("sleep.cc"));
}

}  // namespace
}  // namespace scheduling
}  // namespace base
