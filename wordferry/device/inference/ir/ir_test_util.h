// Test helpers: an encoder-shaped fixture (arena, value allocator, block 0)
// and a queue that runs buffer operations inline on host memory.

#ifndef WORDFERRY_DEVICE_INFERENCE_IR_IR_TEST_UTIL_H_
#define WORDFERRY_DEVICE_INFERENCE_IR_IR_TEST_UTIL_H_

#include <memory>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "base/arena.h"
#include "gtest/gtest.h"
#include "wordferry/device/inference/allocator.h"
#include "wordferry/device/inference/buffer.h"
#include "wordferry/device/inference/device_queue.h"
#include "wordferry/device/inference/ir/block.h"
#include "wordferry/device/inference/ir/value_allocator.h"

namespace wordferry {
namespace device {
namespace inference {
namespace testing {

inline Shape MakeShape(std::vector<int> dims) {
  return Shape(dims.data(), static_cast<int>(dims.size()));
}

// Performs fills and copies at once; records discards and synchronisations.
class InlineHostQueue : public DeviceQueue {
 public:
  explicit InlineHostQueue(std::string name)
      : DeviceQueue(nullptr, std::move(name), DeviceQueueCaps::kTransfer) {}

  bool CanUseBuffer(Buffer* buffer, BufferUsage usage) const override {
    return true;
  }
  bool CanWaitEvent(Event* event) const override { return false; }
  absl::Status Synchronize(const char* reason) override {
    synchronize_reasons.push_back(reason);
    return absl::OkStatus();
  }
  absl::Status NotifyFence(Fence* fence) override {
    return absl::UnimplementedError("NotifyFence");
  }
  absl::Status SignalEvent(Event* event) override {
    return absl::UnimplementedError("SignalEvent");
  }
  absl::Status WaitEvent(Event* event, absl::Time deadline) override {
    return absl::UnimplementedError("WaitEvent");
  }
  absl::Status FillBuffer(Buffer* buffer, uint64_t offset, uint64_t length,
                          ScalarValue value) override {
    return buffer->Fill(offset, length, value);
  }
  absl::Status DiscardBuffer(Buffer* buffer) override {
    ++discard_count;
    return absl::OkStatus();
  }
  absl::Status ReadBuffer(Buffer* source, uint64_t source_offset,
                          void* target, uint64_t target_offset,
                          uint64_t length) override {
    return source->ReadData(source_offset,
                            static_cast<char*>(target) + target_offset,
                            length);
  }
  absl::Status WriteBuffer(const void* source, uint64_t source_offset,
                           Buffer* target, uint64_t target_offset,
                           uint64_t length) override {
    return target->WriteData(
        target_offset, static_cast<const char*>(source) + source_offset,
        length);
  }
  absl::Status CopyBuffer(Buffer* source, uint64_t source_offset,
                          Buffer* target, uint64_t target_offset,
                          uint64_t length) override {
    return target->CopyData(target_offset, source, source_offset, length);
  }
  absl::Status Dispatch(const DispatchRequest& request) override {
    return absl::UnimplementedError("Dispatch");
  }

  int discard_count = 0;
  std::vector<std::string> synchronize_reasons;
};

// Blocks built the way the command encoder builds them.
class IrTest : public ::testing::Test {
 protected:
  // A host buffer of `length` bytes usable for transfers and mapping.
  static std::shared_ptr<Buffer> HostBuffer(size_t length) {
    auto buffer = Allocator::host_local()->Allocate(
        MemoryType::kHostLocal, BufferUsage::kTransfer | BufferUsage::kMapping,
        length);
    EXPECT_TRUE(buffer.ok()) << buffer.status();
    return *buffer;
  }

  // A value bound to a fresh host buffer holding `data`.
  template <typename T>
  Value* ValueWithData(const TensorAttr& attr, const std::vector<T>& data) {
    auto value = allocator_.Allocate(attr);
    EXPECT_TRUE(value.ok()) << value.status();
    std::shared_ptr<Buffer> buffer = HostBuffer(sizeof(T) * data.size());
    EXPECT_TRUE(buffer->WriteData(0, data.data(), sizeof(T) * data.size()).ok());
    EXPECT_TRUE((*value)->MakeBuffer(buffer).ok());
    return *value;
  }

  template <typename T>
  static std::vector<T> ReadAll(Buffer* buffer) {
    std::vector<T> data(buffer->byte_length() / sizeof(T));
    EXPECT_TRUE(buffer->ReadData(0, data.data(), buffer->byte_length()).ok());
    return data;
  }

  // Places every command of the block on `queue`.
  void PlaceAll(DeviceQueue* queue) {
    for (Command* command : block_.commands()) command->set_queue(queue);
  }

  UnsafeArena arena_{32768};
  ValueAllocator allocator_{&arena_};
  Block block_{&arena_, &allocator_, 0};
};

}  // namespace testing
}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_IR_IR_TEST_UTIL_H_
