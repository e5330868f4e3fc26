#include "wordferry/device/inference/host_local_allocator.h"

#include "util/task/status_macros.h"

namespace wordferry {
namespace device {
namespace inference {

bool HostLocalAllocator::CanUseBufferLike(Allocator* source_allocator,
                                          MemoryType memory_type,
                                          BufferUsage buffer_usage,
                                          BufferUsage intended_usage) const {
  if (!AnyBitSet(memory_type, MemoryType::kDeviceVisible)) return false;
  if (AnyBitSet(intended_usage, BufferUsage::kMapping) &&
      !AnyBitSet(memory_type, MemoryType::kHostVisible)) {
    return false;
  }
  if (AnyBitSet(intended_usage, BufferUsage::kDispatch) &&
      !AnyBitSet(buffer_usage, BufferUsage::kDispatch)) {
    return false;
  }
  return true;
}

bool HostLocalAllocator::CanAllocate(MemoryType memory_type,
                                     BufferUsage buffer_usage,
                                     size_t allocation_size) const {
  return AnyBitSet(memory_type, MemoryType::kDeviceVisible);
}

absl::Status HostLocalAllocator::MakeCompatible(
    MemoryType* memory_type, BufferUsage* buffer_usage) const {
  *memory_type |= MemoryType::kHostVisible;
  *buffer_usage |= BufferUsage::kTransfer | BufferUsage::kMapping;
  return absl::OkStatus();
}

absl::StatusOr<std::shared_ptr<Buffer>> HostLocalAllocator::Allocate(
    MemoryType memory_type, BufferUsage buffer_usage, size_t allocation_size) {
  if (!CanAllocate(memory_type, buffer_usage, allocation_size)) {
    return NotSupported(memory_type, buffer_usage, allocation_size);
  }
  RETURN_IF_ERROR(MakeCompatible(&memory_type, &buffer_usage));
  return AllocateHostBuffer(memory_type, buffer_usage, allocation_size);
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
