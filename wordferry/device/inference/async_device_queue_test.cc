#include "wordferry/device/inference/async_device_queue.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/synchronization/notification.h"
#include "absl/time/clock.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "thread/thread.h"
#include "util/task/status_matchers.h"
#include "wordferry/device/base/wait_handle.h"
#include "wordferry/device/inference/allocator.h"
#include "wordferry/device/inference/event.h"
#include "wordferry/device/inference/fence.h"
#include "wordferry/device/inference/host_local_device_queue.h"
#include "wordferry/device/inference/test_driver.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::util::testing::StatusIs;

// Counts the fills and fences that reach it, can refuse fills and can hold
// the worker inside a fill until released.
class RecordingQueue : public HostLocalDeviceQueue {
 public:
  RecordingQueue(DeviceDriver* driver, std::string name,
                 std::atomic<int>* fills)
      : HostLocalDeviceQueue(driver, std::move(name),
                             DeviceQueueCaps::kTransfer |
                                 DeviceQueueCaps::kDispatch),
        fills(fills) {}

  absl::Status Dispatch(const DispatchRequest& request) override {
    return absl::UnimplementedError("no dispatch");
  }

  absl::Status FillBuffer(Buffer* buffer, uint64_t offset, uint64_t length,
                          ScalarValue value) override {
    worker_name = LiveThread_NamePrefix(Thread_GetMyLiveThread());
    if (gate != nullptr) gate->WaitForNotification();
    if (fail_fills) return absl::DataLossError("fill broke");
    ++*fills;
    return HostLocalDeviceQueue::FillBuffer(buffer, offset, length, value);
  }
  absl::Status NotifyFence(Fence* fence) override {
    ++fences;
    return HostLocalDeviceQueue::NotifyFence(fence);
  }

  std::atomic<int>* const fills;
  std::atomic<int> fences{0};
  std::atomic<bool> fail_fills{false};
  absl::Notification* gate = nullptr;
  std::string worker_name;
};

class AsyncDeviceQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto wrapped = std::make_unique<RecordingQueue>(&driver_, "a/b:c",
                                                    &fills_);
    wrapped_ = wrapped.get();
    queue_ = std::make_unique<AsyncDeviceQueue>(std::move(wrapped));
    ASSERT_OK_AND_ASSIGN(buffer_, driver_.allocator()->Allocate(
                                      MemoryType::kDeviceVisible,
                                      BufferUsage::kTransfer, 4));
  }

  absl::Status Fill(uint8_t value) {
    ScalarValue scalar;
    scalar.type = kUint8;
    scalar.value[0] = value;
    return queue_->FillBuffer(buffer_.get(), 0, 4, scalar);
  }
  uint8_t FirstByte() {
    uint8_t byte = 0;
    EXPECT_OK(buffer_->ReadData(0, &byte, 1));
    return byte;
  }
  // Notifies a fence through the queue and waits for it.
  absl::Status NotifyAndWait() {
    auto fence = make_ref<Fence>("f");
    WaitHandle handle = fence->OnNotify();
    RETURN_IF_ERROR(queue_->NotifyFence(fence.get()));
    WaitHandle* handles[] = {&handle};
    return WaitHandle::WaitAll(handles, absl::InfiniteFuture());
  }

  testing::TestDriver driver_;
  // Outlives the wrapped queue.
  std::atomic<int> fills_{0};
  RecordingQueue* wrapped_;
  std::unique_ptr<AsyncDeviceQueue> queue_;
  std::shared_ptr<Buffer> buffer_;
};

TEST_F(AsyncDeviceQueueTest, SynchronizeWaitsForRecordedWork) {
  EXPECT_EQ(queue_->name(), "a/b:c");
  EXPECT_EQ(queue_->driver(), &driver_);
  ASSERT_OK(queue_->Synchronize("idle"));
  EXPECT_EQ(wrapped_->fences, 0);

  ASSERT_OK(Fill(7));
  ASSERT_OK(queue_->Synchronize("s"));
  EXPECT_EQ(fills_, 1);
  EXPECT_EQ(FirstByte(), 7);
  EXPECT_EQ(wrapped_->worker_name, "a_b_c_async");
  EXPECT_EQ(wrapped_->fences, 1);

  // Lists are reused: a steady stream keeps working.
  for (int i = 0; i < 20; ++i) {
    ASSERT_OK(Fill(i));
    ASSERT_OK(queue_->Synchronize("loop"));
  }
  EXPECT_EQ(FirstByte(), 19);
}

TEST_F(AsyncDeviceQueueTest, DataOperationsWaitForAHandOver) {
  ASSERT_OK(Fill(3));
  absl::SleepFor(absl::Milliseconds(50));
  EXPECT_EQ(fills_, 0);
  ASSERT_OK(NotifyAndWait());
  EXPECT_EQ(fills_, 1);

  ASSERT_OK(Fill(4));
  auto event = make_ref<Event>("e");
  WaitHandle handle = event->OnSignal();
  ASSERT_OK(queue_->SignalEvent(event.get()));
  WaitHandle* handles[] = {&handle};
  ASSERT_OK(WaitHandle::WaitAll(handles, absl::InfiniteFuture()));
  EXPECT_EQ(fills_, 2);
  EXPECT_EQ(FirstByte(), 4);
}

TEST_F(AsyncDeviceQueueTest, ValidationFailsOnTheCallersThread) {
  ScalarValue one;
  one.type = kUint8;
  one.value[0] = 1;
  EXPECT_THAT(queue_->FillBuffer(buffer_.get(), 2, 8, one),
              StatusIs(absl::StatusCode::kOutOfRange));
  auto event = make_ref<Event>("never");
  EXPECT_THAT(queue_->WaitEvent(event.get(), absl::InfiniteFuture()),
              StatusIs(absl::StatusCode::kFailedPrecondition));
  ASSERT_OK(queue_->Synchronize("s"));
  EXPECT_EQ(wrapped_->fences, 0);
}

TEST_F(AsyncDeviceQueueTest, AFailureIsPermanent) {
  wrapped_->fail_fills = true;
  ASSERT_OK(Fill(1));
  EXPECT_THAT(queue_->Synchronize("s"),
              StatusIs(absl::StatusCode::kDataLoss, "fill broke"));
  EXPECT_THAT(queue_->permanent_error(),
              StatusIs(absl::StatusCode::kDataLoss, "fill broke"));
  wrapped_->fail_fills = false;

  EXPECT_THAT(NotifyAndWait(),
              StatusIs(absl::StatusCode::kDataLoss, "fill broke"));
  ASSERT_OK(Fill(2));
  auto event = make_ref<Event>("e");
  WaitHandle handle = event->OnSignal();
  ASSERT_OK(queue_->SignalEvent(event.get()));
  WaitHandle* handles[] = {&handle};
  EXPECT_THAT(WaitHandle::WaitAll(handles, absl::InfiniteFuture()),
              StatusIs(absl::StatusCode::kDataLoss, "fill broke"));
  EXPECT_EQ(fills_, 0);
  // Idle, and still failed.
  EXPECT_THAT(queue_->Synchronize("idle"),
              StatusIs(absl::StatusCode::kDataLoss, "fill broke"));
}

TEST_F(AsyncDeviceQueueTest, SignalMarksTheEventLiveAtOnce) {
  absl::Notification gate;
  wrapped_->gate = &gate;
  ASSERT_OK(Fill(5));
  auto event = make_ref<Event>("e");
  ASSERT_OK(queue_->SignalEvent(event.get()));
  EXPECT_TRUE(event->is_live());

  DeviceQueue* other = driver_.dispatch_queues()[0];
  std::atomic<bool> waited{false};
  absl::Status wait_status;
  std::thread waiter([&] {
    wait_status = other->WaitEvent(event.get(), absl::InfiniteFuture());
    waited = true;
  });
  absl::SleepFor(absl::Milliseconds(50));
  EXPECT_FALSE(waited);
  gate.Notify();
  waiter.join();
  EXPECT_OK(wait_status);
  ASSERT_OK(queue_->Synchronize("s"));
}

TEST_F(AsyncDeviceQueueTest, DestructionRunsSubmittedWorkAndDropsTheRest) {
  absl::CaptureLogSink capture;
  ASSERT_OK(Fill(8));
  auto event = make_ref<Event>("e");
  ASSERT_OK(queue_->SignalEvent(event.get()));
  ASSERT_OK(Fill(9));
  queue_.reset();
  EXPECT_EQ(fills_, 1);
  EXPECT_EQ(FirstByte(), 8);
  EXPECT_THAT(capture.Messages(),
              Contains(HasSubstr("dropped 1 recorded commands")));
}

}  // namespace
}  // namespace inference
}  // namespace device
}  // namespace wordferry
