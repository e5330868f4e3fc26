// The interpreter driver's allocator: its device memory is host memory.

#ifndef WORDFERRY_DEVICE_INFERENCE_HOST_LOCAL_ALLOCATOR_H_
#define WORDFERRY_DEVICE_INFERENCE_HOST_LOCAL_ALLOCATOR_H_

#include "wordferry/device/inference/allocator.h"

namespace wordferry {
namespace device {
namespace inference {

class HostLocalAllocator : public Allocator {
 public:
  bool CanUseBufferLike(Allocator* source_allocator, MemoryType memory_type,
                        BufferUsage buffer_usage,
                        BufferUsage intended_usage) const override;
  bool CanAllocate(MemoryType memory_type, BufferUsage buffer_usage,
                   size_t allocation_size) const override;
  // Adds host visibility and transfer and mapping usage.
  absl::Status MakeCompatible(MemoryType* memory_type,
                              BufferUsage* buffer_usage) const override;
  absl::StatusOr<std::shared_ptr<Buffer>> Allocate(
      MemoryType memory_type, BufferUsage buffer_usage,
      size_t allocation_size) override;
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_HOST_LOCAL_ALLOCATOR_H_
