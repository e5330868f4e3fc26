#include "wordferry/device/inference/allocator.h"

#include <cstdlib>

#include "util/task/status_builder.h"
#include "util/task/status_macros.h"
#include "wordferry/device/inference/host_buffer.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

// The process-wide host allocator: host-local memory only.
class HeapAllocator : public Allocator {
 public:
  bool CanUseBufferLike(Allocator* source_allocator, MemoryType memory_type,
                        BufferUsage buffer_usage,
                        BufferUsage intended_usage) const override {
    return AnyBitSet(memory_type, MemoryType::kHostVisible) &&
           AnyBitSet(buffer_usage, BufferUsage::kMapping);
  }

  bool CanAllocate(MemoryType memory_type, BufferUsage buffer_usage,
                   size_t allocation_size) const override {
    return (memory_type & (MemoryType::kHostLocal | MemoryType::kDeviceLocal)) ==
           MemoryType::kHostLocal;
  }

  absl::StatusOr<std::shared_ptr<Buffer>> Allocate(
      MemoryType memory_type, BufferUsage buffer_usage,
      size_t allocation_size) override {
    if (!CanAllocate(memory_type, buffer_usage, allocation_size)) {
      return NotSupported(memory_type, buffer_usage, allocation_size);
    }
    return AllocateHostBuffer(memory_type, buffer_usage, allocation_size);
  }

  absl::StatusOr<std::shared_ptr<Buffer>> WrapMutable(
      MemoryType memory_type, MemoryAccess allowed_access,
      BufferUsage buffer_usage, void* data, size_t data_length) override {
    return std::shared_ptr<Buffer>(std::make_shared<HostBuffer>(
        this, memory_type, allowed_access, buffer_usage, data_length, data,
        /*owns_data=*/false));
  }
};

}  // namespace

Allocator* Allocator::host_local() {
  static Allocator* const allocator = new HeapAllocator();
  return allocator;
}

absl::Status Allocator::MakeCompatible(MemoryType* memory_type,
                                       BufferUsage* buffer_usage) const {
  return absl::OkStatus();
}

bool Allocator::CanUseBuffer(Buffer* buffer,
                             BufferUsage intended_usage) const {
  return CanUseBufferLike(buffer->allocated_buffer()->allocator(),
                          buffer->memory_type(), buffer->usage(),
                          intended_usage);
}

absl::Status Allocator::NotSupported(MemoryType memory_type,
                                     BufferUsage buffer_usage,
                                     size_t allocation_size) {
  return util::FailedPreconditionErrorBuilder()
         << "Allocation not supported; memory_type="
         << MemoryTypeString(memory_type)
         << ", buffer_usage=" << BufferUsageString(buffer_usage)
         << ", allocation_size=" << allocation_size;
}

absl::StatusOr<std::shared_ptr<Buffer>> Allocator::AllocateHostBuffer(
    MemoryType memory_type, BufferUsage buffer_usage, size_t allocation_size) {
  // calloc(0) may give null; an empty buffer still gets storage of its own.
  void* memory = std::calloc(allocation_size == 0 ? 1 : allocation_size, 1);
  if (memory == nullptr) {
    return util::ResourceExhaustedErrorBuilder()
           << "Failed to malloc " << allocation_size << " bytes";
  }
  return std::shared_ptr<Buffer>(std::make_shared<HostBuffer>(
      this, memory_type, MemoryAccess::kAll, buffer_usage, allocation_size,
      memory, /*owns_data=*/true));
}

absl::StatusOr<std::shared_ptr<Buffer>> Allocator::AllocateCopy(
    MemoryType memory_type, BufferUsage buffer_usage,
    MemoryAccess allowed_access, Buffer* source_buffer) {
  ASSIGN_OR_RETURN(std::shared_ptr<Buffer> buffer,
                   Allocate(memory_type, buffer_usage | BufferUsage::kTransfer,
                            source_buffer->byte_length()));
  RETURN_IF_ERROR(buffer->CopyData(0, source_buffer, 0, kWholeBuffer));
  buffer->allowed_access_ = allowed_access;
  return buffer;
}

absl::StatusOr<std::shared_ptr<Buffer>> Allocator::AllocateCopy(
    MemoryType memory_type, BufferUsage buffer_usage,
    MemoryAccess allowed_access, const void* data, size_t data_length) {
  ASSIGN_OR_RETURN(std::shared_ptr<Buffer> buffer,
                   Allocate(memory_type, buffer_usage | BufferUsage::kTransfer,
                            data_length));
  RETURN_IF_ERROR(buffer->WriteData(0, data, data_length));
  buffer->allowed_access_ = allowed_access;
  return buffer;
}

absl::StatusOr<std::shared_ptr<Buffer>> Allocator::AllocateConstant(
    BufferUsage buffer_usage, std::shared_ptr<Buffer> source_buffer) {
  if (AnyBitSet(source_buffer->usage(), BufferUsage::kConstant) &&
      CanUseBufferLike(source_buffer->allocated_buffer()->allocator(),
                       source_buffer->memory_type(), source_buffer->usage(),
                       buffer_usage)) {
    return source_buffer;
  }
  ASSIGN_OR_RETURN(
      std::shared_ptr<Buffer> buffer,
      Allocate(MemoryType::kDeviceLocal | MemoryType::kHostVisible,
               buffer_usage | BufferUsage::kConstant | BufferUsage::kTransfer,
               source_buffer->byte_length()));
  ASSIGN_OR_RETURN(auto source, source_buffer->MapMemory<uint8_t>(
                                    MemoryAccess::kRead, 0, kWholeBuffer));
  RETURN_IF_ERROR(buffer->WriteData(0, source.data(), source.byte_length()));
  return buffer;
}

absl::StatusOr<std::shared_ptr<Buffer>> Allocator::WrapMutable(
    MemoryType memory_type, MemoryAccess allowed_access,
    BufferUsage buffer_usage, void* data, size_t data_length) {
  return util::UnimplementedErrorBuilder()
         << "Allocator does not support wrapping host memory";
}

absl::StatusOr<std::shared_ptr<Buffer>> Allocator::AllocateCopy(
    BufferUsage buffer_usage, const void* data, size_t data_length) {
  return AllocateCopy(MemoryType::kDeviceLocal | MemoryType::kHostVisible,
                      buffer_usage, MemoryAccess::kAll, data, data_length);
}

absl::StatusOr<std::shared_ptr<Buffer>> Allocator::Wrap(
    MemoryType memory_type, BufferUsage buffer_usage, const void* data,
    size_t data_length) {
  return WrapMutable(memory_type, MemoryAccess::kRead, buffer_usage,
                     const_cast<void*>(data), data_length);
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
