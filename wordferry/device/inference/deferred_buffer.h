// Transient buffers whose storage is bound late, and the resource sets that
// keep what one evaluated block uses alive until its fence is observed.

#ifndef WORDFERRY_DEVICE_INFERENCE_DEFERRED_BUFFER_H_
#define WORDFERRY_DEVICE_INFERENCE_DEFERRED_BUFFER_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/types/span.h"
#include "wordferry/device/base/intrusive_list.h"
#include "wordferry/device/base/wait_handle.h"
#include "wordferry/device/inference/buffer.h"

namespace wordferry {
namespace device {
namespace inference {

class Allocator;

// Unbound, the buffer is its own root and has no storage; bound, it is a
// range of a root allocation. Its length is the minimum allocation size.
class DeferredBuffer : public Buffer {
 public:
  DeferredBuffer(Allocator* allocator, MemoryType memory_type,
                 MemoryAccess allowed_access, BufferUsage buffer_usage,
                 uint64_t min_allocation_size);

  // Raises the minimum size; only while unbound.
  absl::Status GrowByteLength(uint64_t byte_length);
  // Binds (offset, length) of `allocation`, which must be a root buffer the
  // allocator accepts; replaces an earlier binding. A failure leaves the
  // buffer as it was.
  absl::Status BindAllocation(std::shared_ptr<Buffer> allocation,
                              uint64_t byte_offset, uint64_t byte_length);
  void ResetAllocation();
  absl::StatusOr<Buffer*> ResolveAllocation() const;

 protected:
  absl::Status FillImpl(uint64_t byte_offset, uint64_t byte_length,
                        ScalarValue value) override;
  absl::Status ReadDataImpl(uint64_t source_offset, void* data,
                            uint64_t data_length) override;
  absl::Status WriteDataImpl(uint64_t target_offset, const void* data,
                             uint64_t data_length) override;
  absl::Status CopyDataImpl(uint64_t target_offset, Buffer* source_buffer,
                            uint64_t source_offset,
                            uint64_t data_length) override;
  absl::Status MapMemoryImpl(MappingMode mode, MemoryAccess access,
                             uint64_t byte_offset, uint64_t byte_length,
                             void** out_data) override;
  absl::Status UnmapMemoryImpl(uint64_t byte_offset, uint64_t byte_length,
                               void* data) override;
  absl::Status InvalidateMappedMemoryImpl(uint64_t byte_offset,
                                          uint64_t byte_length) override;
  absl::Status FlushMappedMemoryImpl(uint64_t byte_offset,
                                     uint64_t byte_length) override;
};

// Everything the commands of one evaluated block use. Destroying the set
// unbinds its deferred buffers, then releases the deferred buffers, the
// resources and the waitable objects, each last to first.
class ResourceSet {
 public:
  ResourceSet() = default;
  ResourceSet(const ResourceSet&) = delete;
  ResourceSet& operator=(const ResourceSet&) = delete;
  ~ResourceSet();

  // Each Add keeps one more reference, also to an object already held.
  void Add(std::shared_ptr<Resource> resource);
  void Add(std::shared_ptr<DeferredBuffer> buffer);
  void Add(ref_ptr<WaitableObject> object);
  void Add(absl::Span<const std::shared_ptr<DeferredBuffer>> buffers);

  // Links of a fence's list of attached sets; must stay the first member.
  IntrusiveListLink list_link;
  std::vector<std::shared_ptr<Resource>> resources;
  std::vector<std::shared_ptr<DeferredBuffer>> deferred_buffers;
  std::vector<ref_ptr<WaitableObject>> waitables;
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_DEFERRED_BUFFER_H_
