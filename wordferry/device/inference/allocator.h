// Allocators make buffers of a memory type and usage and decide whether a
// buffer made elsewhere can stand in for one of their own.

#ifndef WORDFERRY_DEVICE_INFERENCE_ALLOCATOR_H_
#define WORDFERRY_DEVICE_INFERENCE_ALLOCATOR_H_

#include <cstddef>
#include <memory>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "wordferry/device/inference/buffer.h"

namespace wordferry {
namespace device {
namespace inference {

class Allocator {
 public:
  virtual ~Allocator() = default;

  // The process-wide host allocator; never destroyed.
  static Allocator* host_local();

  virtual bool CanUseBufferLike(Allocator* source_allocator,
                                MemoryType memory_type,
                                BufferUsage buffer_usage,
                                BufferUsage intended_usage) const = 0;
  virtual bool CanAllocate(MemoryType memory_type, BufferUsage buffer_usage,
                           size_t allocation_size) const = 0;
  // Widens a request to what the allocator hands out.
  virtual absl::Status MakeCompatible(MemoryType* memory_type,
                                      BufferUsage* buffer_usage) const;
  virtual absl::StatusOr<std::shared_ptr<Buffer>> Allocate(
      MemoryType memory_type, BufferUsage buffer_usage,
      size_t allocation_size) = 0;
  virtual absl::StatusOr<std::shared_ptr<Buffer>> AllocateCopy(
      MemoryType memory_type, BufferUsage buffer_usage,
      MemoryAccess allowed_access, Buffer* source_buffer);
  virtual absl::StatusOr<std::shared_ptr<Buffer>> AllocateCopy(
      MemoryType memory_type, BufferUsage buffer_usage,
      MemoryAccess allowed_access, const void* data, size_t data_length);
  // Shares the source when it is a constant this allocator can use.
  virtual absl::StatusOr<std::shared_ptr<Buffer>> AllocateConstant(
      BufferUsage buffer_usage, std::shared_ptr<Buffer> source_buffer);
  virtual absl::StatusOr<std::shared_ptr<Buffer>> WrapMutable(
      MemoryType memory_type, MemoryAccess allowed_access,
      BufferUsage buffer_usage, void* data, size_t data_length);

  bool CanUseBuffer(Buffer* buffer, BufferUsage intended_usage) const;
  // Device-local, host-visible memory with access kAll.
  absl::StatusOr<std::shared_ptr<Buffer>> AllocateCopy(
      BufferUsage buffer_usage, const void* data, size_t data_length);
  // Read-only.
  absl::StatusOr<std::shared_ptr<Buffer>> Wrap(MemoryType memory_type,
                                               BufferUsage buffer_usage,
                                               const void* data,
                                               size_t data_length);

 protected:
  // A zero-filled heap buffer owned by the result; `memory_type` and
  // `buffer_usage` are taken as they are.
  absl::StatusOr<std::shared_ptr<Buffer>> AllocateHostBuffer(
      MemoryType memory_type, BufferUsage buffer_usage,
      size_t allocation_size);
  // The FailedPrecondition of a refused request.
  static absl::Status NotSupported(MemoryType memory_type,
                                   BufferUsage buffer_usage,
                                   size_t allocation_size);
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_ALLOCATOR_H_
