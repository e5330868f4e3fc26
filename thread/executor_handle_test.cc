#include "thread/executor_handle.h"

#include <atomic>
#include <thread>

#include "absl/synchronization/notification.h"
#include "absl/time/clock.h"
#include "base/callback.h"
#include "base/counting_closure.h"
#include "gtest/gtest.h"
#include "thread/holding_executor.h"
#include "thread/timedcall.h"

namespace thread {
namespace {

using ::base::testing::CountingClosure;
using ::thread::testing::HoldingExecutor;

TEST(ExecutorHandleTest, EmptyHandles) {
  for (ExecutorHandle handle : {0, 1, 255}) {
    Closure* out = reinterpret_cast<Closure*>(1);
    EXPECT_TRUE(Cancel(handle, absl::Seconds(1), &out));
    EXPECT_EQ(out, nullptr);
    EXPECT_FALSE(internal::IsActiveExecutorHandle(handle));
  }
}

TEST(ExecutorHandleTest, CancelPendingRunAndDroppedWork) {
  std::atomic<int> runs{0}, deletions{0};
  HoldingExecutor executor;
  ExecutorHandle pending, ran, dropped;
  AddCancellable(&executor, absl::Seconds(5),
                 new CountingClosure(false, &runs, &deletions), &pending);
  AddCancellableAt(&executor, absl::Now(),
                   new CountingClosure(false, &runs, &deletions), &ran);
  EXPECT_GE(pending, 256u);
  EXPECT_NE(pending, ran);
  EXPECT_TRUE(internal::IsActiveExecutorHandle(pending));

  // Pending: taken back; the wrapper stays until its executor runs it.
  Closure* out = nullptr;
  EXPECT_TRUE(Cancel(pending, absl::ZeroDuration(), &out));
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(internal::IsActiveExecutorHandle(pending));
  Closure* again = reinterpret_cast<Closure*>(1);
  EXPECT_TRUE(Cancel(pending, absl::ZeroDuration(), &again));
  EXPECT_EQ(again, nullptr);
  executor.RunAll();
  EXPECT_EQ(runs.load(), 1);  // only `ran`
  EXPECT_FALSE(internal::IsActiveExecutorHandle(pending));
  EXPECT_FALSE(internal::IsActiveExecutorHandle(ran));
  EXPECT_TRUE(Cancel(ran, absl::ZeroDuration(), &again));
  EXPECT_EQ(again, nullptr);
  delete out;

  // Work its executor drops unrun is freed, and its handle goes inactive.
  {
    HoldingExecutor dropping;
    AddCancellable(&dropping, absl::Seconds(5),
                   new CountingClosure(false, &runs, &deletions), &dropped);
    AddCancellableAt(&dropping, absl::Now(),
                     new CountingClosure(false, &runs, &deletions), &dropped);
  }
  EXPECT_FALSE(internal::IsActiveExecutorHandle(dropped));
  EXPECT_EQ(runs.load(), 1);
  EXPECT_EQ(deletions.load(), 4);
}

TEST(ExecutorHandleTest, CancelWhileRunningWaitsUpToTheTimeout) {
  absl::Notification started, release;
  std::atomic<bool> finished{false};
  HoldingExecutor executor;
  ExecutorHandle handle;
  AddCancellable(&executor, absl::ZeroDuration(), NewCallback(+[](
                     absl::Notification* started, absl::Notification* release,
                     std::atomic<bool>* finished) {
                   started->Notify();
                   release->WaitForNotification();
                   absl::SleepFor(absl::Milliseconds(100));
                   *finished = true;
                 }, &started, &release, &finished),
                 &handle);
  std::thread runner([&] { executor.RunAll(); });
  started.WaitForNotification();

  Closure* out = reinterpret_cast<Closure*>(1);
  EXPECT_FALSE(Cancel(handle, absl::ZeroDuration(), &out));
  EXPECT_EQ(out, nullptr);
  release.Notify();
  EXPECT_TRUE(Cancel(handle, absl::Seconds(10), &out));
  EXPECT_TRUE(finished.load());
  EXPECT_EQ(out, nullptr);
  runner.join();
}

TEST(ExecutorHandleTest, RunsOnARealExecutor) {
  absl::Notification done;
  ExecutorHandle handle;
  AddCancellable(SingletonTimedCallExecutor(), absl::Milliseconds(10),
                 NewCallback(&done, &absl::Notification::Notify), &handle);
  EXPECT_TRUE(done.WaitForNotificationWithTimeout(absl::Seconds(30)));
}

TEST(ExecutorHandleDeathTest, UnissuedHandleIsFatal) {
  const ExecutorHandle never_issued = (uint64_t{1} << 40) << 8 | 7;
  Closure* out;
  EXPECT_DEATH(Cancel(never_issued, absl::ZeroDuration(), &out),
               "Check failed: shard_key < shard->next_key");
}

}  // namespace
}  // namespace thread
