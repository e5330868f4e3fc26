#include "wordferry/device/inference/optimizer/transient_buffer_allocator.h"

#include <algorithm>
#include <utility>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/status/status.h"
#include "util/task/status_macros.h"
#include "wordferry/device/inference/allocator.h"
#include "wordferry/device/inference/deferred_buffer.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

constexpr uint64_t kPageSize = ArenaBufferAllocator::kPageSize;

// A range's size in whole pages; an empty range still takes one page.
uint64_t AlignedSize(uint64_t size) {
  if (size == 0) return kPageSize;
  return (size + kPageSize - 1) / kPageSize * kPageSize;
}

bool HasDeviceLocalBit(MemoryType memory_type) {
  return AnyBitSet(memory_type, MemoryType::kDeviceLocal);
}

}  // namespace

absl::StatusOr<std::shared_ptr<Buffer>> IndividualBufferAllocator::Reserve(
    Allocator* allocator, MemoryType memory_type, BufferUsage usage,
    MemoryAccess access, uint64_t size) {
  RETURN_IF_ERROR(allocator->MakeCompatible(&memory_type, &usage));
  auto buffer = std::make_shared<DeferredBuffer>(allocator, memory_type,
                                                 access, usage, size);
  buffers_.push_back(buffer);
  return std::shared_ptr<Buffer>(std::move(buffer));
}

absl::StatusOr<std::vector<std::shared_ptr<DeferredBuffer>>>
IndividualBufferAllocator::Finalize() {
  return std::exchange(buffers_, {});
}

ArenaBufferAllocator::Allocation::Allocation(
    std::shared_ptr<DeferredBuffer> buffer)
    : buffer_(std::move(buffer)), pages_(kInitialPages, false) {}

absl::StatusOr<std::unique_ptr<ArenaBufferAllocator::Allocation>>
ArenaBufferAllocator::Allocation::Create(Allocator* allocator,
                                         MemoryType memory_type,
                                         BufferUsage usage,
                                         MemoryAccess access, uint64_t size) {
  return std::make_unique<Allocation>(std::make_shared<DeferredBuffer>(
      allocator, memory_type, access, usage, size));
}

bool ArenaBufferAllocator::Allocation::IsCompatible(Allocator* allocator,
                                                    MemoryType memory_type,
                                                    BufferUsage usage) const {
  if (HasDeviceLocalBit(memory_type) !=
      HasDeviceLocalBit(buffer_->memory_type())) {
    return false;
  }
  return allocator->CanUseBufferLike(buffer_->allocated_buffer()->allocator(),
                                     buffer_->memory_type(), buffer_->usage(),
                                     usage);
}

bool ArenaBufferAllocator::Allocation::TryReserveRange(uint64_t size,
                                                       uint64_t* out_offset,
                                                       uint64_t* out_length) {
  const uint64_t aligned = AlignedSize(size);
  const size_t page_count = aligned / kPageSize;
  size_t search_from = 0;
  size_t first = 0;
  while (true) {
    first = search_from;
    if (!pages_.FindNextUnsetBitBeforeLimit(&first, pages_.size()) ||
        first + page_count > pages_.size()) {
      pages_.Resize(std::max(pages_.size() * 2, pages_.size() + 2 * page_count),
                    false);
      continue;
    }
    size_t last_set = first + page_count - 1;
    if (util::bitmap::internal::BasicBitmap<uint32_t>::FindPreviousBitInVector(
            false, pages_.words(), &last_set, first)) {
      search_from = last_set + 1;
      continue;
    }
    break;
  }
  pages_.SetRange(first, first + page_count, true);
  high_water_mark_ =
      std::max<uint64_t>(high_water_mark_, (first + page_count) * kPageSize);
  reserved_ += aligned;
  *out_offset = first * kPageSize;
  *out_length = size;
  return true;
}

void ArenaBufferAllocator::Allocation::ReleaseRange(uint64_t offset,
                                                    uint64_t length) {
  const uint64_t aligned = AlignedSize(length);
  reserved_ -= aligned;
  const size_t first = offset / kPageSize;
  pages_.SetRange(first, first + aligned / kPageSize, false);
}

absl::StatusOr<std::shared_ptr<Buffer>> ArenaBufferAllocator::Reserve(
    Allocator* allocator, MemoryType memory_type, BufferUsage usage,
    MemoryAccess access, uint64_t size) {
  Allocation* found = nullptr;
  uint64_t offset = 0;
  uint64_t length = 0;
  for (const std::unique_ptr<Allocation>& allocation : allocations_) {
    if (allocation->IsCompatible(allocator, memory_type, usage) &&
        allocation->TryReserveRange(size, &offset, &length)) {
      found = allocation.get();
      break;
    }
  }
  RETURN_IF_ERROR(allocator->MakeCompatible(&memory_type, &usage));
  if (found == nullptr) {
    ASSIGN_OR_RETURN(
        std::unique_ptr<Allocation> allocation,
        Allocation::Create(allocator, memory_type, BufferUsage::kAll,
                           MemoryAccess::kRead | MemoryAccess::kWrite,
                           kWholeBuffer));
    found = allocation.get();
    buffers_.push_back(allocation->buffer());
    allocations_.push_back(std::move(allocation));
    if (!found->TryReserveRange(size, &offset, &length)) {
      return absl::InternalError("Unable to reserve range in a new allocation");
    }
  }
  return std::shared_ptr<Buffer>(std::make_shared<TransientSubspanBuffer>(
      found->buffer(), usage, access, offset, size));
}

void ArenaBufferAllocator::Discard(Buffer* buffer) {
  Buffer* root = buffer->allocated_buffer();
  for (const std::unique_ptr<Allocation>& allocation : allocations_) {
    if (allocation->buffer().get() == root) {
      allocation->ReleaseRange(buffer->byte_offset(), buffer->byte_length());
      return;
    }
  }
  CHECK(false) << "Allocation for reserved buffer " << buffer
               << " not found; perhaps calling code is using a buffer "
                  "allocated with MemoryType::kTransient?";
}

absl::StatusOr<std::vector<std::shared_ptr<DeferredBuffer>>>
ArenaBufferAllocator::Finalize() {
  for (const std::unique_ptr<Allocation>& allocation : allocations_) {
    RETURN_IF_ERROR(
        allocation->buffer()->GrowByteLength(allocation->high_water_mark()));
    VLOG(2) << "Finalizing transient allocation as deferred "
            << allocation->buffer()->DebugString();
  }
  return std::exchange(buffers_, {});
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
