#include "wordferry/device/inference/host_buffer.h"

#include <cstdlib>
#include <cstring>

#include "util/task/status_builder.h"
#include "util/task/status_macros.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

template <typename T>
void FillSlots(void* data, uint64_t byte_offset, uint64_t byte_length,
               const ScalarValue& value) {
  T element;
  std::memcpy(&element, value.value, sizeof(T));
  T* slots = static_cast<T*>(data);
  for (uint64_t i = byte_offset / sizeof(T);
       i < (byte_offset + byte_length) / sizeof(T); ++i) {
    slots[i] = element;
  }
}

}  // namespace

HostBuffer::HostBuffer(Allocator* allocator, MemoryType memory_type,
                       MemoryAccess allowed_access, BufferUsage usage,
                       uint64_t allocation_size, void* data, bool owns_data)
    : Buffer(allocator, memory_type, allowed_access, usage, allocation_size,
             /*byte_offset=*/0, /*byte_length=*/allocation_size),
      data_(data),
      owns_data_(owns_data) {}

HostBuffer::~HostBuffer() {
  if (owns_data_) std::free(data_);
}

absl::StatusOr<uint8_t*> HostBuffer::GetDataPtr() {
  return static_cast<uint8_t*>(data_);
}

absl::Status HostBuffer::FillImpl(uint64_t byte_offset, uint64_t byte_length,
                                  ScalarValue value) {
  const size_t element_size = DataTypeSize(value.type);
  switch (element_size) {
    case 1:
      std::memset(static_cast<uint8_t*>(data_) + byte_offset, value.value[0],
                  byte_length);
      return absl::OkStatus();
    case 2:
      FillSlots<uint16_t>(data_, byte_offset, byte_length, value);
      return absl::OkStatus();
    case 4:
      FillSlots<uint32_t>(data_, byte_offset, byte_length, value);
      return absl::OkStatus();
    default:
      return util::InvalidArgumentErrorBuilder()
             << "Unsupported scalar data size: " << element_size;
  }
}

absl::Status HostBuffer::ReadDataImpl(uint64_t source_offset, void* data,
                                      uint64_t data_length) {
  std::memcpy(data, static_cast<uint8_t*>(data_) + source_offset, data_length);
  return absl::OkStatus();
}

absl::Status HostBuffer::WriteDataImpl(uint64_t target_offset,
                                       const void* data,
                                       uint64_t data_length) {
  std::memcpy(static_cast<uint8_t*>(data_) + target_offset, data, data_length);
  return absl::OkStatus();
}

absl::Status HostBuffer::CopyDataImpl(uint64_t target_offset,
                                      Buffer* source_buffer,
                                      uint64_t source_offset,
                                      uint64_t data_length) {
  ASSIGN_OR_RETURN(auto source,
                   source_buffer->MapMemory<uint8_t>(
                       MemoryAccess::kRead, source_offset, data_length));
  // Two windows of one allocation may overlap: memmove copies as if
  // through a temporary.
  std::memmove(static_cast<uint8_t*>(data_) + target_offset, source.data(),
               data_length);
  return absl::OkStatus();
}

absl::Status HostBuffer::MapMemoryImpl(MappingMode mode, MemoryAccess access,
                                       uint64_t byte_offset,
                                       uint64_t byte_length, void** out_data) {
  *out_data = static_cast<uint8_t*>(data_) + byte_offset;
  return absl::OkStatus();
}

absl::Status HostBuffer::UnmapMemoryImpl(uint64_t byte_offset,
                                         uint64_t byte_length, void* data) {
  return absl::OkStatus();
}

absl::Status HostBuffer::InvalidateMappedMemoryImpl(uint64_t byte_offset,
                                                    uint64_t byte_length) {
  return absl::OkStatus();
}

absl::Status HostBuffer::FlushMappedMemoryImpl(uint64_t byte_offset,
                                               uint64_t byte_length) {
  return absl::OkStatus();
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
