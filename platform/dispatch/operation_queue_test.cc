#include "platform/dispatch/operation_queue.h"

#include <atomic>
#include <vector>

#include "absl/synchronization/mutex.h"
#include "absl/synchronization/notification.h"
#include "gtest/gtest.h"

namespace platform {
namespace dispatch {
namespace {

TEST(OperationQueueTest, OneSlotRunsInOrderAndWaitReturnsAfterTheLast) {
  auto queue = OperationQueue::Create("test.ops");
  queue->set_max_concurrent_operation_count(1);
  absl::Mutex mutex;
  std::vector<int> order;
  std::atomic<int> running{0};
  std::atomic<bool> overlapped{false};
  for (int i = 0; i < 20; ++i) {
    queue->AddOperationWithBlock([&, i] {
      if (++running > 1) overlapped = true;
      absl::SleepFor(absl::Microseconds(100));
      {
        absl::MutexLock lock(&mutex);
        order.push_back(i);
      }
      --running;
    });
  }
  queue->WaitUntilAllOperationsAreFinished();
  absl::MutexLock lock(&mutex);
  ASSERT_EQ(order.size(), 20u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(order[i], i);
  EXPECT_FALSE(overlapped);
  EXPECT_EQ(queue->operation_count(), 0);
}

class AsyncOperation : public Operation {
 public:
  bool IsAsynchronous() const override { return true; }
  void Main() override { started.Notify(); }
  void Done() { Finish(); }
  absl::Notification started;
};

TEST(OperationQueueTest, AsynchronousOperationHoldsTheSlotUntilFinished) {
  auto queue = OperationQueue::Create();
  queue->set_max_concurrent_operation_count(1);
  auto async_op = std::make_shared<AsyncOperation>();
  std::atomic<bool> second_ran{false};
  queue->AddOperation(async_op);
  queue->AddOperationWithBlock([&] { second_ran = true; });
  async_op->started.WaitForNotification();
  EXPECT_TRUE(async_op->is_executing());
  EXPECT_FALSE(async_op->is_finished());
  absl::SleepFor(absl::Milliseconds(20));
  EXPECT_FALSE(second_ran);
  async_op->Done();
  EXPECT_TRUE(async_op->is_finished());
  EXPECT_FALSE(async_op->is_executing());
  queue->WaitUntilAllOperationsAreFinished();
  EXPECT_TRUE(second_ran);
}

TEST(OperationQueueTest, CancelledOperationsFinishWithoutRunning) {
  auto queue = OperationQueue::Create();
  queue->set_max_concurrent_operation_count(1);
  auto blocker = std::make_shared<AsyncOperation>();
  std::atomic<int> ran{0};
  auto waiting = std::make_shared<BlockOperation>([&] { ++ran; });
  absl::Notification completed;
  waiting->set_completion_block([&] { completed.Notify(); });
  queue->AddOperation(blocker);
  queue->AddOperation(waiting);
  blocker->started.WaitForNotification();
  queue->CancelAllOperations();
  EXPECT_TRUE(waiting->is_cancelled());
  blocker->Done();
  queue->WaitUntilAllOperationsAreFinished();
  EXPECT_EQ(ran, 0);
  EXPECT_TRUE(waiting->is_finished());
  EXPECT_TRUE(completed.WaitForNotificationWithTimeout(absl::Seconds(10)));
}

}  // namespace
}  // namespace dispatch
}  // namespace platform
