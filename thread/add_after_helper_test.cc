#include "thread/add_after_helper.h"

#include <atomic>
#include <thread>
#include <vector>

#include "absl/synchronization/mutex.h"
#include "absl/synchronization/notification.h"
#include "absl/time/clock.h"
#include "base/counting_closure.h"
#include "gtest/gtest.h"
#include "thread/holding_executor.h"

namespace thread {
namespace {

using ::base::testing::CountingClosure;
using ::thread::testing::HoldingExecutor;

// The add callback's target: runs each closure it is handed and notes the
// thread.
struct Recorder {
  void Add(Closure* closure) {
    {
      absl::MutexLock lock(&mu);
      threads.push_back(std::this_thread::get_id());
    }
    closure->Run();
  }
  int count() {
    absl::MutexLock lock(&mu);
    return threads.size();
  }
  absl::Mutex mu;
  std::vector<std::thread::id> threads;
};

TEST(AddAfterHelperTest, HandsWorkOverWhenDue) {
  Recorder recorder;
  AddAfterHelper helper(nullptr,
                        NewPermanentCallback(&recorder, &Recorder::Add));
  absl::Notification first, second;
  helper.ScheduleAddAfter(absl::Milliseconds(10),
                          NewCallback(&first, &absl::Notification::Notify));
  helper.ScheduleAddAfterAt(absl::Now() + absl::Milliseconds(10),
                            [&second] { second.Notify(); });
  EXPECT_TRUE(first.WaitForNotificationWithTimeout(absl::Seconds(30)));
  EXPECT_TRUE(second.WaitForNotificationWithTimeout(absl::Seconds(30)));
  EXPECT_NE(recorder.threads[0], std::this_thread::get_id());
}

TEST(AddAfterHelperTest, ShutdownHandsPendingWorkOverAtOnceAndOnlyOnce) {
  Recorder recorder;
  HoldingExecutor timer;
  std::atomic<int> runs{0}, deletions{0};
  AddAfterHelper helper(&timer,
                        NewPermanentCallback(&recorder, &Recorder::Add));
  helper.ScheduleAddAfter(absl::Seconds(60),
                          new CountingClosure(false, &runs, &deletions));
  helper.ScheduleAddAfterAt(absl::Now() + absl::Seconds(60),
                            [&runs] { ++runs; });
  ASSERT_EQ(timer.held.size(), 2u);
  EXPECT_FALSE(helper.IsShuttingDown());

  helper.ShutdownAndRunPendingImmediately();
  EXPECT_TRUE(helper.IsShuttingDown());
  EXPECT_EQ(runs.load(), 2);
  ASSERT_EQ(recorder.count(), 2);
  EXPECT_EQ(recorder.threads[0], std::this_thread::get_id());

  // The delays ending later hand nothing over again.
  for (auto& fn : timer.held) std::move(fn)();
  EXPECT_EQ(recorder.count(), 2);

  // Refused from now on: a one-shot task is deleted, a repeatable one kept.
  CountingClosure repeatable(true, &runs, &deletions);
  helper.ScheduleAddAfter(absl::Seconds(1),
                          new CountingClosure(false, &runs, &deletions));
  helper.ScheduleAddAfter(absl::Seconds(1), &repeatable);
  EXPECT_EQ(timer.held.size(), 2u);
  EXPECT_EQ(runs.load(), 2);
  EXPECT_EQ(deletions.load(), 2);
}

TEST(AddAfterHelperTest, DestructionHandsPendingWorkOver) {
  Recorder recorder;
  std::atomic<int> runs{0}, deletions{0};
  {
    AddAfterHelper helper(nullptr,
                          NewPermanentCallback(&recorder, &Recorder::Add));
    helper.ScheduleAddAfter(absl::Seconds(60),
                            new CountingClosure(false, &runs, &deletions));
  }
  EXPECT_EQ(runs.load(), 1);
  EXPECT_EQ(deletions.load(), 1);
}

TEST(AddAfterHelperDeathTest, OneShotAddCallbackIsFatal) {
  Recorder recorder;
  EXPECT_DEATH(AddAfterHelper(nullptr, NewCallback(&recorder, &Recorder::Add)),
               "A Closure made with NewCallback\\(\\) is not a repeatable "
               "callback!");
}

}  // namespace
}  // namespace thread
