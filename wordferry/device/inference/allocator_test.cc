#include "wordferry/device/inference/allocator.h"

#include <cstring>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"
#include "wordferry/device/inference/host_local_allocator.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

using ::testing::HasSubstr;
using ::util::testing::StatusIs;

TEST(HostAllocatorTest, AllocatesHostLocalMemoryOnly) {
  Allocator* host = Allocator::host_local();
  EXPECT_EQ(host, Allocator::host_local());
  for (MemoryType allowed :
       {MemoryType::kHostLocal, MemoryType::kHostLocal | MemoryType::kTransient,
        MemoryType::kHostLocal | MemoryType::kHostCached}) {
    EXPECT_TRUE(host->CanAllocate(allowed, BufferUsage::kAll, 8));
  }
  for (MemoryType refused :
       {MemoryType::kHostVisible, MemoryType::kHostLocal | MemoryType::kDeviceVisible,
        MemoryType::kDeviceLocal}) {
    EXPECT_FALSE(host->CanAllocate(refused, BufferUsage::kAll, 8));
  }
  EXPECT_THAT(host->Allocate(static_cast<MemoryType>(22), BufferUsage::kAll, 8),
              StatusIs(absl::StatusCode::kFailedPrecondition,
                       "Allocation not supported; memory_type=kHostLocal|"
                       "kDeviceVisible, buffer_usage=kAll, allocation_size=8"));

  auto buffer = host->Allocate(MemoryType::kHostLocal, BufferUsage::kAll, 64);
  ASSERT_OK(buffer);
  EXPECT_EQ((*buffer)->allowed_access(), MemoryAccess::kAll);
  EXPECT_EQ((*buffer)->allocator(), host);
  std::vector<uint8_t> bytes(64, 1);
  ASSERT_OK((*buffer)->ReadData(0, bytes.data(), 64));
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), 64);
}

TEST(HostAllocatorTest, ZeroBytesGiveAnEmptyBuffer) {
  auto empty =
      Allocator::host_local()->Allocate(MemoryType::kHostLocal, BufferUsage::kAll, 0);
  ASSERT_OK(empty);
  EXPECT_EQ((*empty)->byte_length(), 0);
  HostLocalAllocator device;
  auto device_empty =
      device.Allocate(MemoryType::kDeviceVisible, BufferUsage::kDispatch, 0);
  ASSERT_OK(device_empty);
  EXPECT_EQ((*device_empty)->byte_length(), 0);
}

TEST(HostAllocatorTest, CopiesConstantsAndWraps) {
  Allocator* host = Allocator::host_local();
  const uint8_t data[4] = {1, 2, 3, 4};
  auto read_only = host->AllocateCopy(MemoryType::kHostLocal, BufferUsage::kMapping,
                                      MemoryAccess::kRead, data, 4);
  ASSERT_OK(read_only);
  EXPECT_TRUE(AllBitsSet((*read_only)->usage(), BufferUsage::kTransfer));
  uint8_t read[4];
  ASSERT_OK((*read_only)->ReadData(0, read, 4));
  EXPECT_EQ(std::memcmp(read, data, 4), 0);
  EXPECT_THAT((*read_only)->WriteData(0, data, 4),
              StatusIs(absl::StatusCode::kPermissionDenied,
                       HasSubstr("buffer allows kRead, operation requires kWrite")));

  auto copied = host->AllocateCopy(MemoryType::kHostLocal, BufferUsage::kAll,
                                   MemoryAccess::kAll, read_only->get());
  ASSERT_OK(copied);
  ASSERT_OK((*copied)->ReadData(0, read, 4));
  EXPECT_EQ(std::memcmp(read, data, 4), 0);

  auto constant = host->Allocate(MemoryType::kHostLocal,
                                 BufferUsage::kConstant | BufferUsage::kAll, 4);
  ASSERT_OK(constant);
  auto shared = host->AllocateConstant(BufferUsage::kDispatch, *constant);
  ASSERT_OK(shared);
  EXPECT_EQ(*shared, *constant);
  // Anything else is copied into device-local memory, which the host
  // allocator does not have.
  EXPECT_THAT(host->AllocateConstant(BufferUsage::kDispatch, *copied),
              StatusIs(absl::StatusCode::kFailedPrecondition));

  auto wrapped = host->Wrap(MemoryType::kHostLocal, BufferUsage::kAll, data, 4);
  ASSERT_OK(wrapped);
  EXPECT_THAT((*wrapped)->WriteData(0, data, 4),
              StatusIs(absl::StatusCode::kPermissionDenied));
  auto window = Buffer::Subspan(*constant, 1, 2);
  ASSERT_OK(window);
  EXPECT_TRUE(host->CanUseBuffer(window->get(), BufferUsage::kDispatch));
}

TEST(HostLocalAllocatorTest, WidensRequestsAndRefusesWrapping) {
  HostLocalAllocator allocator;
  auto buffer =
      allocator.Allocate(MemoryType::kDeviceVisible, BufferUsage::kDispatch, 16);
  ASSERT_OK(buffer);
  EXPECT_EQ(static_cast<uint32_t>((*buffer)->memory_type()), 18);
  EXPECT_EQ(static_cast<uint32_t>((*buffer)->usage()), 14);
  EXPECT_EQ((*buffer)->allocator(), &allocator);
  EXPECT_THAT(allocator.Allocate(MemoryType::kHostLocal, BufferUsage::kAll, 4),
              StatusIs(absl::StatusCode::kFailedPrecondition));
  std::vector<uint8_t> memory(4);
  EXPECT_THAT(allocator.WrapMutable(MemoryType::kDeviceVisible,
                                    MemoryAccess::kAll, BufferUsage::kAll,
                                    memory.data(), 4),
              StatusIs(absl::StatusCode::kUnimplemented,
                       "Allocator does not support wrapping host memory"));

  EXPECT_FALSE(allocator.CanUseBufferLike(nullptr, MemoryType::kDeviceVisible,
                                          BufferUsage::kTransfer,
                                          BufferUsage::kDispatch));
  EXPECT_TRUE(allocator.CanUseBufferLike(nullptr, MemoryType::kDeviceVisible,
                                         BufferUsage::kDispatch,
                                         BufferUsage::kDispatch));
  EXPECT_FALSE(allocator.CanUseBufferLike(nullptr, MemoryType::kDeviceVisible,
                                          BufferUsage::kAll,
                                          BufferUsage::kMapping));
  EXPECT_FALSE(allocator.CanUseBufferLike(nullptr, MemoryType::kHostLocal,
                                          BufferUsage::kAll,
                                          BufferUsage::kTransfer));

  // A constant copy keeps the constant and transfer usage it asked for.
  auto constant = allocator.AllocateConstant(BufferUsage::kDispatch, *buffer);
  ASSERT_OK(constant);
  EXPECT_NE(*constant, *buffer);
  EXPECT_TRUE(AllBitsSet((*constant)->usage(),
                         BufferUsage::kConstant | BufferUsage::kTransfer));
}

}  // namespace
}  // namespace inference
}  // namespace device
}  // namespace wordferry
