#include "wordferry/device/inference/buffer.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/str_cat.h"
#include "strings/ostringstream.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"
#include "wordferry/device/base/bitfield.h"
#include "wordferry/device/inference/allocator.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

const std::pair<MemoryType, const char*> kMemoryTypeNames[] = {
    {MemoryType::kHostLocal, "kHostLocal"},
    {MemoryType::kDeviceLocal, "kDeviceLocal"},
    {MemoryType::kTransient, "kTransient"},
    {MemoryType::kHostVisible, "kHostVisible"},
    {MemoryType::kHostCoherent, "kHostCoherent"},
    {MemoryType::kHostCached, "kHostCached"},
    {MemoryType::kDeviceVisible, "kDeviceVisible"},
};

const std::pair<MemoryAccess, const char*> kMemoryAccessNames[] = {
    {MemoryAccess::kAll, "kAll"},
    {MemoryAccess::kDiscardWrite, "kDiscardWrite"},
    {MemoryAccess::kRead, "kRead"},
    {MemoryAccess::kWrite, "kWrite"},
    {MemoryAccess::kDiscard, "kDiscard"},
};

const std::pair<BufferUsage, const char*> kBufferUsageNames[] = {
    {BufferUsage::kAll, "kAll"},
    {BufferUsage::kConstant, "kConstant"},
    {BufferUsage::kTransfer, "kTransfer"},
    {BufferUsage::kMapping, "kMapping"},
    {BufferUsage::kDispatch, "kDispatch"},
};

std::atomic<uint64_t> next_buffer_id{0};

std::string DebugNameOf(uint64_t id, MemoryType memory_type) {
  if (AllBitsSet(memory_type, MemoryType::kHostLocal)) {
    return absl::StrCat("host_buffer_", id);
  }
  if (AllBitsSet(memory_type, MemoryType::kDeviceLocal)) {
    return absl::StrCat("device_buffer_", id);
  }
  return absl::StrCat(id);
}

std::string RangeSuffix(const Buffer& buffer) {
  const Buffer* root = buffer.allocated_buffer();
  if (buffer.byte_offset() == 0 &&
      buffer.byte_length() == root->allocation_size()) {
    return "";
  }
  return absl::StrCat("(", buffer.byte_offset(), "-",
                      buffer.byte_offset() + buffer.byte_length() - 1, ")");
}

std::string SizeText(uint64_t size) {
  return size == kWholeBuffer ? "?" : absl::StrCat(size);
}

}  // namespace

std::string MemoryTypeString(MemoryType memory_type) {
  return FormatBitfieldValue(
      memory_type, BitfieldNames<MemoryType>(kMemoryTypeNames));
}

std::string MemoryAccessString(MemoryAccess access) {
  return FormatBitfieldValue(access,
                             BitfieldNames<MemoryAccess>(kMemoryAccessNames));
}

std::string BufferUsageString(BufferUsage usage) {
  return FormatBitfieldValue(usage,
                             BitfieldNames<BufferUsage>(kBufferUsageNames));
}

void CheckUnmapped(const absl::Status& status) {
  CHECK(status.ok())
      << "buffer_->UnmapMemory(byte_offset_, byte_length_, data_) is OK";
}

Buffer::Buffer(Allocator* allocator, MemoryType memory_type,
               MemoryAccess allowed_access, BufferUsage usage,
               uint64_t allocation_size, uint64_t byte_offset,
               uint64_t byte_length)
    : allocated_buffer_(this),
      allocator_(allocator),
      memory_type_(memory_type),
      allowed_access_(allowed_access),
      usage_(usage),
      allocation_size_(allocation_size),
      byte_offset_(byte_offset),
      byte_length_(byte_length),
      debug_id_(next_buffer_id.fetch_add(1)) {}

std::string Buffer::debug_name() const {
  if (has_debug_name_) return debug_name_;
  return DebugNameOf(debug_id_, memory_type_);
}

Buffer* Buffer::allocated_buffer() const {
  const Buffer* buffer = this;
  while (buffer->allocated_buffer_ != buffer) {
    buffer = buffer->allocated_buffer_;
  }
  return const_cast<Buffer*>(buffer);
}

absl::Status Buffer::CalculateRange(uint64_t offset, uint64_t length,
                                    uint64_t* out_offset,
                                    uint64_t* out_length) const {
  return CalculateRange(byte_offset_, byte_length_, offset, length, out_offset,
                        out_length);
}

absl::Status Buffer::CalculateRange(uint64_t base_offset, uint64_t max_length,
                                    uint64_t offset, uint64_t length,
                                    uint64_t* out_offset,
                                    uint64_t* out_length) {
  if (offset > max_length) {
    *out_offset = 0;
    if (out_length != nullptr) *out_length = 0;
    return util::OutOfRangeErrorBuilder()
           << "Attempted to access an address off the end of the valid "
              "buffer range (offset="
           << offset << ", length=" << length
           << ", buffer byte_length=" << max_length << ")";
  }
  if (length != kWholeBuffer || out_length != nullptr) {
    const uint64_t adjusted =
        length == kWholeBuffer ? max_length - offset : length;
    // Compared without forming offset + adjusted, which can wrap.
    if (adjusted <= max_length - offset) {
      *out_offset = base_offset + offset;
      if (out_length != nullptr) *out_length = adjusted;
      return absl::OkStatus();
    }
    *out_offset = 0;
    if (out_length != nullptr) *out_length = 0;
    return util::OutOfRangeErrorBuilder()
           << "Attempted to access an address outside of the valid buffer "
              "range (offset="
           << offset << ", adjusted_length=" << adjusted
           << ", end=" << offset + adjusted - 1
           << ", buffer byte_length=" << max_length << ")";
  }
  *out_offset = 0;
  return util::InvalidArgumentErrorBuilder()
         << "kWholeBuffer may only be used with buffer ranges, not external "
            "pointer ranges";
}

absl::Status Buffer::CalculateLocalRange(uint64_t max_length, uint64_t offset,
                                         uint64_t length, uint64_t* out_offset,
                                         uint64_t* out_length) {
  return CalculateRange(0, max_length, offset, length, out_offset,
                        out_length);
}

BufferOverlap Buffer::TestOverlap(Buffer* a, uint64_t a_offset,
                                  uint64_t a_length, Buffer* b,
                                  uint64_t b_offset, uint64_t b_length) {
  if (a->allocated_buffer() != b->allocated_buffer()) {
    return BufferOverlap::kNoOverlap;
  }
  if (a_length == kWholeBuffer) a_length = a->byte_length() - a_offset;
  if (b_length == kWholeBuffer) b_length = b->byte_length() - b_offset;
  if (a_length == 0 || b_length == 0) return BufferOverlap::kNoOverlap;
  const uint64_t a_start = a->byte_offset() + a_offset;
  const uint64_t b_start = b->byte_offset() + b_offset;
  if (a_start == b_start && a_length == b_length) {
    return BufferOverlap::kSameRange;
  }
  if (a_start + a_length > b_start && b_start + b_length > a_start) {
    return BufferOverlap::kPartialOverlap;
  }
  return BufferOverlap::kNoOverlap;
}

bool Buffer::DoesOverlap(Buffer* a, uint64_t a_offset, uint64_t a_length,
                         Buffer* b, uint64_t b_offset, uint64_t b_length) {
  return TestOverlap(a, a_offset, a_length, b, b_offset, b_length) !=
         BufferOverlap::kNoOverlap;
}

absl::StatusOr<std::shared_ptr<Buffer>> Buffer::Subspan(
    std::shared_ptr<Buffer> buffer, uint64_t offset, uint64_t length) {
  uint64_t resolved_offset = 0;
  uint64_t resolved_length = 0;
  RETURN_IF_ERROR(buffer->CalculateRange(offset, length, &resolved_offset,
                                         &resolved_length));
  if (resolved_offset == 0 && resolved_length == buffer->byte_length()) {
    return buffer;
  }
  if (buffer->allocated_buffer_ == buffer.get()) {
    return std::shared_ptr<Buffer>(std::make_shared<SubspanBuffer>(
        std::move(buffer), resolved_offset, resolved_length));
  }
  CHECK(buffer->parent_buffer_ != nullptr) << "Window without a parent";
  return std::shared_ptr<Buffer>(std::make_shared<SubspanBuffer>(
      buffer->parent_buffer_, resolved_offset, resolved_length));
}

absl::Status Buffer::ValidateCompatibleMemoryType(
    MemoryType memory_type) const {
  if (!AllBitsSet(memory_type_, memory_type)) {
    return util::PermissionDeniedErrorBuilder()
           << "Buffer memory type is not compatible with the requested "
              "operation; buffer has "
           << MemoryTypeString(memory_type_) << ", operation requires "
           << MemoryTypeString(memory_type);
  }
  return absl::OkStatus();
}

absl::Status Buffer::ValidateAccess(MemoryAccess access) const {
  if (!AnyBitSet(access, MemoryAccess::kRead | MemoryAccess::kWrite)) {
    return util::InvalidArgumentErrorBuilder()
           << "Memory access must specify one or more of kRead or kWrite";
  }
  if (!AllBitsSet(allowed_access_, access)) {
    return util::PermissionDeniedErrorBuilder()
           << "The buffer does not support the requested access type; "
              "buffer allows "
           << MemoryAccessString(allowed_access_) << ", operation requires "
           << MemoryAccessString(access);
  }
  return absl::OkStatus();
}

absl::Status Buffer::ValidateUsage(BufferUsage usage) const {
  if (!AllBitsSet(usage_, usage)) {
    return util::PermissionDeniedErrorBuilder()
           << "Requested usage was not specified when the buffer was "
              "allocated; buffer allows "
           << BufferUsageString(usage_) << ", operation requires "
           << BufferUsageString(usage);
  }
  return absl::OkStatus();
}

absl::Status Buffer::Fill(uint64_t offset, uint64_t length,
                          ScalarValue value) {
  RETURN_IF_ERROR(ValidateCompatibleMemoryType(MemoryType::kHostVisible));
  RETURN_IF_ERROR(ValidateAccess(MemoryAccess::kWrite));
  RETURN_IF_ERROR(ValidateUsage(BufferUsage::kTransfer));
  uint64_t range_offset = 0;
  uint64_t range_length = 0;
  RETURN_IF_ERROR(CalculateRange(offset, length, &range_offset, &range_length));
  // A scalar of a reserved type has no element size.
  RETURN_IF_ERROR(CheckSupportedDataType(value.type));
  const size_t element_size = DataTypeSize(value.type);
  if (range_offset % element_size != 0 || range_length % element_size != 0) {
    return util::InvalidArgumentErrorBuilder()
           << "Attempting to fill a range with " << element_size
           << " byte values that is not aligned (offset=" << range_offset
           << ", length=" << range_length << ")";
  }
  if (range_length == 0) return absl::OkStatus();
  if (element_size > 1 && value.is_binary_zero()) {
    value = ScalarValue(kUint8, QuantizationParams(), 0.0f);
  }
  return FillImpl(range_offset, range_length, value);
}

absl::Status Buffer::ReadData(uint64_t source_offset, void* data,
                              uint64_t data_length) {
  RETURN_IF_ERROR(ValidateCompatibleMemoryType(MemoryType::kHostVisible));
  RETURN_IF_ERROR(ValidateAccess(MemoryAccess::kRead));
  RETURN_IF_ERROR(ValidateUsage(BufferUsage::kTransfer));
  uint64_t range_offset = 0;
  RETURN_IF_ERROR(CalculateRange(source_offset, data_length, &range_offset));
  if (data_length == 0) return absl::OkStatus();
  return ReadDataImpl(range_offset, data, data_length);
}

absl::Status Buffer::WriteData(uint64_t target_offset, const void* data,
                               uint64_t data_length) {
  RETURN_IF_ERROR(ValidateCompatibleMemoryType(MemoryType::kHostVisible));
  RETURN_IF_ERROR(ValidateAccess(MemoryAccess::kWrite));
  RETURN_IF_ERROR(ValidateUsage(BufferUsage::kTransfer));
  uint64_t range_offset = 0;
  RETURN_IF_ERROR(CalculateRange(target_offset, data_length, &range_offset));
  if (data_length == 0) return absl::OkStatus();
  return WriteDataImpl(range_offset, data, data_length);
}

absl::Status Buffer::CopyData(uint64_t target_offset, Buffer* source_buffer,
                              uint64_t source_offset, uint64_t data_length) {
  RETURN_IF_ERROR(ValidateAccess(MemoryAccess::kWrite));
  RETURN_IF_ERROR(ValidateUsage(BufferUsage::kTransfer));
  RETURN_IF_ERROR(source_buffer->ValidateAccess(MemoryAccess::kRead));
  RETURN_IF_ERROR(source_buffer->ValidateUsage(BufferUsage::kTransfer));
  uint64_t source_range_offset = 0;
  uint64_t source_range_length = 0;
  RETURN_IF_ERROR(source_buffer->CalculateRange(
      source_offset, data_length, &source_range_offset, &source_range_length));
  uint64_t target_range_offset = 0;
  uint64_t target_range_length = 0;
  RETURN_IF_ERROR(CalculateRange(target_offset, data_length,
                                 &target_range_offset, &target_range_length));
  const uint64_t length =
      data_length == kWholeBuffer
          ? std::min(source_range_length, target_range_length)
          : data_length;
  if (length == 0) return absl::OkStatus();
  if (source_buffer == this &&
      target_range_offset <= source_range_offset + length &&
      source_range_offset <= target_range_offset + length) {
    return util::InvalidArgumentErrorBuilder()
           << "Source and target ranges overlap within the same buffer";
  }
  return CopyDataImpl(target_range_offset, source_buffer, source_offset,
                      length);
}

absl::Status Buffer::MapMemory(MappingMode mode, MemoryAccess access,
                               uint64_t* byte_offset, uint64_t* byte_length,
                               void** out_data) {
  RETURN_IF_ERROR(ValidateCompatibleMemoryType(MemoryType::kHostVisible));
  RETURN_IF_ERROR(ValidateAccess(access));
  RETURN_IF_ERROR(ValidateUsage(BufferUsage::kMapping));
  RETURN_IF_ERROR(
      CalculateRange(*byte_offset, *byte_length, byte_offset, byte_length));
  *out_data = nullptr;
  return MapMemoryImpl(mode, access, *byte_offset, *byte_length, out_data);
}

absl::Status Buffer::UnmapMemory(uint64_t byte_offset, uint64_t byte_length,
                                 void* data) {
  RETURN_IF_ERROR(ValidateCompatibleMemoryType(MemoryType::kHostVisible));
  RETURN_IF_ERROR(ValidateUsage(BufferUsage::kMapping));
  return UnmapMemoryImpl(byte_offset, byte_length, data);
}

absl::Status Buffer::InvalidateMappedMemory(uint64_t byte_offset,
                                            uint64_t byte_length) {
  RETURN_IF_ERROR(ValidateCompatibleMemoryType(MemoryType::kHostVisible));
  if (AnyBitSet(memory_type_, MemoryType::kHostCoherent)) {
    return util::PermissionDeniedErrorBuilder()
           << "Buffer memory type is coherent and invalidation is not "
              "required";
  }
  RETURN_IF_ERROR(ValidateUsage(BufferUsage::kMapping));
  return InvalidateMappedMemoryImpl(byte_offset, byte_length);
}

absl::Status Buffer::FlushMappedMemory(uint64_t byte_offset,
                                       uint64_t byte_length) {
  RETURN_IF_ERROR(ValidateCompatibleMemoryType(MemoryType::kHostVisible |
                                               MemoryType::kHostCached));
  RETURN_IF_ERROR(ValidateUsage(BufferUsage::kMapping));
  return FlushMappedMemoryImpl(byte_offset, byte_length);
}

std::string Buffer::DebugString() const {
  const Buffer* root = allocated_buffer();
  std::string text = absl::StrCat(root->debug_name(), "[",
                                  SizeText(root->allocation_size()), "].");
  if (AnyBitSet(memory_type_, MemoryType::kTransient)) text += "Z";
  if (AllBitsSet(memory_type_, MemoryType::kHostLocal)) {
    text += "h";
  } else {
    if (AnyBitSet(memory_type_, MemoryType::kHostVisible)) text += "v";
    if (AnyBitSet(memory_type_, MemoryType::kHostCoherent)) text += "x";
    if (AnyBitSet(memory_type_, MemoryType::kHostCached)) text += "c";
  }
  if (AllBitsSet(memory_type_, MemoryType::kDeviceLocal)) {
    text += "D";
  } else if (AnyBitSet(memory_type_, MemoryType::kDeviceVisible)) {
    text += "V";
  }
  text += ".";
  if (AnyBitSet(usage_, BufferUsage::kConstant)) text += "c";
  if (AnyBitSet(usage_, BufferUsage::kTransfer)) text += "t";
  if (AnyBitSet(usage_, BufferUsage::kMapping)) text += "m";
  if (AnyBitSet(usage_, BufferUsage::kDispatch)) text += "d";
  return text + RangeSuffix(*this);
}

std::string Buffer::DebugStringShort() const {
  const Buffer* root = allocated_buffer();
  return absl::StrCat(root->debug_name(), "[",
                      SizeText(root->allocation_size()), "]",
                      RangeSuffix(*this));
}

void Buffer::SerializeDebugJson(VANTRx_strings::OStringStream* out) {
  const Buffer* root = allocated_buffer();
  *out << "{\"allocatedBuffer\": \""
       << absl::StrCat(absl::Hex(reinterpret_cast<uintptr_t>(root)))
       << "\", \"debugName\": \"" << root->debug_name()
       << "\", \"memoryType\": " << static_cast<uint32_t>(memory_type_)
       << ", \"usage\": " << static_cast<uint32_t>(usage_)
       << ", \"allocationSize\": " << root->allocation_size()
       << ", \"byteOffset\": " << byte_offset_
       << ", \"byteLength\": " << byte_length_;
  if (AnyBitSet(usage_, BufferUsage::kConstant)) {
    auto mapping = MapMemory<uint8_t>(MemoryAccess::kRead, 0, kWholeBuffer);
    if (mapping.ok()) {
      *out << ", \"value\": [";
      const size_t count = std::min<size_t>(mapping->size(), 128);
      for (size_t i = 0; i < count; ++i) {
        if (i > 0) *out << ", ";
        *out << static_cast<int>(mapping->data()[i]);
      }
      *out << "]";
    }
  }
  *out << "}";
}

std::shared_ptr<Buffer> Buffer::Allocate(MemoryType memory_type,
                                         BufferUsage usage,
                                         size_t allocation_size) {
  auto buffer =
      Allocator::host_local()->Allocate(memory_type, usage, allocation_size);
  if (!buffer.ok()) {
    LOG(ERROR) << buffer.status();
    return nullptr;
  }
  return *std::move(buffer);
}

std::shared_ptr<Buffer> Buffer::AllocateCopy(BufferUsage usage,
                                             const void* data,
                                             size_t data_length) {
  return AllocateCopy(usage, MemoryAccess::kAll, data, data_length);
}

std::shared_ptr<Buffer> Buffer::AllocateCopy(BufferUsage usage,
                                             MemoryAccess allowed_access,
                                             const void* data,
                                             size_t data_length) {
  auto buffer = Allocator::host_local()->AllocateCopy(
      MemoryType::kHostLocal, usage, allowed_access, data, data_length);
  if (!buffer.ok()) {
    LOG(ERROR) << buffer.status();
    return nullptr;
  }
  return *std::move(buffer);
}

std::shared_ptr<Buffer> Buffer::Wrap(MemoryType memory_type,
                                     BufferUsage usage, const void* data,
                                     size_t data_length) {
  auto buffer =
      Allocator::host_local()->Wrap(memory_type, usage, data, data_length);
  if (!buffer.ok()) {
    LOG(ERROR) << buffer.status();
    return nullptr;
  }
  return *std::move(buffer);
}

std::shared_ptr<Buffer> Buffer::WrapMutable(MemoryType memory_type,
                                            MemoryAccess allowed_access,
                                            BufferUsage usage, void* data,
                                            size_t data_length) {
  auto buffer = Allocator::host_local()->WrapMutable(
      memory_type, allowed_access, usage, data, data_length);
  CHECK(buffer.ok()) << buffer.status();
  return *std::move(buffer);
}

SubspanBuffer::SubspanBuffer(std::shared_ptr<Buffer> parent,
                             uint64_t byte_offset, uint64_t byte_length)
    : SubspanBuffer(parent, parent->usage(), parent->allowed_access(),
                    byte_offset, byte_length) {}

SubspanBuffer::SubspanBuffer(std::shared_ptr<Buffer> parent, BufferUsage usage,
                             MemoryAccess access, uint64_t byte_offset,
                             uint64_t byte_length)
    : Buffer(parent->allocated_buffer()->allocator(), parent->memory_type(),
             access, usage, parent->allocated_buffer()->allocation_size(),
             byte_offset, byte_length) {
  allocated_buffer_ = parent.get();
  parent_buffer_ = std::move(parent);
}

absl::Status SubspanBuffer::FillImpl(uint64_t byte_offset,
                                     uint64_t byte_length, ScalarValue value) {
  return parent_buffer_->FillImpl(byte_offset, byte_length, value);
}

absl::Status SubspanBuffer::ReadDataImpl(uint64_t source_offset, void* data,
                                         uint64_t data_length) {
  return parent_buffer_->ReadDataImpl(source_offset, data, data_length);
}

absl::Status SubspanBuffer::WriteDataImpl(uint64_t target_offset,
                                          const void* data,
                                          uint64_t data_length) {
  return parent_buffer_->WriteDataImpl(target_offset, data, data_length);
}

absl::Status SubspanBuffer::CopyDataImpl(uint64_t target_offset,
                                         Buffer* source_buffer,
                                         uint64_t source_offset,
                                         uint64_t data_length) {
  return parent_buffer_->CopyDataImpl(target_offset, source_buffer,
                                      source_offset, data_length);
}

absl::Status SubspanBuffer::MapMemoryImpl(MappingMode mode,
                                          MemoryAccess access,
                                          uint64_t byte_offset,
                                          uint64_t byte_length,
                                          void** out_data) {
  return parent_buffer_->MapMemoryImpl(mode, access, byte_offset, byte_length,
                                       out_data);
}

absl::Status SubspanBuffer::UnmapMemoryImpl(uint64_t byte_offset,
                                            uint64_t byte_length,
                                            void* data) {
  return parent_buffer_->UnmapMemoryImpl(byte_offset, byte_length, data);
}

absl::Status SubspanBuffer::InvalidateMappedMemoryImpl(uint64_t byte_offset,
                                                       uint64_t byte_length) {
  return parent_buffer_->InvalidateMappedMemoryImpl(byte_offset, byte_length);
}

absl::Status SubspanBuffer::FlushMappedMemoryImpl(uint64_t byte_offset,
                                                  uint64_t byte_length) {
  return parent_buffer_->FlushMappedMemoryImpl(byte_offset, byte_length);
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
