#include "i18n/input/engine/lib/internal/memory_chunk.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "absl/log/log.h"
#include "i18n/input/engine/lib/internal/mmap.h"

namespace i18n_input {
namespace engine {

namespace {

// True when [offset, offset + length) is a non-empty range inside `size`
// bytes; written so that no sum can wrap.
bool IsNonEmptyRangeInside(uint64_t offset, uint64_t length, uint64_t size) {
  return length != 0 && length <= size && offset <= size - length;
}

}  // namespace

// ---------------------------------------------------------------- Impl ----

MemoryChunk::Impl::Impl() = default;

MemoryChunk::Impl::Impl(MMap* map) {
  if (map == nullptr) return;
  if (map->GetBasePointer() == nullptr || map->GetSize() == 0) {
    delete map;
    return;
  }
  // Writes reach the map only where its access attribute allows them
  // (GetBasePointer copies a read-only map first).
  base_pointer_ = const_cast<char*>(map->GetBasePointer());
  size_ = map->GetSize();
  map_ = map;
}

MemoryChunk::Impl::Impl(Impl* parent, uint64_t offset, uint64_t length)
    : parent_(parent),
      base_pointer_(parent->base_pointer_ + offset),
      size_(length) {
  parent->Ref();
}

MemoryChunk::Impl::~Impl() { Free(); }

void MemoryChunk::Impl::ReleaseRegion() {
  if (parent_ != nullptr) {
    parent_->Unref();
  } else if (map_ != nullptr) {
    delete map_;
  } else {
    std::free(base_pointer_);
  }
  parent_ = nullptr;
  map_ = nullptr;
}

void MemoryChunk::Impl::Free() {
  ReleaseRegion();
  base_pointer_ = nullptr;
  size_ = 0;
  capacity_ = 0;
}

void MemoryChunk::Impl::Ref() {
  ref_count_.fetch_add(1, std::memory_order_relaxed);
}

void MemoryChunk::Impl::Unref() {
  if (ref_count_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

int32_t MemoryChunk::Impl::GetRef() const {
  return ref_count_.load(std::memory_order_acquire);
}

char* MemoryChunk::Impl::GetBasePointer() {
  const bool read_only_map =
      map_ != nullptr && map_->GetAccessAttribute() == MMap::kReadOnly;
  if ((parent_ != nullptr || read_only_map) && !CopyOnWrite(size_)) {
    return nullptr;
  }
  return base_pointer_;
}

bool MemoryChunk::Impl::CopyOnWrite(uint64_t size) {
  if (size == 0) return false;
  char* buffer = static_cast<char*>(std::malloc(size));
  if (buffer == nullptr) return false;
  const uint64_t kept = std::min(size_, size);
  if (kept > 0) std::memcpy(buffer, base_pointer_, kept);
  if (size > kept) std::memset(buffer + kept, 0, size - kept);
  ReleaseRegion();
  base_pointer_ = buffer;
  size_ = size;
  capacity_ = size;
  return true;
}

bool MemoryChunk::Impl::Resize(uint64_t size, bool aligned_by_power2,
                               bool zero_fill) {
  if (size == size_) return true;
  if (size == 0) {
    Free();
    return true;
  }
  if (map_ != nullptr || parent_ != nullptr) return CopyOnWrite(size);

  uint64_t capacity = size;
  if (aligned_by_power2) {
    capacity = 1;
    while (capacity < size) {
      // No power of two of 64 bits holds `size`.
      if (capacity > UINT64_MAX / 2) return false;
      capacity <<= 1;
    }
  }
  if (capacity == capacity_) {
    if (size > size_ && zero_fill) {
      std::memset(base_pointer_ + size_, 0, size - size_);
    }
    size_ = size;
    return true;
  }
  char* const old_buffer = base_pointer_;
  char* const buffer = static_cast<char*>(std::realloc(old_buffer, capacity));
  VLOG(1) << "reallocating from " << static_cast<const void*>(old_buffer)
          << " to " << static_cast<const void*>(buffer);
  if (buffer == nullptr) return false;
  if (size > size_ && zero_fill) std::memset(buffer + size_, 0, size - size_);
  base_pointer_ = buffer;
  size_ = size;
  capacity_ = capacity;
  return true;
}

MemoryChunk::Impl* MemoryChunk::Impl::Clone() const {
  Impl* clone = new Impl();
  if (!clone->Resize(size_, /*aligned_by_power2=*/false, /*zero_fill=*/false)) {
    delete clone;
    return nullptr;
  }
  if (size_ > 0) std::memcpy(clone->base_pointer_, base_pointer_, size_);
  return clone;
}

MemoryChunk::Impl* MemoryChunk::Impl::GetSubChunkImpl(uint64_t offset,
                                                      uint64_t length) {
  if (!IsNonEmptyRangeInside(offset, length, size_)) return nullptr;
  return new Impl(this, offset, length);
}

bool MemoryChunk::Impl::GetSubChunkImpl(uint64_t offset, uint64_t length,
                                        Impl** out) {
  if (!IsNonEmptyRangeInside(offset, length, size_)) return false;
  Impl* reused = *out;
  if (reused != nullptr && reused->GetRef() == 1) {
    if (reused->parent_ != this) {
      reused->Free();
      reused->parent_ = this;
      Ref();
    }
    reused->base_pointer_ = base_pointer_ + offset;
    reused->size_ = length;
    reused->capacity_ = length;
    return true;
  }
  if (reused != nullptr) reused->Unref();
  *out = new Impl(this, offset, length);
  return true;
}

// --------------------------------------------------------- MemoryChunk ----

MemoryChunk::MemoryChunk() : impl_(nullptr) {}

MemoryChunk::MemoryChunk(MMap* map) : impl_(new Impl(map)) {}

MemoryChunk::MemoryChunk(Impl* impl) : impl_(impl) {}

MemoryChunk::MemoryChunk(const MemoryChunk& other) : impl_(other.impl_) {
  if (impl_ != nullptr) impl_->Ref();
}

MemoryChunk& MemoryChunk::operator=(const MemoryChunk& other) {
  // Referencing first keeps a self-assignment harmless.
  if (other.impl_ != nullptr) other.impl_->Ref();
  if (impl_ != nullptr) impl_->Unref();
  impl_ = other.impl_;
  return *this;
}

MemoryChunk::~MemoryChunk() { Free(); }

MemoryChunk MemoryChunk::GetSubChunk(uint64_t offset, uint64_t length) const {
  if (impl_ == nullptr) return MemoryChunk();
  return MemoryChunk(impl_->GetSubChunkImpl(offset, length));
}

bool MemoryChunk::GetSubChunk(uint64_t offset, uint64_t length,
                              MemoryChunk* out) const {
  if (out == nullptr || impl_ == nullptr) return false;
  if (out == this) {
    // Reusing our own Impl would free the region the window is cut from.
    MemoryChunk window = GetSubChunk(offset, length);
    if (window.impl_ == nullptr) return false;
    *out = window;
    return true;
  }
  return impl_->GetSubChunkImpl(offset, length, &out->impl_);
}

const char* MemoryChunk::GetConstBasePointer() const {
  return impl_ == nullptr ? nullptr : impl_->GetConstBasePointer();
}

char* MemoryChunk::GetBasePointer() {
  if (impl_ == nullptr) return nullptr;
  if (impl_->GetRef() == 1) return impl_->GetBasePointer();
  Impl* clone = impl_->Clone();
  if (clone == nullptr) return nullptr;
  impl_->Unref();
  impl_ = clone;
  return impl_->GetBasePointer();
}

uint64_t MemoryChunk::GetSize() const {
  return impl_ == nullptr ? 0 : impl_->GetSize();
}

bool MemoryChunk::Resize(uint64_t size) {
  return ResizeInternal(size, /*aligned_by_power2=*/false);
}

bool MemoryChunk::ResizeAlignedByPower2(uint64_t size) {
  return ResizeInternal(size, /*aligned_by_power2=*/true);
}

bool MemoryChunk::ResizeInternal(uint64_t size, bool aligned_by_power2) {
  if (impl_ != nullptr && impl_->GetRef() == 1) {
    return impl_->Resize(size, aligned_by_power2, /*zero_fill=*/true);
  }
  Impl* fresh = impl_ == nullptr ? new Impl() : impl_->Clone();
  if (fresh == nullptr) return false;
  if (!fresh->Resize(size, aligned_by_power2, /*zero_fill=*/true)) {
    fresh->Unref();
    return false;
  }
  if (impl_ != nullptr) impl_->Unref();
  impl_ = fresh;
  return true;
}

void MemoryChunk::Free() {
  if (impl_ != nullptr) impl_->Unref();
  impl_ = nullptr;
}

void MemoryChunk::SetZeroMemory() {
  char* bytes = GetBasePointer();
  if (bytes != nullptr) std::memset(bytes, 0, GetSize());
}

}  // namespace engine
}  // namespace i18n_input
