#include "thread/executor.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "absl/synchronization/notification.h"
#include "absl/time/clock.h"
#include "base/context.h"
#include "base/counting_closure.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "thread/holding_executor.h"
#include "thread/timedcall.h"

namespace {

using ::base::testing::CountingClosure;
using ::thread::testing::HoldingExecutor;

TEST(ExecutorTest, DefaultAddOwnsOneShotClosuresOnly) {
  std::atomic<int> runs{0}, deletions{0};
  CountingClosure repeatable(true, &runs, &deletions);
  {
    HoldingExecutor executor;
    executor.Add(new CountingClosure(false, &runs, &deletions));
    executor.Add(&repeatable);
    ASSERT_EQ(executor.held.size(), 2u);
    std::move(executor.held[1])();
    EXPECT_EQ(runs.load(), 1);
    // Dropping the unrun one-shot closure deletes it, once.
  }
  EXPECT_EQ(deletions.load(), 1);

  HoldingExecutor executor;
  executor.Add(new CountingClosure(false, &runs, &deletions));
  std::move(executor.held[0])();
  executor.held.clear();
  EXPECT_EQ(runs.load(), 2);
  EXPECT_EQ(deletions.load(), 2);
}

TEST(ExecutorTest, DefaultAddAfterAndManyForms) {
  // Before the executor: destroying it deletes the closure it still holds.
  std::atomic<int> runs{0}, deletions{0};
  HoldingExecutor executor;
  const absl::Time before = absl::Now();
  executor.AddAfter(absl::Seconds(5),
                    new CountingClosure(false, &runs, &deletions));
  ASSERT_EQ(executor.times.size(), 1u);
  EXPECT_GE(executor.times[0], before + absl::Seconds(5));

  executor.AddMany({});
  executor.ScheduleMany({});
  EXPECT_EQ(executor.held.size(), 1u);

  std::vector<std::string> order;
  std::vector<absl::AnyInvocable<void() &&>> fns;
  fns.push_back([&] { order.push_back("a"); });
  fns.push_back([&] { order.push_back("b"); });
  executor.ScheduleMany(absl::MakeSpan(fns));
  EXPECT_FALSE(fns[0]);
  EXPECT_FALSE(fns[1]);
  for (size_t i = 1; i < executor.held.size(); ++i) {
    std::move(executor.held[i])();
  }
  EXPECT_THAT(order, ::testing::ElementsAre("a", "b"));
}

TEST(InlineExecutorTest, RunsAtOnceAsTheCurrentExecutor) {
  thread::Executor* singleton = thread::SingletonInlineExecutor();
  EXPECT_EQ(singleton, thread::SingletonInlineExecutor());
  std::unique_ptr<thread::Executor> other(thread::NewInlineExecutor());
  EXPECT_EQ(thread::Executor::CurrentExecutor(), nullptr);
  std::vector<thread::Executor*> seen;
  singleton->Schedule([&] {
    seen.push_back(thread::Executor::CurrentExecutor());
    other->Schedule(
        [&] { seen.push_back(thread::Executor::CurrentExecutor()); });
    seen.push_back(thread::Executor::CurrentExecutor());
  });
  std::atomic<int> runs{0}, deletions{0};
  Closure* closure = new CountingClosure(false, &runs, &deletions);
  singleton->Add(closure);
  EXPECT_EQ(runs.load(), 1);
  EXPECT_EQ(thread::Executor::CurrentExecutor(), nullptr);
  EXPECT_THAT(seen, ::testing::ElementsAre(singleton, other.get(), singleton));
  EXPECT_TRUE(other->TrySchedule([] {}));
  EXPECT_TRUE(other->ScheduleIfReadyToRun([] {}));
  EXPECT_EQ(other->num_pending_closures(), 0);
}

TEST(InlineExecutorTest, RecognisesInlineExecutors) {
  std::unique_ptr<thread::Executor> inline_executor(
      thread::NewInlineExecutor());
  std::unique_ptr<thread::Executor> synchronized(
      thread::NewSynchronizedInlineExecutor());
  HoldingExecutor holding;
  using thread::InlineExecutorInternal;
  EXPECT_TRUE(InlineExecutorInternal::IsInlineExecutor(inline_executor.get()));
  EXPECT_TRUE(InlineExecutorInternal::IsInlineExecutor(synchronized.get()));
  EXPECT_FALSE(InlineExecutorInternal::IsInlineExecutor(nullptr));
  EXPECT_FALSE(InlineExecutorInternal::IsInlineExecutor(&holding));
  EXPECT_FALSE(InlineExecutorInternal::IsInlineExecutor(
      thread::SingletonTimedCallExecutor()));
}

TEST(InlineExecutorTest, SynchronizedRunsOneAtATime) {
  std::unique_ptr<thread::Executor> executor(
      thread::NewSynchronizedInlineExecutor());
  std::atomic<int> inside{0}, overlaps{0};
  int total = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 500; ++i) {
        executor->Schedule([&] {
          if (inside.fetch_add(1) != 0) overlaps.fetch_add(1);
          ++total;
          inside.fetch_sub(1);
        });
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_EQ(total, 2000);
}

TEST(InlineExecutorTest, AddAfterRunsOnTheTimerThreadAsThisExecutor) {
  std::unique_ptr<thread::Executor> executor(thread::NewInlineExecutor());
  absl::Notification done;
  thread::Executor* current = nullptr;
  std::thread::id runner;
  class Recorder : public Closure {
   public:
    explicit Recorder(std::function<void()> fn) : fn_(std::move(fn)) {}
    void Run() override {
      fn_();
      delete this;
    }

   private:
    std::function<void()> fn_;
  };
  executor->AddAfter(absl::Milliseconds(-5), new Recorder([&] {
                       current = thread::Executor::CurrentExecutor();
                       runner = std::this_thread::get_id();
                       done.Notify();
                     }));
  ASSERT_TRUE(done.WaitForNotificationWithTimeout(absl::Seconds(5)));
  EXPECT_EQ(current, executor.get());
  EXPECT_NE(runner, std::this_thread::get_id());
}

TEST(InlineExecutorTest, ScheduleAtCarriesTheCallersContext) {
  std::unique_ptr<thread::Executor> executor(thread::NewInlineExecutor());
  absl::Notification done;
  std::string status;
  base::SetCurrentThreadStatus("scheduler");
  executor->ScheduleAt(absl::Now() + absl::Milliseconds(10), [&] {
    status = base::CurrentThreadStatus();
    done.Notify();
  });
  base::SetCurrentThreadStatus(nullptr);
  ASSERT_TRUE(done.WaitForNotificationWithTimeout(absl::Seconds(5)));
  EXPECT_EQ(status, "scheduler");
}

TEST(ExecutorTest, PastDeadlinesRunPromptly) {
  std::unique_ptr<thread::Executor> inline_executor(
      thread::NewInlineExecutor());
  for (thread::Executor* executor :
       {inline_executor.get(), thread::SingletonTimedCallExecutor()}) {
    absl::Notification at, after;
    executor->ScheduleAt(absl::InfinitePast(), [&] { at.Notify(); });
    class Notifier : public Closure {
     public:
      explicit Notifier(absl::Notification* n) : n_(n) {}
      void Run() override {
        n_->Notify();
        delete this;
      }

     private:
      absl::Notification* n_;
    };
    executor->AddAfter(-absl::InfiniteDuration(), new Notifier(&after));
    EXPECT_TRUE(at.WaitForNotificationWithTimeout(absl::Seconds(5)));
    EXPECT_TRUE(after.WaitForNotificationWithTimeout(absl::Seconds(5)));
  }
}

TEST(TimedCallExecutorTest, RunsEverythingOnTheTimerThread) {
  thread::Executor* executor = thread::SingletonTimedCallExecutor();
  EXPECT_EQ(executor, thread::SingletonTimedCallExecutor());
  bool ran = false;
  EXPECT_FALSE(executor->ScheduleIfReadyToRun([&] { ran = true; }));
  absl::Notification scheduled, tried;
  executor->Schedule([&] { scheduled.Notify(); });
  EXPECT_TRUE(executor->TrySchedule([&] { tried.Notify(); }));
  EXPECT_TRUE(scheduled.WaitForNotificationWithTimeout(absl::Seconds(5)));
  EXPECT_TRUE(tried.WaitForNotificationWithTimeout(absl::Seconds(5)));
  EXPECT_FALSE(ran);
  EXPECT_EQ(executor->num_pending_closures(), 0);
}

}  // namespace
