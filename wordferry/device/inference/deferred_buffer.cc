#include "wordferry/device/inference/deferred_buffer.h"

#include <cstddef>
#include <utility>

#include "util/task/status_builder.h"
#include "util/task/status_macros.h"
#include "wordferry/device/inference/allocator.h"

namespace wordferry {
namespace device {
namespace inference {

// Fences keep sets in an intrusive list with the link at offset 0.
static_assert(offsetof(ResourceSet, list_link) == 0,
              "ResourceSet's list link must be its first member");

DeferredBuffer::DeferredBuffer(Allocator* allocator, MemoryType memory_type,
                               MemoryAccess allowed_access,
                               BufferUsage buffer_usage,
                               uint64_t min_allocation_size)
    : Buffer(allocator, memory_type, allowed_access, buffer_usage,
             /*allocation_size=*/0, /*byte_offset=*/0, min_allocation_size) {}

absl::Status DeferredBuffer::GrowByteLength(uint64_t byte_length) {
  if (allocated_buffer_ != this) {
    return util::FailedPreconditionErrorBuilder()
           << "Attempting to set min allocation size while bound to an "
              "allocation";
  }
  if (byte_length_ == kWholeBuffer || byte_length >= byte_length_) {
    byte_length_ = byte_length;
    return absl::OkStatus();
  }
  return util::InvalidArgumentErrorBuilder()
         << "Attempting to shrink a buffer to " << byte_length
         << " when it has a minimum size of " << byte_length_;
}

absl::Status DeferredBuffer::BindAllocation(std::shared_ptr<Buffer> allocation,
                                            uint64_t byte_offset,
                                            uint64_t byte_length) {
  if (allocation == nullptr) {
    return util::InvalidArgumentErrorBuilder()
           << "Attempting to bind " << DebugString() << " to no allocation";
  }
  if (!allocator_->CanUseBuffer(allocation.get(), usage_)) {
    return util::InvalidArgumentErrorBuilder()
           << "Allocation is not compatible with the allocator specified for "
              "the deferred buffer";
  }
  // The bound offset is taken as root-relative: a window would address the
  // wrong bytes.
  if (allocation->allocated_buffer() != allocation.get()) {
    return util::InvalidArgumentErrorBuilder()
           << "Allocation " << allocation->DebugString()
           << " is a window of another buffer; deferred buffers bind only "
              "root allocations";
  }
  uint64_t range_offset = 0;
  uint64_t range_length = 0;
  RETURN_IF_ERROR(Buffer::CalculateRange(0, allocation->byte_length(),
                                         byte_offset, byte_length,
                                         &range_offset, &range_length));
  if (range_length < byte_length_) {
    return util::OutOfRangeErrorBuilder()
           << "Allocation range is too small; min_allocation_size="
           << byte_length_ << " but the range of " << range_offset << "-"
           << range_offset + range_length - 1 << " (" << range_length
           << "b) is too small";
  }
  allocated_buffer_ = allocation.get();
  parent_buffer_ = std::move(allocation);
  byte_offset_ = range_offset;
  return absl::OkStatus();
}

void DeferredBuffer::ResetAllocation() {
  allocated_buffer_ = this;
  parent_buffer_.reset();
  byte_offset_ = 0;
}

absl::StatusOr<Buffer*> DeferredBuffer::ResolveAllocation() const {
  if (allocated_buffer_ == this) {
    return util::FailedPreconditionErrorBuilder()
           << "Attempting to use a transient buffer prior to allocation: "
           << DebugString();
  }
  return allocated_buffer_;
}

absl::Status DeferredBuffer::FillImpl(uint64_t byte_offset,
                                      uint64_t byte_length,
                                      ScalarValue value) {
  ASSIGN_OR_RETURN(Buffer * allocation, ResolveAllocation());
  return allocation->FillImpl(byte_offset, byte_length, value);
}

absl::Status DeferredBuffer::ReadDataImpl(uint64_t source_offset, void* data,
                                          uint64_t data_length) {
  ASSIGN_OR_RETURN(Buffer * allocation, ResolveAllocation());
  return allocation->ReadDataImpl(source_offset, data, data_length);
}

absl::Status DeferredBuffer::WriteDataImpl(uint64_t target_offset,
                                           const void* data,
                                           uint64_t data_length) {
  ASSIGN_OR_RETURN(Buffer * allocation, ResolveAllocation());
  return allocation->WriteDataImpl(target_offset, data, data_length);
}

absl::Status DeferredBuffer::CopyDataImpl(uint64_t target_offset,
                                          Buffer* source_buffer,
                                          uint64_t source_offset,
                                          uint64_t data_length) {
  ASSIGN_OR_RETURN(Buffer * allocation, ResolveAllocation());
  return allocation->CopyDataImpl(target_offset, source_buffer, source_offset,
                                  data_length);
}

absl::Status DeferredBuffer::MapMemoryImpl(MappingMode mode,
                                           MemoryAccess access,
                                           uint64_t byte_offset,
                                           uint64_t byte_length,
                                           void** out_data) {
  ASSIGN_OR_RETURN(Buffer * allocation, ResolveAllocation());
  return allocation->MapMemoryImpl(mode, access, byte_offset, byte_length,
                                   out_data);
}

absl::Status DeferredBuffer::UnmapMemoryImpl(uint64_t byte_offset,
                                             uint64_t byte_length,
                                             void* data) {
  ASSIGN_OR_RETURN(Buffer * allocation, ResolveAllocation());
  return allocation->UnmapMemoryImpl(byte_offset, byte_length, data);
}

absl::Status DeferredBuffer::InvalidateMappedMemoryImpl(uint64_t byte_offset,
                                                        uint64_t byte_length) {
  ASSIGN_OR_RETURN(Buffer * allocation, ResolveAllocation());
  return allocation->InvalidateMappedMemoryImpl(byte_offset, byte_length);
}

absl::Status DeferredBuffer::FlushMappedMemoryImpl(uint64_t byte_offset,
                                                   uint64_t byte_length) {
  ASSIGN_OR_RETURN(Buffer * allocation, ResolveAllocation());
  return allocation->FlushMappedMemoryImpl(byte_offset, byte_length);
}

ResourceSet::~ResourceSet() {
  for (const std::shared_ptr<DeferredBuffer>& buffer : deferred_buffers) {
    if (buffer != nullptr) buffer->ResetAllocation();
  }
  while (!deferred_buffers.empty()) deferred_buffers.pop_back();
  while (!resources.empty()) resources.pop_back();
  while (!waitables.empty()) waitables.pop_back();
}

void ResourceSet::Add(std::shared_ptr<Resource> resource) {
  resources.push_back(std::move(resource));
}

void ResourceSet::Add(std::shared_ptr<DeferredBuffer> buffer) {
  deferred_buffers.push_back(std::move(buffer));
}

void ResourceSet::Add(ref_ptr<WaitableObject> object) {
  waitables.push_back(std::move(object));
}

void ResourceSet::Add(
    absl::Span<const std::shared_ptr<DeferredBuffer>> buffers) {
  deferred_buffers.reserve(deferred_buffers.size() + buffers.size());
  for (const std::shared_ptr<DeferredBuffer>& buffer : buffers) {
    deferred_buffers.push_back(buffer);
  }
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
