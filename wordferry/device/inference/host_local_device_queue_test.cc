#include "wordferry/device/inference/host_local_device_queue.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "absl/time/clock.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"
#include "wordferry/device/base/wait_handle.h"
#include "wordferry/device/inference/allocator.h"
#include "wordferry/device/inference/event.h"
#include "wordferry/device/inference/fence.h"
#include "wordferry/device/inference/test_driver.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

using ::testing::ElementsAre;
using ::util::testing::IsOkAndHolds;
using ::util::testing::StatusIs;
using testing::TestDriver;

const int kFour[] = {4};

class HostLocalDeviceQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::PipelineSpec pipeline;
    testing::ExecutableSpec executable;
    executable.name = "copy";
    executable.target = testing::TargetSpec{"test", "cpu", 0};
    testing::EdgeSpec edge;
    edge.name = "in";
    edge.attr = testing::TensorAttrSpec{kUint8, std::vector<int32_t>{4}, {}};
    testing::VariantSpec variant;
    variant.inputs = {edge};
    edge.name = "out";
    variant.outputs = {edge};
    executable.variants = {variant};
    pipeline.executables = {executable};
    driver_.RegisterKernel("copy", 0, testing::CopyKernel());
    ASSERT_OK_AND_ASSIGN(set_, testing::LoadExecutableSet(&driver_, pipeline));
  }

  std::shared_ptr<Buffer> DeviceBuffer(std::vector<uint8_t> bytes) {
    auto buffer = driver_.allocator()->Allocate(
        MemoryType::kDeviceVisible,
        BufferUsage::kTransfer | BufferUsage::kDispatch, bytes.size());
    EXPECT_OK(buffer.status());
    EXPECT_OK((*buffer)->WriteData(0, bytes.data(), bytes.size()));
    return *buffer;
  }
  static std::vector<uint8_t> Contents(Buffer* buffer) {
    std::vector<uint8_t> bytes(buffer->byte_length());
    EXPECT_OK(buffer->ReadData(0, bytes.data(), bytes.size()));
    return bytes;
  }
  HostLocalDeviceQueue* queue() {
    return static_cast<HostLocalDeviceQueue*>(driver_.dispatch_queues()[0]);
  }

  const TensorAttr attr_{kUint8, Shape(kFour, 1)};
  TestDriver driver_;
  std::shared_ptr<DeviceExecutableSet> set_;
};

TEST_F(HostLocalDeviceQueueTest, PredicationDecidesWhetherDispatchRuns) {
  auto in = DeviceBuffer({1, 2, 3, 4});
  const BufferBinding input{in.get(), attr_};
  for (uint8_t flag : {0, 1, 255}) {
    SCOPED_TRACE(static_cast<int>(flag));
    auto out = DeviceBuffer({9, 9, 9, 9});
    auto predicate = DeviceBuffer({flag, 0, 0, 0});
    const BufferBinding output{out.get(), attr_};
    DeviceQueue::DispatchRequest request;
    request.executable = set_->executables()[0].get();
    request.predication = {predicate.get(), attr_};
    request.inputs = {&input, 1};
    request.outputs = {&output, 1};
    EXPECT_THAT(queue()->CheckPredicationResult(request.predication),
                IsOkAndHolds(flag != 0));
    ASSERT_OK(queue()->Dispatch(request));
    const std::vector<uint8_t> untouched = {9, 9, 9, 9};
    const std::vector<uint8_t> copied = {1, 2, 3, 4};
    EXPECT_EQ(Contents(out.get()), flag == 0 ? untouched : copied);
  }
  EXPECT_EQ(driver_.dispatch_count(), 2);
  EXPECT_THAT(queue()->CheckPredicationResult({nullptr, attr_}),
              IsOkAndHolds(true));
}

TEST_F(HostLocalDeviceQueueTest, DispatchWithoutKernelFails) {
  auto in = DeviceBuffer({1, 2, 3, 4});
  auto out = DeviceBuffer({0, 0, 0, 0});
  const BufferBinding input{in.get(), attr_};
  const BufferBinding output{out.get(), attr_};
  DeviceQueue::DispatchRequest request;
  request.executable = set_->executables()[0].get();
  request.variant = 1;
  request.inputs = {&input, 1};
  request.outputs = {&output, 1};
  EXPECT_THAT(queue()->Dispatch(request),
              StatusIs(absl::StatusCode::kUnimplemented));
}

TEST_F(HostLocalDeviceQueueTest, WaitsOnEvents) {
  auto signalled = make_ref<Event>("signalled");
  ASSERT_OK(queue()->SignalEvent(signalled.get()));
  EXPECT_OK(queue()->WaitEvent(signalled.get(), absl::InfiniteFuture()));
  EXPECT_THAT(queue()->SignalEvent(signalled.get()),
              StatusIs(absl::StatusCode::kFailedPrecondition,
                       "Event already bound to fd or already signaled"));

  // Live but not signalled: blocks until another thread signals it.
  auto pending = make_ref<Event>("pending");
  pending->set_live();
  std::thread signaller([&] {
    absl::SleepFor(absl::Milliseconds(20));
    EXPECT_OK(pending->Signal());
  });
  EXPECT_OK(queue()->WaitEvent(pending.get(), absl::InfiniteFuture()));
  signaller.join();

  auto never = make_ref<Event>("never");
  never->set_live();
  const absl::Time start = absl::Now();
  EXPECT_THAT(queue()->WaitEvent(never.get(),
                                 absl::Now() + absl::Milliseconds(20)),
              StatusIs(absl::StatusCode::kDeadlineExceeded));
  EXPECT_GE(absl::Now() - start, absl::Milliseconds(15));

  auto failed = make_ref<Event>("failed");
  ASSERT_OK(failed->Fail(absl::AbortedError("lost")));
  EXPECT_THAT(queue()->WaitEvent(failed.get(), absl::InfiniteFuture()),
              StatusIs(absl::StatusCode::kAborted, "lost"));
  EXPECT_OK(queue()->WaitEvent(failed.get(), absl::InfiniteFuture()));
}

TEST_F(HostLocalDeviceQueueTest, NotifiesFences) {
  auto fence = make_ref<Fence>("f");
  ASSERT_OK(queue()->NotifyFence(fence.get()));
  WaitHandle handle = fence->OnNotify();
  WaitHandle* handles[] = {&handle};
  EXPECT_OK(WaitHandle::WaitAll(handles, absl::InfinitePast()));
  EXPECT_OK(queue()->Synchronize("test"));
}

TEST_F(HostLocalDeviceQueueTest, UsesHostBuffersForTransfersOnly) {
  auto host = Allocator::host_local()->Allocate(
      MemoryType::kHostLocal,
      BufferUsage::kTransfer | BufferUsage::kDispatch | BufferUsage::kMapping,
      4);
  ASSERT_OK(host.status());
  EXPECT_TRUE(queue()->CanUseBuffer(host->get(), BufferUsage::kTransfer));
  EXPECT_FALSE(queue()->CanUseBuffer(host->get(), BufferUsage::kDispatch));
  auto device = DeviceBuffer({0, 0, 0, 0});
  EXPECT_TRUE(queue()->CanUseBuffer(device.get(), BufferUsage::kDispatch));

  const uint8_t bytes[4] = {5, 6, 7, 8};
  ASSERT_OK((*host)->WriteData(0, bytes, 4));
  EXPECT_OK(queue()->CopyBuffer(host->get(), 0, device.get(), 0, 4));
  EXPECT_THAT(Contents(device.get()), ElementsAre(5, 6, 7, 8));
}

TEST_F(HostLocalDeviceQueueTest, PerformsTransfersAtOnce) {
  auto buffer = DeviceBuffer({1, 2, 3, 4, 5, 6, 7, 8});
  const uint8_t source[6] = {0, 0, 40, 41, 42, 43};
  ASSERT_OK(queue()->WriteBuffer(source, 2, buffer.get(), 4, 4));
  uint8_t target[6] = {};
  ASSERT_OK(queue()->ReadBuffer(buffer.get(), 2, target, 1, 4));
  EXPECT_THAT(target, ElementsAre(0, 3, 4, 40, 41, 0));
  ASSERT_OK(queue()->FillBuffer(buffer.get(), 0, 2,
                                ScalarValue(kUint8, {}, 200.0f)));
  EXPECT_THAT(Contents(buffer.get()),
              ElementsAre(200, 200, 3, 4, 40, 41, 42, 43));
  // Discarding keeps the contents.
  ASSERT_OK(queue()->DiscardBuffer(buffer.get()));
  EXPECT_THAT(Contents(buffer.get()),
              ElementsAre(200, 200, 3, 4, 40, 41, 42, 43));
}

}  // namespace
}  // namespace inference
}  // namespace device
}  // namespace wordferry
