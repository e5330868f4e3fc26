#include "thread/fiber/pthread_domain.h"

#include <errno.h>

#include <atomic>
#include <string>
#include <vector>

#include "absl/synchronization/blocking_counter.h"
#include "absl/synchronization/mutex.h"
#include "absl/time/clock.h"
#include "base/scheduling/downcalls.h"
#include "base/scheduling/scheduler.h"
#include "gtest/gtest.h"
#include "thread/fiber/init_domain.h"
#include "thread/fiber/ordered_scheduler.h"
#include "thread/live_thread.h"
#include "thread/thread.h"

namespace thread {
namespace {

using base::scheduling::Downcalls;
using base::scheduling::KernelTimeout;
using base::scheduling::Schedulable;


TEST(OsSemaphoreTimedWaitTest, SignalledOrTimedOut) {
  sem_t sem;
  ASSERT_EQ(sem_init(&sem, 0, 0), 0);
  errno = 0;
  EXPECT_EQ(internal::OsSemaphoreTimedWait(
                &sem, absl::ToTimespec(absl::Now() + absl::Milliseconds(5))),
            -1);
  EXPECT_EQ(errno, ETIMEDOUT);
  sem_post(&sem);
  EXPECT_EQ(internal::OsSemaphoreTimedWait(
                &sem, absl::ToTimespec(absl::Now() - absl::Seconds(1))),
            0);
  timespec bad = absl::ToTimespec(absl::Now());
  bad.tv_nsec = 2000000000;
  errno = 0;
  EXPECT_EQ(internal::OsSemaphoreTimedWait(&sem, bad), -1);
  EXPECT_EQ(errno, EINVAL);
  sem_destroy(&sem);
}

struct Record {
  absl::Mutex mu;
  std::vector<std::string> thread_names;
  std::vector<bool> wait_results;
  absl::BlockingCounter* done;
};

void RecordThreadName(void* arg) {
  auto* run = static_cast<Record*>(arg);
  {
    absl::MutexLock lock(&run->mu);
    run->thread_names.push_back(
        LiveThread_NamePrefix(Thread_GetMyLiveThread()));
  }
  run->done->DecrementCount();
}

void WaitWithPastDeadline(void* arg) {
  auto* run = static_cast<Record*>(arg);
  const bool result = Downcalls::UserSchedule(
      false, KernelTimeout(absl::Now() - absl::Seconds(1)));
  {
    absl::MutexLock lock(&run->mu);
    run->wait_results.push_back(result);
  }
  run->done->DecrementCount();
}

TEST(PthreadDomainTest, RunsPostedExecutablesOnDomainThreads) {
  base::scheduling::Domain* domain = DefaultDomain();
  base::scheduling::Scheduler* root = DefaultDomainRootScheduler();
  absl::BlockingCounter done(4);
  Record run;
  run.done = &done;
  for (int i = 0; i < 3; ++i) {
    Downcalls::Post(
        domain->CreateExecutableSchedulable(root, &RecordThreadName, &run));
  }
  Downcalls::Post(
      domain->CreateExecutableSchedulable(root, &WaitWithPastDeadline, &run));
  done.Wait();
  absl::MutexLock lock(&run.mu);
  EXPECT_EQ(run.thread_names,
            std::vector<std::string>(3, "pthread-default-PDomainT"));
  // The time-out is reported, after which the schedulable runs on.
  EXPECT_EQ(run.wait_results, std::vector<bool>{false});
}

void SlowEntry(void* arg) {
  absl::SleepFor(absl::Milliseconds(50));
  static_cast<std::atomic<bool>*>(arg)->store(true);
}

TEST(PthreadDomainTest, DestructorWaitsForItsThreads) {
  base::scheduling::Domain* domain = NewPthreadDomain("pthread-waiting", 2);
  base::scheduling::Scheduler* root = NewRootFIFOScheduler(domain);
  std::atomic<bool> finished{false};
  Downcalls::Post(domain->CreateExecutableSchedulable(root, &SlowEntry, &finished));
  delete domain;
  EXPECT_TRUE(finished.load());
  root->Release();
}

TEST(PthreadDomainTest, DonationHandsTheEntryOverOnce) {
  auto* domain = static_cast<internal::PthreadDomain*>(
      NewPthreadDomain("pthread-donate", 1));
  base::scheduling::Scheduler* root = NewRootFIFOScheduler(domain);
  static int calls;
  calls = 0;
  Schedulable* current = domain->CreateExecutableSchedulable(
      root, [](void*) {}, nullptr);
  sem_t sem;
  current->word.bound = &sem;
  Schedulable* target = domain->CreateExecutableSchedulable(
      root, [](void*) { ++calls; }, nullptr);
  base::scheduling::DomainFunctor functor;
  EXPECT_TRUE(domain->DonateHostingThread(current, target, &functor));
  EXPECT_EQ(target->word.bound, &sem);
  functor.Run();
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(domain->DonateHostingThread(current, target, &functor));
  base::scheduling::DeleteSchedulable(current);
  base::scheduling::DeleteSchedulable(target);
  root->Release();
  delete domain;
}

TEST(PthreadDomainDeathTest, Misuse) {
  EXPECT_DEATH(
      {
        base::scheduling::Domain* mine = NewPthreadDomain("pthread-mine", 1);
        base::scheduling::Domain* other = NewPthreadDomain("pthread-other", 1);
        base::scheduling::Scheduler* root = NewRootFIFOScheduler(other);
        mine->CreateExecutableSchedulable(root, nullptr, nullptr);
      },
      "scheduler from remote domain");
  EXPECT_DEATH(
      {
        auto* domain = static_cast<internal::PthreadDomain*>(
            NewPthreadDomain("pthread-bind", 1));
        base::scheduling::Scheduler* root = NewRootFIFOScheduler(domain);
        Schedulable* s =
            domain->CreateExecutableSchedulable(root, nullptr, nullptr);
        internal::PthreadDomainThread thread(domain, nullptr);
        thread.BindSchedulable(s);
        thread.BindSchedulable(s);
      },
      "schedulable already bound");
}

}  // namespace
}  // namespace thread
