#include "wordferry/device/inference/optimizer/transient_buffer_allocator.h"

#include <memory>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"
#include "wordferry/device/inference/allocator.h"
#include "wordferry/device/inference/deferred_buffer.h"
#include "wordferry/device/inference/host_local_allocator.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

using ::testing::ElementsAre;
using ::testing::SizeIs;

constexpr MemoryType kDeviceTransient =
    MemoryType::kTransient | MemoryType::kDeviceLocal;

Allocator* Host() {
  static Allocator* const allocator = new HostLocalAllocator();
  return allocator;
}

std::shared_ptr<Buffer> Reserve(TransientBufferAllocator* allocator,
                                uint64_t size,
                                MemoryType type = kDeviceTransient) {
  auto buffer = allocator->Reserve(Host(), type, BufferUsage::kTransfer,
                                   MemoryAccess::kAll, size);
  EXPECT_TRUE(buffer.ok()) << buffer.status();
  return *buffer;
}

TEST(ArenaBufferAllocatorTest, DiscardedPagesAreReused) {
  ArenaBufferAllocator arena;
  std::shared_ptr<Buffer> first = Reserve(&arena, 100);
  EXPECT_EQ(first->byte_offset(), 0u);
  EXPECT_EQ(first->byte_length(), 100u);
  arena.Discard(first.get());
  std::shared_ptr<Buffer> second = Reserve(&arena, 300);
  EXPECT_EQ(second->byte_offset(), 0u);
  ASSERT_OK_AND_ASSIGN(auto buffers, arena.Finalize());
  ASSERT_THAT(buffers, SizeIs(1));
  EXPECT_EQ(buffers[0]->byte_length(), 512u);
  EXPECT_EQ(second->allocated_buffer(), buffers[0].get());
}

TEST(ArenaBufferAllocatorTest, LiveRangesDoNotOverlap) {
  ArenaBufferAllocator arena;
  std::shared_ptr<Buffer> first = Reserve(&arena, 100);
  std::shared_ptr<Buffer> second = Reserve(&arena, 300);
  EXPECT_EQ(first->byte_offset(), 0u);
  EXPECT_EQ(second->byte_offset(), 256u);
  // A hole left by a discard takes a range that fits it.
  arena.Discard(first.get());
  std::shared_ptr<Buffer> third = Reserve(&arena, 200);
  EXPECT_EQ(third->byte_offset(), 0u);
  std::shared_ptr<Buffer> fourth = Reserve(&arena, 257);
  EXPECT_EQ(fourth->byte_offset(), 768u);
  EXPECT_EQ(arena.allocations()[0]->reserved(), 256u + 512u + 512u);
  ASSERT_OK_AND_ASSIGN(auto buffers, arena.Finalize());
  EXPECT_EQ(buffers[0]->byte_length(), 1280u);
}

TEST(ArenaBufferAllocatorTest, LargeFirstRangeGrowsThePageSet) {
  ArenaBufferAllocator::Allocation allocation(std::make_shared<DeferredBuffer>(
      Host(), kDeviceTransient, MemoryAccess::kAll, BufferUsage::kAll,
      kWholeBuffer));
  EXPECT_EQ(allocation.pages().size(), 512u);
  uint64_t offset = 1;
  uint64_t length = 0;
  ASSERT_TRUE(allocation.TryReserveRange(600 * 256, &offset, &length));
  EXPECT_EQ(allocation.pages().size(), 1712u);
  EXPECT_EQ(offset, 0u);
  EXPECT_EQ(length, 600u * 256);
  EXPECT_EQ(allocation.high_water_mark(), 600u * 256);
}

TEST(ArenaBufferAllocatorTest, EmptyRangeTakesOnePage) {
  ArenaBufferAllocator arena;
  std::shared_ptr<Buffer> empty = Reserve(&arena, 0);
  EXPECT_EQ(empty->byte_length(), 0u);
  EXPECT_EQ(arena.allocations()[0]->reserved(), 256u);
  std::shared_ptr<Buffer> next = Reserve(&arena, 1);
  EXPECT_EQ(next->byte_offset(), 256u);
  arena.Discard(empty.get());
  EXPECT_EQ(arena.allocations()[0]->reserved(), 256u);
}

TEST(ArenaBufferAllocatorTest, DeviceLocalAndHostArenasStayApart) {
  ArenaBufferAllocator arena;
  Reserve(&arena, 16, kDeviceTransient);
  Reserve(&arena, 16, MemoryType::kTransient | MemoryType::kHostLocal);
  EXPECT_THAT(arena.allocations(), SizeIs(2));
  const auto& device = *arena.allocations()[0];
  const auto& host = *arena.allocations()[1];
  const MemoryType fallback = MemoryType::kTransient | MemoryType::kHostLocal |
                              MemoryType::kDeviceVisible;
  EXPECT_FALSE(host.IsCompatible(Host(), fallback, BufferUsage::kTransfer));
  EXPECT_FALSE(device.IsCompatible(
      Host(), MemoryType::kTransient | MemoryType::kHostLocal,
      BufferUsage::kTransfer));
}

TEST(ArenaBufferAllocatorTest, RangesReachTheArenaStorage) {
  ArenaBufferAllocator arena;
  std::shared_ptr<Buffer> first = Reserve(&arena, 8);
  std::shared_ptr<Buffer> second = Reserve(&arena, 8);
  ASSERT_OK_AND_ASSIGN(auto buffers, arena.Finalize());
  ASSERT_OK_AND_ASSIGN(
      std::shared_ptr<Buffer> storage,
      Host()->Allocate(buffers[0]->memory_type(), buffers[0]->usage(), 512));
  ASSERT_OK(buffers[0]->BindAllocation(storage, 0, kWholeBuffer));
  const std::vector<int32_t> data = {7, 9};
  ASSERT_OK(second->WriteData(0, data.data(), 8));
  std::vector<int32_t> read(2);
  ASSERT_OK(storage->ReadData(256, read.data(), 8));
  EXPECT_THAT(read, ElementsAre(7, 9));
  ASSERT_OK(first->Fill(0, 8, ScalarValue(kInt32, QuantizationParams(), 3.0f)));
  ASSERT_OK(storage->ReadData(0, read.data(), 8));
  EXPECT_THAT(read, ElementsAre(3, 3));
}

TEST(ArenaBufferAllocatorTest, DiscardOfForeignBufferAborts) {
  ArenaBufferAllocator arena;
  Reserve(&arena, 8);
  auto foreign = Host()->Allocate(MemoryType::kDeviceVisible,
                                  BufferUsage::kTransfer, 8);
  ASSERT_OK(foreign.status());
  EXPECT_DEATH(arena.Discard(foreign->get()),
               "Allocation for reserved buffer .* not found; perhaps calling "
               "code is using a buffer allocated with MemoryType::kTransient");
}

TEST(IndividualBufferAllocatorTest, EveryReservationHasItsOwnBuffer) {
  IndividualBufferAllocator individual;
  std::shared_ptr<Buffer> first = Reserve(&individual, 100);
  individual.Discard(first.get());
  std::shared_ptr<Buffer> second = Reserve(&individual, 300);
  ASSERT_OK_AND_ASSIGN(auto buffers, individual.Finalize());
  ASSERT_THAT(buffers, SizeIs(2));
  EXPECT_EQ(buffers[0].get(), first.get());
  EXPECT_EQ(buffers[1]->byte_length(), 300u);
  ASSERT_OK_AND_ASSIGN(auto again, individual.Finalize());
  EXPECT_THAT(again, SizeIs(0));
}

}  // namespace
}  // namespace inference
}  // namespace device
}  // namespace wordferry
