// Where transient values live during evaluation: one deferred buffer per
// value, or sub-ranges of a few growing arenas whose pages are handed back
// at each value's last use and reused.
#ifndef WORDFERRY_DEVICE_INFERENCE_OPTIMIZER_TRANSIENT_BUFFER_ALLOCATOR_H_
#define WORDFERRY_DEVICE_INFERENCE_OPTIMIZER_TRANSIENT_BUFFER_ALLOCATOR_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "util/bitmap/bitmap.h"
#include "wordferry/device/inference/buffer.h"

namespace wordferry {
namespace device {
namespace inference {

class DeferredBuffer;

class TransientBufferAllocator {
 public:
  virtual ~TransientBufferAllocator() = default;

  virtual absl::StatusOr<std::shared_ptr<Buffer>> Reserve(
      Allocator* allocator, MemoryType memory_type, BufferUsage usage,
      MemoryAccess access, uint64_t size) = 0;
  // `buffer` came from Reserve of this allocator.
  virtual void Discard(Buffer* buffer) = 0;
  // Hands over the deferred buffers to attach to the block.
  virtual absl::StatusOr<std::vector<std::shared_ptr<DeferredBuffer>>>
  Finalize() = 0;
};

// Every reservation gets storage of its own.
class IndividualBufferAllocator : public TransientBufferAllocator {
 public:
  absl::StatusOr<std::shared_ptr<Buffer>> Reserve(
      Allocator* allocator, MemoryType memory_type, BufferUsage usage,
      MemoryAccess access, uint64_t size) override;
  void Discard(Buffer* buffer) override {}
  absl::StatusOr<std::vector<std::shared_ptr<DeferredBuffer>>> Finalize()
      override;

 private:
  std::vector<std::shared_ptr<DeferredBuffer>> buffers_;
};

class ArenaBufferAllocator : public TransientBufferAllocator {
 public:
  static constexpr uint64_t kPageSize = 256;
  static constexpr size_t kInitialPages = 512;

  // One arena: a deferred buffer sized at Finalize to the highest range
  // ever reserved, with one bit per page set while reserved.
  class Allocation {
   public:
    explicit Allocation(std::shared_ptr<DeferredBuffer> buffer);

    static absl::StatusOr<std::unique_ptr<Allocation>> Create(
        Allocator* allocator, MemoryType memory_type, BufferUsage usage,
        MemoryAccess access, uint64_t size);

    bool IsCompatible(Allocator* allocator, MemoryType memory_type,
                      BufferUsage usage) const;
    // Always succeeds: the page set grows as needed.
    bool TryReserveRange(uint64_t size, uint64_t* out_offset,
                         uint64_t* out_length);
    void ReleaseRange(uint64_t offset, uint64_t length);

    const std::shared_ptr<DeferredBuffer>& buffer() const { return buffer_; }
    uint64_t high_water_mark() const { return high_water_mark_; }
    uint64_t reserved() const { return reserved_; }
    const util::bitmap::internal::BasicBitmap<uint32_t>& pages() const {
      return pages_;
    }

   private:
    std::shared_ptr<DeferredBuffer> buffer_;
    uint64_t high_water_mark_ = 0;
    uint64_t reserved_ = 0;
    util::bitmap::internal::BasicBitmap<uint32_t> pages_;
  };

  absl::StatusOr<std::shared_ptr<Buffer>> Reserve(
      Allocator* allocator, MemoryType memory_type, BufferUsage usage,
      MemoryAccess access, uint64_t size) override;
  void Discard(Buffer* buffer) override;
  absl::StatusOr<std::vector<std::shared_ptr<DeferredBuffer>>> Finalize()
      override;

  const std::vector<std::unique_ptr<Allocation>>& allocations() const {
    return allocations_;
  }

 private:
  std::vector<std::unique_ptr<Allocation>> allocations_;
  std::vector<std::shared_ptr<DeferredBuffer>> buffers_;
};

// A byte range of an arena whose size is not known yet, so no range check
// is made; every operation goes to the parent.
class TransientSubspanBuffer : public SubspanBuffer {
 public:
  TransientSubspanBuffer(std::shared_ptr<Buffer> parent, BufferUsage usage,
                         MemoryAccess access, uint64_t byte_offset,
                         uint64_t byte_length)
      : SubspanBuffer(std::move(parent), usage, access, byte_offset,
                      byte_length) {}
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_OPTIMIZER_TRANSIENT_BUFFER_ALLOCATOR_H_
