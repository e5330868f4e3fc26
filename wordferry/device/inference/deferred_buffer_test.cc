#include "wordferry/device/inference/deferred_buffer.h"

#include <cstdint>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"
#include "wordferry/device/inference/allocator.h"
#include "wordferry/device/inference/inference_testing.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

using ::testing::ElementsAre;
using ::util::testing::StatusIs;

std::shared_ptr<DeferredBuffer> MakeDeferred(uint64_t min_size) {
  return std::make_shared<DeferredBuffer>(
      Allocator::host_local(), MemoryType::kHostLocal, MemoryAccess::kAll,
      BufferUsage::kAll, min_size);
}

TEST(DeferredBufferTest, GrowsOnlyWhileUnbound) {
  auto buffer = MakeDeferred(64);
  EXPECT_EQ(buffer->allocation_size(), 0);
  EXPECT_EQ(buffer->byte_length(), 64);
  EXPECT_OK(buffer->GrowByteLength(128));
  EXPECT_OK(buffer->GrowByteLength(128));
  EXPECT_THAT(buffer->GrowByteLength(32),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Attempting to shrink a buffer to 32 when it has a "
                       "minimum size of 128"));
  EXPECT_EQ(buffer->byte_length(), 128);

  auto unsized = MakeDeferred(kWholeBuffer);
  EXPECT_OK(unsized->GrowByteLength(8));
  EXPECT_EQ(unsized->byte_length(), 8);

  ASSERT_OK(buffer->BindAllocation(HostAllocation(256), 0, kWholeBuffer));
  EXPECT_THAT(buffer->GrowByteLength(256),
              StatusIs(absl::StatusCode::kFailedPrecondition,
                       "Attempting to set min allocation size while bound to "
                       "an allocation"));
  buffer->ResetAllocation();
  EXPECT_OK(buffer->GrowByteLength(256));
}

TEST(DeferredBufferTest, BindChecksTheRange) {
  auto buffer = MakeDeferred(100);
  auto allocation = HostAllocation(1024);
  EXPECT_THAT(buffer->BindAllocation(allocation, 0, 64),
              StatusIs(absl::StatusCode::kOutOfRange,
                       "Allocation range is too small; min_allocation_size=100 "
                       "but the range of 0-63 (64b) is too small"));
  EXPECT_THAT(buffer->BindAllocation(allocation, 1000, kWholeBuffer),
              StatusIs(absl::StatusCode::kOutOfRange,
                       "Allocation range is too small; min_allocation_size=100 "
                       "but the range of 1000-1023 (24b) is too small"));
  EXPECT_THAT(buffer->BindAllocation(allocation, 1000, 100),
              StatusIs(absl::StatusCode::kOutOfRange));
  EXPECT_THAT(buffer->ResolveAllocation(),
              StatusIs(absl::StatusCode::kFailedPrecondition));

  // kWholeBuffer runs to the end; the buffer keeps its own length.
  ASSERT_OK(buffer->BindAllocation(allocation, 512, kWholeBuffer));
  EXPECT_EQ(buffer->byte_offset(), 512);
  EXPECT_EQ(buffer->byte_length(), 100);
  EXPECT_EQ(buffer->allocated_buffer(), allocation.get());
  EXPECT_EQ(buffer->parent_buffer(), allocation);
  EXPECT_THAT(buffer->ResolveAllocation(),
              util::testing::IsOkAndHolds(allocation.get()));
}

TEST(DeferredBufferTest, RefusedAllocationsKeepTheEarlierBinding) {
  auto buffer = MakeDeferred(16);
  auto allocation = HostAllocation(64);
  ASSERT_OK(buffer->BindAllocation(allocation, 16, 16));

  // The host allocator uses only mappable buffers.
  EXPECT_THAT(
      buffer->BindAllocation(HostAllocation(64, BufferUsage::kTransfer), 0,
                             kWholeBuffer),
      StatusIs(absl::StatusCode::kInvalidArgument,
               "Allocation is not compatible with the allocator specified for "
               "the deferred buffer"));
  // A window would be addressed as if it were its root.
  auto window = Buffer::Subspan(allocation, 8, 32);
  ASSERT_OK(window);
  EXPECT_THAT(buffer->BindAllocation(*window, 0, kWholeBuffer),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       ::testing::HasSubstr("is a window of another buffer")));
  EXPECT_THAT(buffer->BindAllocation(nullptr, 0, kWholeBuffer),
              StatusIs(absl::StatusCode::kInvalidArgument));
  EXPECT_EQ(buffer->parent_buffer(), allocation);
  EXPECT_EQ(buffer->byte_offset(), 16);

  // Binding again replaces the binding.
  auto other = HostAllocation(32);
  ASSERT_OK(buffer->BindAllocation(other, 0, kWholeBuffer));
  EXPECT_EQ(buffer->parent_buffer(), other);
  EXPECT_EQ(allocation.use_count(), 2);  // ours and the window's
}

TEST(DeferredBufferTest, DataOperationsGoToTheBoundRange) {
  auto buffer = MakeDeferred(16);
  uint8_t bytes[4] = {};
  const std::string unbound_text = buffer->DebugString();
  EXPECT_THAT(unbound_text, ::testing::EndsWith("[0].h.tmd(0-15)"));
  EXPECT_THAT(buffer->ReadData(0, bytes, 4),
              StatusIs(absl::StatusCode::kFailedPrecondition,
                       "Attempting to use a transient buffer prior to "
                       "allocation: " +
                           unbound_text));
  EXPECT_THAT(buffer->Fill(0, 4, ScalarValue(kUint8, QuantizationParams(), 1)),
              StatusIs(absl::StatusCode::kFailedPrecondition));
  EXPECT_THAT(buffer->MapMemory<uint8_t>(MemoryAccess::kRead, 0, 4),
              StatusIs(absl::StatusCode::kFailedPrecondition));

  auto allocation = HostAllocation(512);
  std::vector<uint8_t> pattern(512);
  std::iota(pattern.begin(), pattern.end(), 0);
  ASSERT_OK(allocation->WriteData(0, pattern.data(), pattern.size()));
  ASSERT_OK(buffer->BindAllocation(allocation, 256, kWholeBuffer));
  ASSERT_OK(buffer->ReadData(0, bytes, 4));
  EXPECT_THAT(bytes, ElementsAre(0, 1, 2, 3));  // bytes 256 to 259
  // The buffer never reaches past its own length.
  EXPECT_THAT(buffer->ReadData(16, bytes, 1),
              StatusIs(absl::StatusCode::kOutOfRange));

  const uint8_t written[2] = {0xAA, 0xBB};
  ASSERT_OK(buffer->WriteData(2, written, 2));
  ASSERT_OK(buffer->Fill(4, 4, ScalarValue(kUint8, QuantizationParams(), 7)));
  {
    auto mapping = buffer->MapMemory<uint8_t>(MemoryAccess::kRead, 0, 8);
    ASSERT_OK(mapping);
    EXPECT_THAT(std::vector<uint8_t>(mapping->data(), mapping->data() + 8),
                ElementsAre(0, 1, 0xAA, 0xBB, 7, 7, 7, 7));
  }
  ASSERT_OK(allocation->ReadData(256, bytes, 4));
  EXPECT_THAT(bytes, ElementsAre(0, 1, 0xAA, 0xBB));

  auto target = HostAllocation(8);
  ASSERT_OK(target->CopyData(0, buffer.get(), 4, 4));
  ASSERT_OK(target->ReadData(0, bytes, 4));
  EXPECT_THAT(bytes, ElementsAre(7, 7, 7, 7));
  ASSERT_OK(buffer->CopyData(8, target.get(), 0, 4));
  ASSERT_OK(allocation->ReadData(264, bytes, 4));
  EXPECT_THAT(bytes, ElementsAre(7, 7, 7, 7));
}

TEST(DeferredBufferTest, SubspanIsAWindowOfTheAllocation) {
  auto buffer = MakeDeferred(16);
  auto allocation = HostAllocation(512);
  ASSERT_OK(buffer->BindAllocation(allocation, 256, 64));
  auto window = Buffer::Subspan(buffer, 4, 8);
  ASSERT_OK(window);
  EXPECT_EQ((*window)->parent_buffer(), allocation);
  EXPECT_EQ((*window)->allocated_buffer(), allocation.get());
  EXPECT_EQ((*window)->byte_offset(), 260);
  EXPECT_EQ((*window)->byte_length(), 8);
  // The window outlives the binding.
  buffer->ResetAllocation();
  uint8_t byte = 1;
  EXPECT_OK((*window)->ReadData(0, &byte, 1));
  EXPECT_EQ(byte, 0);
}

// Records the order in which the set lets go of what it holds.
class Recorded : public Resource {
 public:
  Recorded(std::string name, std::vector<std::string>* log)
      : name_(std::move(name)), log_(log) {}
  ~Recorded() override { log_->push_back(name_); }

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

class RecordedDeferred : public DeferredBuffer {
 public:
  RecordedDeferred(std::string name, std::vector<std::string>* log)
      : DeferredBuffer(Allocator::host_local(), MemoryType::kHostLocal,
                       MemoryAccess::kAll, BufferUsage::kAll, 8),
        name_(std::move(name)),
        log_(log) {}
  ~RecordedDeferred() override { log_->push_back(name_); }

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

class RecordedWaitable : public WaitableObject {
 public:
  RecordedWaitable(std::string name, std::vector<std::string>* log)
      : name_(std::move(name)), log_(log) {}
  ~RecordedWaitable() override { log_->push_back(name_); }
  std::string DebugString() const override { return name_; }
  absl::StatusOr<std::pair<FdType, int>> AcquireFdForWait(
      absl::Time deadline) override {
    return std::make_pair(FdType::kNone, kSignaledFd);
  }
  absl::StatusOr<bool> TryResolveWakeOnFd(int fd) override { return true; }

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

TEST(ResourceSetTest, UnbindsThenReleasesInOrder) {
  std::vector<std::string> log;
  auto kept = MakeDeferred(8);
  std::weak_ptr<Buffer> allocation;
  {
    auto set = std::make_unique<ResourceSet>();
    set->Add(std::make_shared<Recorded>("allocation", &log));
    {
      auto shared_allocation = HostAllocation(64);
      allocation = shared_allocation;
      ASSERT_OK(kept->BindAllocation(shared_allocation, 0, kWholeBuffer));
    }
    // Held twice: unbound twice, harmlessly.
    set->Add(kept);
    set->Add(std::vector<std::shared_ptr<DeferredBuffer>>{
        kept, std::make_shared<RecordedDeferred>("deferred 1", &log)});
    set->Add(std::shared_ptr<DeferredBuffer>(
        std::make_shared<RecordedDeferred>("deferred 2", &log)));
    set->Add(std::make_shared<Recorded>("resource 2", &log));
    set->Add(make_ref<RecordedWaitable>("waitable 1", &log));
    set->Add(make_ref<RecordedWaitable>("waitable 2", &log));
    EXPECT_EQ(set->deferred_buffers.size(), 4);
    EXPECT_EQ(kept.use_count(), 3);
    EXPECT_FALSE(allocation.expired());
  }
  EXPECT_THAT(log, ElementsAre("deferred 2", "deferred 1", "resource 2",
                               "allocation", "waitable 2", "waitable 1"));
  // The allocation only the binding kept alive is gone; the deferred buffer
  // survives unbound and can be bound again.
  EXPECT_TRUE(allocation.expired());
  EXPECT_EQ(kept.use_count(), 1);
  EXPECT_EQ(kept->parent_buffer(), nullptr);
  EXPECT_EQ(kept->byte_offset(), 0);
  EXPECT_THAT(kept->ResolveAllocation(),
              StatusIs(absl::StatusCode::kFailedPrecondition));
  EXPECT_OK(kept->BindAllocation(HostAllocation(8), 0, kWholeBuffer));
}

}  // namespace
}  // namespace inference
}  // namespace device
}  // namespace wordferry
