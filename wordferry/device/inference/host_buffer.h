// Plain host memory, owned (released with free) or wrapped.

#ifndef WORDFERRY_DEVICE_INFERENCE_HOST_BUFFER_H_
#define WORDFERRY_DEVICE_INFERENCE_HOST_BUFFER_H_

#include <cstdint>

#include "absl/status/statusor.h"
#include "wordferry/device/inference/buffer.h"

namespace wordferry {
namespace device {
namespace inference {

class HostBuffer : public Buffer {
 public:
  // The range is the whole allocation. Owned memory must come from the C
  // heap.
  HostBuffer(Allocator* allocator, MemoryType memory_type,
             MemoryAccess allowed_access, BufferUsage usage,
             uint64_t allocation_size, void* data, bool owns_data);
  ~HostBuffer() override;

  virtual absl::StatusOr<uint8_t*> GetDataPtr();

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

 private:
  void* data_;
  bool owns_data_;
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_HOST_BUFFER_H_
