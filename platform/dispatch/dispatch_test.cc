#include "platform/dispatch/dispatch.h"

#include <atomic>
#include <string>
#include <vector>

#include "absl/synchronization/mutex.h"
#include "absl/synchronization/notification.h"
#include "gtest/gtest.h"

namespace platform {
namespace dispatch {
namespace {

TEST(DispatchTest, SerialQueueRunsBlocksInOrderOneAtATime) {
  auto queue = CreateSerialQueue("test.serial");
  EXPECT_EQ(queue->label(), "test.serial");
  std::vector<int> seen;  // touched only by the queue's blocks
  std::atomic<bool> all_current{true};
  for (int i = 0; i < 200; ++i) {
    queue->Async([&seen, &all_current, queue, i] {
      if (!queue->IsCurrent()) all_current = false;
      seen.push_back(i);
    });
  }
  queue->Sync([] {});
  ASSERT_EQ(seen.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(seen[i], i);
  EXPECT_TRUE(all_current);
  EXPECT_FALSE(queue->IsCurrent());
}

TEST(DispatchTest, CurrentQueueLabelNamesTheRunningQueue) {
  EXPECT_EQ(CurrentQueueLabel(), "");
  std::string labels[3];
  CreateSerialQueue("test.labelled")->Sync(
      [&labels] { labels[0] = CurrentQueueLabel(); });
  CreateSerialQueue("")->Sync([&labels] { labels[1] = CurrentQueueLabel(); });
  GlobalQueue(QualityOfService::kUtility)->Sync([&labels] {
    labels[2] = CurrentQueueLabel();
  });
  EXPECT_EQ(labels[0], "test.labelled");
  EXPECT_EQ(labels[1], "");
  EXPECT_EQ(labels[2], "global.utility");
}

TEST(DispatchTest, MainQueueRunsOnlyWhenPumpedOnTheMainThread) {
  // The test thread becomes the main thread.
  EXPECT_TRUE(RunMainQueueUntil([] { return true; }, absl::ZeroDuration()));
  EXPECT_TRUE(IsMainThread());
  std::atomic<bool> ran{false};
  std::atomic<bool> worker_was_main{true};
  absl::Notification submitted;
  GlobalQueue()->Async([&] {
    worker_was_main = IsMainThread();
    MainQueue()->Async([&] {
      EXPECT_TRUE(IsMainThread());
      EXPECT_TRUE(MainQueue()->IsCurrent());
      ran = true;
    });
    submitted.Notify();
  });
  submitted.WaitForNotification();
  EXPECT_FALSE(worker_was_main);
  EXPECT_FALSE(ran);
  EXPECT_TRUE(RunMainQueueUntil([&] { return ran.load(); }, absl::Seconds(10)));
  EXPECT_EQ(DrainMainQueue(), 0);
}

TEST(DispatchTest, PumpGivesUpAfterTheTimeLimit) {
  EXPECT_FALSE(RunMainQueueUntil([] { return false; }, absl::Milliseconds(20)));
}

TEST(DispatchTest, PumpSeesAConditionAnotherThreadMakesTrue) {
  // Nothing is queued on the main queue: the pump must notice the change by
  // itself, long before its time limit.
  std::atomic<bool> done{false};
  GlobalQueue()->Async([&done] { done = true; });
  const absl::Time start = absl::Now();
  EXPECT_TRUE(RunMainQueueUntil([&done] { return done.load(); }, absl::Seconds(30)));
  EXPECT_LT(absl::Now() - start, absl::Seconds(15));
}

TEST(DispatchTest, DelayedWorkWaitsForItsDelay) {
  auto queue = CreateSerialQueue("test.delay");
  absl::Notification done;
  absl::Time start = absl::Now();
  absl::Time ran_at;
  queue->AsyncAfter(absl::Milliseconds(50), [&] {
    ran_at = absl::Now();
    done.Notify();
  });
  ASSERT_TRUE(done.WaitForNotificationWithTimeout(absl::Seconds(10)));
  EXPECT_GE(ran_at - start, absl::Milliseconds(50));
}

TEST(DispatchTest, GroupNotifiesOnceWhenEmpty) {
  Group group;
  auto queue = CreateSerialQueue("test.group");
  std::atomic<int> notified{0};
  group.Enter();
  group.Enter();
  group.Notify(queue, [&] { ++notified; });
  group.Leave();
  EXPECT_FALSE(group.Wait(absl::Milliseconds(1)));
  group.Leave();
  EXPECT_TRUE(group.Wait());
  queue->Sync([] {});
  EXPECT_EQ(notified, 1);
  // Tasks of the group.
  std::atomic<int> done{0};
  for (int i = 0; i < 10; ++i) group.Async(GlobalQueue(), [&] { ++done; });
  EXPECT_TRUE(group.Wait(absl::Seconds(10)));
  EXPECT_EQ(done, 10);
  queue->Sync([] {});
  EXPECT_EQ(notified, 1);
}

TEST(DispatchDeathTest, LeaveWithoutEnterStopsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Group group;
  EXPECT_DEATH(group.Leave(), "Unbalanced call to dispatch group Leave");
}

TEST(DispatchDeathTest, SyncOnTheCurrentQueueStopsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        auto queue = CreateSerialQueue("test.self");
        queue->Sync([queue] { queue->Sync([] {}); });
      },
      "would never return");
}

}  // namespace
}  // namespace dispatch
}  // namespace platform
