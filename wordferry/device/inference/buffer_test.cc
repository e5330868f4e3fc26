#include "wordferry/device/inference/buffer.h"

#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "absl/strings/numbers.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "strings/ostringstream.h"
#include "util/task/status_matchers.h"
#include "wordferry/device/inference/allocator.h"
#include "wordferry/device/inference/host_buffer.h"
#include "wordferry/device/inference/inference_testing.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

using ::testing::HasSubstr;
using ::util::testing::StatusIs;

// The counter in a debug name such as "host_buffer_12".
uint64_t NameNumber(const std::string& name) {
  uint64_t number = 0;
  EXPECT_TRUE(absl::SimpleAtoi(name.substr(name.rfind('_') + 1), &number));
  return number;
}

TEST(BitfieldTextTest, NamesInTableOrderThenHex) {
  EXPECT_EQ(MemoryTypeString(static_cast<MemoryType>(22)),
            "kHostLocal|kDeviceVisible");
  EXPECT_EQ(MemoryTypeString(static_cast<MemoryType>(50)),
            "kDeviceLocal|kHostVisible");
  EXPECT_EQ(MemoryTypeString(static_cast<MemoryType>(64)), "40h");
  EXPECT_EQ(MemoryTypeString(static_cast<MemoryType>(0)), "");
  EXPECT_EQ(MemoryAccessString(static_cast<MemoryAccess>(3)), "kRead|kWrite");
  EXPECT_EQ(BufferUsageString(static_cast<BufferUsage>(15)), "kAll|kConstant");
  EXPECT_EQ(BufferUsageString(BufferUsage::kAll), "kAll");
}

TEST(BufferRangeTest, CalculateRange) {
  uint64_t offset = 7, length = 7;
  EXPECT_OK(Buffer::CalculateLocalRange(100, 100, 0, &offset, &length));
  EXPECT_EQ(offset, 100);
  EXPECT_EQ(length, 0);
  EXPECT_OK(Buffer::CalculateLocalRange(100, 100, kWholeBuffer, &offset,
                                        &length));
  EXPECT_EQ(length, 0);
  EXPECT_OK(Buffer::CalculateRange(16, 100, 10, kWholeBuffer, &offset, &length));
  EXPECT_EQ(offset, 26);
  EXPECT_EQ(length, 90);
  EXPECT_THAT(
      Buffer::CalculateLocalRange(100, 101, 0, &offset, &length),
      StatusIs(absl::StatusCode::kOutOfRange,
               "Attempted to access an address off the end of the valid buffer "
               "range (offset=101, length=0, buffer byte_length=100)"));
  EXPECT_EQ(offset, 0);
  EXPECT_THAT(Buffer::CalculateLocalRange(100, 90, 11, &offset, &length),
              StatusIs(absl::StatusCode::kOutOfRange,
                       "Attempted to access an address outside of the valid "
                       "buffer range (offset=90, adjusted_length=11, end=100, "
                       "buffer byte_length=100)"));
  EXPECT_THAT(Buffer::CalculateLocalRange(100, 90, kWholeBuffer, &offset,
                                          nullptr),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "kWholeBuffer may only be used with buffer ranges, not "
                       "external pointer ranges"));
  // A length that would wrap around the end of the address space.
  EXPECT_THAT(
      Buffer::CalculateLocalRange(100, 10, kWholeBuffer - 5, &offset, &length),
      StatusIs(absl::StatusCode::kOutOfRange));
}

TEST(BufferTest, FillWithAReservedTypeFails) {
  auto buffer = HostAllocation(16);
  ASSERT_OK(buffer->Fill(0, 16, ScalarValue(kUint8, {}, 3)));
  for (int type : {0, 2, 5, 7, 9}) {
    SCOPED_TRACE(type);
    ScalarValue value;
    value.type = static_cast<DataType>(type);
    value.value[0] = 1;
    EXPECT_THAT(buffer->Fill(0, 16, value),
                StatusIs(absl::StatusCode::kInvalidArgument,
                         "Unsupported data type: " + std::to_string(type)));
  }
  std::vector<uint8_t> bytes(16);
  ASSERT_OK(buffer->ReadData(0, bytes.data(), 16));
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 3), 16);
}

TEST(BufferTest, FillReadAndWrite) {
  auto buffer = HostAllocation(16);
  EXPECT_THAT(buffer->Fill(2, 4, ScalarValue(kInt32, {}, 1)),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Attempting to fill a range with 4 byte values that is "
                       "not aligned (offset=2, length=4)"));
  ASSERT_OK(buffer->Fill(4, kWholeBuffer, ScalarValue(kInt16, {}, -2)));
  ASSERT_OK(buffer->Fill(0, 4, ScalarValue(kUint8, {}, 9)));
  std::vector<uint8_t> bytes(16);
  ASSERT_OK(buffer->ReadData(0, bytes.data(), 16));
  EXPECT_EQ(bytes[0], 9);
  EXPECT_EQ(bytes[3], 9);
  int16_t last;
  std::memcpy(&last, &bytes[14], 2);
  EXPECT_EQ(last, -2);

  ASSERT_OK(buffer->Fill(0, 16, ScalarValue(kFloat32, {}, -0.0f)));
  ASSERT_OK(buffer->ReadData(0, bytes.data(), 16));
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), 16);

  EXPECT_THAT(buffer->ReadData(0, bytes.data(), kWholeBuffer),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       HasSubstr("kWholeBuffer may only be used")));
  const uint8_t data[4] = {1, 2, 3, 4};
  ASSERT_OK(buffer->WriteData(12, data, 4));
  EXPECT_THAT(buffer->WriteData(13, data, 4),
              StatusIs(absl::StatusCode::kOutOfRange));
  EXPECT_OK(buffer->WriteData(16, data, 0));
}

TEST(BufferTest, ChecksMemoryTypeAccessAndUsage) {
  std::vector<uint8_t> memory(8);
  auto device = Allocator::host_local()->WrapMutable(
      MemoryType::kDeviceLocal, MemoryAccess::kAll, BufferUsage::kAll,
      memory.data(), memory.size());
  ASSERT_OK(device);
  EXPECT_THAT((*device)->Fill(0, 8, ScalarValue(kUint8, {}, 0)),
              StatusIs(absl::StatusCode::kPermissionDenied,
                       "Buffer memory type is not compatible with the "
                       "requested operation; buffer has kDeviceLocal, "
                       "operation requires kHostVisible"));
  auto read_only = Buffer::Wrap(MemoryType::kHostLocal, BufferUsage::kAll,
                                memory.data(), memory.size());
  EXPECT_THAT(read_only->Fill(0, 8, ScalarValue(kUint8, {}, 0)),
              StatusIs(absl::StatusCode::kPermissionDenied,
                       "The buffer does not support the requested access "
                       "type; buffer allows kRead, operation requires kWrite"));
  EXPECT_THAT(read_only->ValidateAccess(MemoryAccess::kDiscard),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Memory access must specify one or more of kRead or "
                       "kWrite"));
  auto mapping_only = HostAllocation(8, BufferUsage::kMapping);
  EXPECT_THAT(mapping_only->WriteData(0, memory.data(), 8),
              StatusIs(absl::StatusCode::kPermissionDenied,
                       "Requested usage was not specified when the buffer was "
                       "allocated; buffer allows kMapping, operation requires "
                       "kTransfer"));
  auto host = HostAllocation(8);
  EXPECT_THAT(host->InvalidateMappedMemory(0, 8),
              StatusIs(absl::StatusCode::kPermissionDenied,
                       "Buffer memory type is coherent and invalidation is "
                       "not required"));
  EXPECT_THAT(host->FlushMappedMemory(0, 8),
              StatusIs(absl::StatusCode::kPermissionDenied,
                       HasSubstr("operation requires kHostVisible|kHostCached")));
}

TEST(BufferTest, SubspansAndDebugText) {
  auto root = HostAllocation(1024);
  const std::string name = root->debug_name();
  EXPECT_EQ(name.rfind("host_buffer_", 0), 0);
  EXPECT_EQ(root->DebugString(), name + "[1024].h.tmd");
  auto window = Buffer::Subspan(root, 16, 32);
  ASSERT_OK(window);
  EXPECT_EQ((*window)->DebugString(), name + "[1024].h.tmd(16-47)");
  EXPECT_EQ((*window)->DebugStringShort(), name + "[1024](16-47)");
  EXPECT_EQ(NameNumber((*window)->debug_name()), NameNumber(name) + 1);

  auto inner = Buffer::Subspan(*window, 8, 8);
  ASSERT_OK(inner);
  EXPECT_EQ((*inner)->allocated_buffer(), root.get());
  EXPECT_EQ((*inner)->parent_buffer(), root);
  EXPECT_EQ((*inner)->byte_offset(), 24);
  auto same = Buffer::Subspan(root, 0, kWholeBuffer);
  ASSERT_OK(same);
  EXPECT_EQ(*same, root);
  EXPECT_THAT(Buffer::Subspan(root, 1000, 32),
              StatusIs(absl::StatusCode::kOutOfRange));

  const uint8_t data[4] = {5, 6, 7, 8};
  ASSERT_OK((*inner)->WriteData(0, data, 4));
  uint8_t read[4];
  ASSERT_OK(root->ReadData(24, read, 4));
  EXPECT_EQ(std::memcmp(read, data, 4), 0);

  EXPECT_EQ(Buffer::TestOverlap(root.get(), 0, 8, root.get(), 8, 8),
            BufferOverlap::kNoOverlap);
  EXPECT_EQ(Buffer::TestOverlap(root.get(), 0, 8, root.get(), 0, 8),
            BufferOverlap::kSameRange);
  EXPECT_EQ(Buffer::TestOverlap(root.get(), 0, 8, root.get(), 4, 4),
            BufferOverlap::kPartialOverlap);
  EXPECT_EQ(Buffer::TestOverlap(window->get(), 8, 8, root.get(), 24, 8),
            BufferOverlap::kSameRange);
  auto other = HostAllocation(8);
  EXPECT_FALSE(Buffer::DoesOverlap(root.get(), 0, 8, other.get(), 0, 8));

  std::vector<uint8_t> memory(4);
  auto device_visible = Buffer::WrapMutable(
      MemoryType::kDeviceVisible, MemoryAccess::kAll, BufferUsage::kAll,
      memory.data(), memory.size());
  const std::string bare = device_visible->debug_name();
  EXPECT_EQ(bare.find('_'), std::string::npos) << bare;
}

TEST(BufferTest, CopyData) {
  auto buffer = HostAllocation(32);
  std::vector<uint8_t> pattern(32);
  std::iota(pattern.begin(), pattern.end(), 0);
  ASSERT_OK(buffer->WriteData(0, pattern.data(), 32));
  EXPECT_THAT(buffer->CopyData(8, buffer.get(), 0, 8),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Source and target ranges overlap within the same "
                       "buffer"));
  ASSERT_OK(buffer->CopyData(9, buffer.get(), 0, 8));
  uint8_t read[8];
  ASSERT_OK(buffer->ReadData(9, read, 8));
  EXPECT_EQ(std::memcmp(read, pattern.data(), 8), 0);

  // Overlapping windows of one allocation copy as through a temporary.
  ASSERT_OK(buffer->WriteData(0, pattern.data(), 32));
  auto source = *Buffer::Subspan(buffer, 0, 16);
  auto target = *Buffer::Subspan(buffer, 4, 16);
  ASSERT_OK(target->CopyData(0, source.get(), 0, 16));
  std::vector<uint8_t> expected = pattern;
  std::memcpy(&expected[4], pattern.data(), 16);
  std::vector<uint8_t> result(32);
  ASSERT_OK(buffer->ReadData(0, result.data(), 32));
  EXPECT_EQ(result, expected);

  // kWholeBuffer copies the shorter of the two ranges.
  auto small = HostAllocation(6);
  ASSERT_OK(small->CopyData(0, buffer.get(), 22, kWholeBuffer));
  uint8_t six[6];
  ASSERT_OK(small->ReadData(0, six, 6));
  EXPECT_EQ(std::memcmp(six, &expected[22], 6), 0);

  auto transfer_only = HostAllocation(8, BufferUsage::kTransfer);
  EXPECT_THAT(small->CopyData(0, transfer_only.get(), 0, 4),
              StatusIs(absl::StatusCode::kPermissionDenied,
                       HasSubstr("operation requires kMapping")));
}

TEST(BufferTest, ScopedMappingAndJson) {
  auto buffer = HostAllocation(4, BufferUsage::kAll | BufferUsage::kConstant);
  const uint8_t data[4] = {1, 2, 3, 250};
  ASSERT_OK(buffer->WriteData(0, data, 4));
  {
    auto mapping = buffer->MapMemory<uint8_t>(MemoryAccess::kRead, 1,
                                              kWholeBuffer);
    ASSERT_OK(mapping);
    EXPECT_EQ(mapping->size(), 3);
    EXPECT_EQ(mapping->data()[0], 2);
    EXPECT_EQ(mapping->mutable_data(), nullptr);
    auto moved = std::move(*mapping);
    EXPECT_EQ(mapping->data(), nullptr);
    EXPECT_EQ(moved.byte_offset(), 1);
  }
  std::string json;
  VANTRx_strings::OStringStream out(&json);
  buffer->SerializeDebugJson(&out);
  EXPECT_THAT(json, HasSubstr("\"debugName\": \"" + buffer->debug_name() +
                              "\", \"memoryType\": 6, \"usage\": 15, "
                              "\"allocationSize\": 4, \"byteOffset\": 0, "
                              "\"byteLength\": 4, \"value\": [1, 2, 3, 250]}"));
}

TEST(BufferTest, StaticConveniencesReturnNullWhenRefused) {
  EXPECT_EQ(Buffer::Allocate(MemoryType::kDeviceLocal, BufferUsage::kAll, 8),
            nullptr);
  auto copy = Buffer::AllocateCopy(BufferUsage::kAll, "abcd", 4);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->allowed_access(), MemoryAccess::kAll);
  EXPECT_EQ(copy->memory_type(), MemoryType::kHostLocal);
}

}  // namespace
}  // namespace inference
}  // namespace device
}  // namespace wordferry
