#include "wordferry/device/inference/device_queue.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "absl/time/clock.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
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

using ::testing::HasSubstr;
using ::testing::StartsWith;
using ::util::testing::StatusIs;
using testing::EdgeSpec;
using testing::ExecutableSpec;
using testing::PipelineSpec;
using testing::TestDriver;
using testing::VariantSpec;

const int kTwo[] = {2};

// A queue of the caps the test needs on the test driver.
class CapsQueue : public HostLocalDeviceQueue {
 public:
  using HostLocalDeviceQueue::HostLocalDeviceQueue;
  absl::Status Dispatch(const DispatchRequest& request) override {
    return ValidateDispatch(request);
  }
};

class DeviceQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PipelineSpec pipeline;
    ExecutableSpec executable;
    executable.name = "copy";
    executable.target = testing::TargetSpec{"test", "cpu", 0};
    VariantSpec variant;
    EdgeSpec in;
    in.name = "in";
    in.attr = testing::TensorAttrSpec{kFloat32, std::vector<int32_t>{2}, {}};
    EdgeSpec out = in;
    out.name = "out";
    variant.inputs = {in};
    variant.outputs = {out};
    executable.variants = {variant};
    pipeline.executables = {executable};
    driver_.RegisterKernel("copy", 0, testing::CopyKernel());
    ASSERT_OK_AND_ASSIGN(set_, testing::LoadExecutableSet(&driver_, pipeline));
  }

  std::shared_ptr<Buffer> DeviceBuffer(size_t size) {
    auto buffer = driver_.allocator()->Allocate(
        MemoryType::kDeviceVisible,
        BufferUsage::kTransfer | BufferUsage::kDispatch, size);
    EXPECT_OK(buffer.status());
    return *buffer;
  }
  static std::shared_ptr<Buffer> HostBuffer(size_t size) {
    auto buffer = Allocator::host_local()->Allocate(
        MemoryType::kHostLocal,
        BufferUsage::kTransfer | BufferUsage::kDispatch |
            BufferUsage::kMapping,
        size);
    EXPECT_OK(buffer.status());
    return *buffer;
  }
  DeviceQueue* queue() { return driver_.dispatch_queues()[0]; }
  DeviceQueue::DispatchRequest Request(const BufferBinding* input,
                                       const BufferBinding* output) {
    DeviceQueue::DispatchRequest request;
    request.executable = set_->executables()[0].get();
    request.inputs = {input, 1};
    request.outputs = {output, 1};
    return request;
  }

  const TensorAttr attr_{kFloat32, Shape(kTwo, 1)};
  TestDriver driver_;
  std::shared_ptr<DeviceExecutableSet> set_;
};

TEST_F(DeviceQueueTest, FillMustMatchTheValueAlignment) {
  auto buffer = DeviceBuffer(16);
  const ScalarValue four_bytes(kFloat32, {}, 1.0f);
  EXPECT_THAT(queue()->FillBuffer(buffer.get(), 2, 8, four_bytes),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Fill offset and/or length do not match the natural "
                       "alignment of the fill value (target_offset=2, "
                       "length=8, value_length=4)"));
  const ScalarValue one_byte(kUint8, {}, 7.0f);
  EXPECT_OK(queue()->FillBuffer(buffer.get(), 2, 8, one_byte));
  ScalarValue reserved;
  reserved.type = static_cast<DataType>(5);
  EXPECT_THAT(queue()->FillBuffer(buffer.get(), 0, 8, reserved),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Unsupported data type: 5"));
}

TEST_F(DeviceQueueTest, ValidatesRanges) {
  auto buffer = DeviceBuffer(16);
  EXPECT_OK(queue()->ValidateRange(buffer.get(), 16, 0));
  EXPECT_OK(queue()->ValidateRange(buffer.get(), 0, 16));
  EXPECT_THAT(queue()->ValidateRange(buffer.get(), 17, 0),
              StatusIs(absl::StatusCode::kOutOfRange,
                       "Attempted to access an address off the end of the "
                       "valid buffer range (offset=17, length=0, buffer "
                       "byte_length=16)"));
  EXPECT_THAT(queue()->ValidateRange(buffer.get(), 0, 17),
              StatusIs(absl::StatusCode::kOutOfRange,
                       "Attempted to access an address outside of the valid "
                       "buffer range (offset=0, length=17, end(inc)=16, "
                       "buffer byte_length=16)"));
  // A sum that wraps around is still past the end.
  EXPECT_THAT(queue()->ValidateRange(buffer.get(), 8,
                                     std::numeric_limits<uint64_t>::max()),
              StatusIs(absl::StatusCode::kOutOfRange, HasSubstr("outside")));
  uint8_t bytes[4] = {};
  EXPECT_THAT(queue()->ReadBuffer(buffer.get(), 14, bytes, 0, 4),
              StatusIs(absl::StatusCode::kOutOfRange));
}

TEST_F(DeviceQueueTest, RequiresCaps) {
  DeviceQueue* transfer = driver_.transfer_queue();
  auto in = DeviceBuffer(8);
  auto out = DeviceBuffer(8);
  const BufferBinding input{in.get(), attr_};
  const BufferBinding output{out.get(), attr_};
  EXPECT_THAT(transfer->Dispatch(Request(&input, &output)),
              StatusIs(absl::StatusCode::kFailedPrecondition,
                       "Operation requires caps kDispatch but queue only "
                       "supports kTransfer"));
  CapsQueue no_caps(&driver_, "none", DeviceQueueCaps::kNone);
  EXPECT_THAT(no_caps.DiscardBuffer(in.get()),
              StatusIs(absl::StatusCode::kFailedPrecondition,
                       "Operation requires caps kTransfer but queue only "
                       "supports "));
}

TEST_F(DeviceQueueTest, ChecksMemoryTypeAccessAndUsage) {
  auto host = HostBuffer(8);
  uint8_t bytes[8] = {};
  EXPECT_THAT(queue()->ReadBuffer(host.get(), 0, bytes, 0, 8),
              StatusIs(absl::StatusCode::kPermissionDenied,
                       StartsWith("Buffer memory type is not compatible with "
                                  "the requested operation; buffer has ")));
  EXPECT_THAT(queue()->ValidateUsage(host.get(), BufferUsage::kDispatch),
              StatusIs(absl::StatusCode::kPermissionDenied,
                       "Requested usage of " + host->DebugString() +
                           " is not supported for the buffer on this queue; "
                           "buffer allows " +
                           BufferUsageString(host->usage()) +
                           ", queue requires kDispatch"));

  auto read_only = Buffer::Wrap(
      MemoryType::kDeviceVisible | MemoryType::kHostLocal,
      BufferUsage::kTransfer, bytes, sizeof(bytes));
  ASSERT_NE(read_only, nullptr);
  EXPECT_THAT(queue()->WriteBuffer(bytes, 0, read_only.get(), 0, 8),
              StatusIs(absl::StatusCode::kPermissionDenied,
                       StartsWith("The buffer does not support the requested "
                                  "access type; buffer allows kRead")));

  auto transfer_only = driver_.allocator()->Allocate(
      MemoryType::kDeviceVisible, BufferUsage::kTransfer, 8);
  ASSERT_OK(transfer_only.status());
  const BufferBinding input{transfer_only->get(), attr_};
  auto out = DeviceBuffer(8);
  const BufferBinding output{out.get(), attr_};
  EXPECT_THAT(queue()->Dispatch(Request(&input, &output)),
              StatusIs(absl::StatusCode::kPermissionDenied,
                       StartsWith("Requested usage was not specified when the "
                                  "buffer was allocated")));
}

TEST_F(DeviceQueueTest, CopiesNeedOneDeviceVisibleBuffer) {
  auto a = HostBuffer(8);
  auto b = HostBuffer(8);
  EXPECT_THAT(queue()->CopyBuffer(a.get(), 0, b.get(), 0, 8),
              StatusIs(absl::StatusCode::kPermissionDenied,
                       "At least one buffer must be device-visible for a "
                       "copy; source_buffer=" +
                           MemoryTypeString(a->memory_type()) +
                           ", target_buffer=" +
                           MemoryTypeString(b->memory_type())));
  auto device = DeviceBuffer(8);
  EXPECT_OK(queue()->CopyBuffer(a.get(), 0, device.get(), 0, 8));
}

TEST_F(DeviceQueueTest, CopyWithinOneBufferMustNotOverlap) {
  auto buffer = DeviceBuffer(16);
  const uint8_t data[16] = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_OK(queue()->WriteBuffer(data, 0, buffer.get(), 0, 16));
  // Touching ranges pass the queue's check; the buffer's own copy then
  // refuses them, while two windows of the allocation copy.
  EXPECT_OK(queue()->ValidateCopyBuffer(buffer.get(), 0, buffer.get(), 8, 8));
  EXPECT_THAT(queue()->CopyBuffer(buffer.get(), 0, buffer.get(), 8, 8),
              StatusIs(absl::StatusCode::kInvalidArgument));
  ASSERT_OK_AND_ASSIGN(auto low, Buffer::Subspan(buffer, 0, 8));
  ASSERT_OK_AND_ASSIGN(auto high, Buffer::Subspan(buffer, 8, 8));
  EXPECT_OK(queue()->CopyBuffer(low.get(), 0, high.get(), 0, 8));
  uint8_t copied[8] = {};
  ASSERT_OK(queue()->ReadBuffer(buffer.get(), 8, copied, 0, 8));
  EXPECT_THAT(copied, ::testing::ElementsAre(1, 2, 3, 4, 5, 6, 7, 8));
  EXPECT_THAT(queue()->CopyBuffer(buffer.get(), 0, buffer.get(), 4, 8),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Source and target ranges overlap within the same "
                       "buffer"));
}

TEST_F(DeviceQueueTest, EventsAndFencesAreIssuedOnce) {
  auto event = make_ref<Event>("e");
  EXPECT_THAT(queue()->WaitEvent(event.get(), absl::InfiniteFuture()),
              StatusIs(absl::StatusCode::kFailedPrecondition,
                       "Attempting to wait on an event that has not been "
                       "queued for signaling"));

  auto fence = make_ref<Fence>("f");
  EXPECT_OK(queue()->NotifyFence(fence.get()));
  EXPECT_THAT(queue()->NotifyFence(fence.get()),
              StatusIs(absl::StatusCode::kFailedPrecondition,
                       "Attempting to notify a fence already issued for "
                       "notification"));
  WaitHandle handle = fence->OnNotify();
  WaitHandle* handles[] = {&handle};
  EXPECT_OK(WaitHandle::WaitAll(handles, absl::InfiniteFuture()));
}

TEST_F(DeviceQueueTest, DispatchBuffersMustNotOverlap) {
  auto buffer = DeviceBuffer(16);
  const BufferBinding same{buffer.get(), attr_};
  EXPECT_THAT(queue()->Dispatch(Request(&same, &same)),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Input and output buffer ranges overlap; I/O buffers "
                       "must not overlap"));

  const float values[2] = {1.5f, -2.0f};
  ASSERT_OK(queue()->WriteBuffer(values, 0, buffer.get(), 0, 8));
  ASSERT_OK_AND_ASSIGN(auto first, Buffer::Subspan(buffer, 0, 8));
  ASSERT_OK_AND_ASSIGN(auto second, Buffer::Subspan(buffer, 8, 8));
  const BufferBinding input{first.get(), attr_};
  const BufferBinding output{second.get(), attr_};
  EXPECT_OK(queue()->Dispatch(Request(&input, &output)));
  float result[2] = {};
  ASSERT_OK(queue()->ReadBuffer(buffer.get(), 8, result, 0, 8));
  EXPECT_THAT(result, ::testing::ElementsAre(1.5f, -2.0f));
}

TEST_F(DeviceQueueTest, DispatchNamesTheBindingOfAMemoryTypeError) {
  auto host = HostBuffer(8);
  auto device = DeviceBuffer(8);
  const BufferBinding host_binding{host.get(), attr_};
  const BufferBinding device_binding{device.get(), attr_};
  EXPECT_THAT(queue()->Dispatch(Request(&host_binding, &device_binding)),
              StatusIs(absl::StatusCode::kPermissionDenied,
                       HasSubstr("; input buffer: float32 [2] " +
                                 host->DebugStringShort())));
  auto other = DeviceBuffer(8);
  const BufferBinding other_binding{other.get(), attr_};
  EXPECT_THAT(queue()->Dispatch(Request(&device_binding, &host_binding)),
              StatusIs(absl::StatusCode::kPermissionDenied,
                       HasSubstr("; output buffer: float32 [2] ")));
  DeviceQueue::DispatchRequest request = Request(&device_binding,
                                                 &other_binding);
  request.predication = host_binding;
  EXPECT_THAT(queue()->Dispatch(request),
              StatusIs(absl::StatusCode::kPermissionDenied,
                       HasSubstr("; predication buffer: float32 [2] ")));
  const BufferBinding empty{nullptr, attr_};
  EXPECT_THAT(queue()->Dispatch(Request(&empty, &other_binding)),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Dispatch input binding has no buffer"));
}

TEST_F(DeviceQueueTest, DispatchNeedsAnExecutableOfTheQueuesDriver) {
  TestDriver other;
  auto in = DeviceBuffer(8);
  auto out = DeviceBuffer(8);
  const BufferBinding input{in.get(), attr_};
  const BufferBinding output{out.get(), attr_};
  EXPECT_THAT(other.dispatch_queues()[0]->Dispatch(Request(&input, &output)),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Using a device executable on a driver different than "
                       "the one it was registered on"));
  EXPECT_EQ(driver_.dispatch_count(), 0);
}

}  // namespace
}  // namespace inference
}  // namespace device
}  // namespace wordferry
