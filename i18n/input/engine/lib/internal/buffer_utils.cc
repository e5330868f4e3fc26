#include "i18n/input/engine/lib/internal/buffer_utils.h"

#include <cstring>

#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"

namespace i18n_input {
namespace engine {
namespace buffer_utils {

namespace {

// Padding comes from this block, so no alignment above 8 can be written.
constexpr char kZeroPadding[8] = {};

bool IsSupportedAlignment(uint64_t alignment) {
  return alignment >= 1 && alignment <= sizeof(kZeroPadding);
}

uint64_t PaddingOf(uint64_t n, uint64_t alignment) {
  return (alignment - n % alignment) % alignment;
}

uint64_t RemainingBytes(uint64_t size, uint64_t position) {
  return position >= size ? 0 : size - position;
}

// Advances by `n`, refusing a position that would wrap.
bool AdvancePosition(uint64_t n, uint64_t* position) {
  if (n > UINT64_MAX - *position) return false;
  *position += n;
  return true;
}

}  // namespace

namespace internal {

bool AppendPadding(uint64_t n, uint64_t alignment,
                   StoragePersisterInterface* persister) {
  if (persister == nullptr || !IsSupportedAlignment(alignment)) return false;
  const uint64_t padding = PaddingOf(n, alignment);
  return padding == 0 || persister->Append(kZeroPadding, padding);
}

}  // namespace internal

bool ReadFromPtr(const void* buffer, uint64_t size, uint64_t n,
                 uint64_t* position, void* destination) {
  if (RemainingBytes(size, *position) < n) return false;
  if (n > 0) {
    std::memcpy(destination, static_cast<const char*>(buffer) + *position, n);
  }
  *position += n;
  return true;
}

bool ReadFromPtrAligned(const void* buffer, uint64_t size, uint64_t n,
                        uint64_t alignment, uint64_t* position,
                        void* destination) {
  if (!IsSupportedAlignment(alignment)) return false;
  uint64_t next = *position;
  if (!ReadFromPtr(buffer, size, n, &next, destination) ||
      !AdvancePosition(PaddingOf(n, alignment), &next)) {
    return false;
  }
  *position = next;
  return true;
}

bool ReadStringFromPtrWithLengthHeader(const void* buffer, uint64_t size,
                                       uint64_t* position, std::string* out) {
  uint64_t next = *position;
  uint32_t length = 0;
  if (!ReadFromPtr(buffer, size, sizeof(length), &next, &length) ||
      RemainingBytes(size, next) < length) {
    return false;
  }
  out->append(static_cast<const char*>(buffer) + next, length);
  *position = next + length;
  return true;
}

bool ReadStringFromPtrWithLengthHeaderAligned(const void* buffer,
                                              uint64_t size,
                                              uint64_t alignment,
                                              uint64_t* position,
                                              std::string* out) {
  if (!IsSupportedAlignment(alignment)) return false;
  const size_t kept = out->size();
  uint64_t next = *position;
  if (!ReadStringFromPtrWithLengthHeader(buffer, size, &next, out)) {
    return false;
  }
  if (!AdvancePosition(PaddingOf(next - *position, alignment), &next)) {
    out->resize(kept);
    return false;
  }
  *position = next;
  return true;
}

bool ReadTypeNameFromPtrWithLengthHeaderAligned(const void* buffer,
                                                uint64_t size,
                                                uint64_t alignment,
                                                uint64_t* position,
                                                std::string* out) {
  if (!IsSupportedAlignment(alignment)) return false;
  uint64_t next = *position;
  uint32_t length = 0;
  if (!ReadFromPtr(buffer, size, sizeof(length), &next, &length) ||
      length > kMaxTypeNameLength) {
    return false;
  }
  const uint64_t padding = PaddingOf(sizeof(length) + length, alignment);
  if (RemainingBytes(size, next) < length + padding) return false;
  const char* name = static_cast<const char*>(buffer) + next;
  out->append(name, length);
  for (uint32_t i = 0; i < length; ++i) {
    if (static_cast<unsigned char>(name[i]) >= 0x80) {
      out->clear();
      return false;
    }
  }
  *position = next + length + padding;
  return true;
}

bool WriteToPtr(const void* source, uint64_t n, uint64_t size,
                uint64_t* position, void* buffer) {
  if (RemainingBytes(size, *position) < n) return false;
  if (n > 0) std::memcpy(static_cast<char*>(buffer) + *position, source, n);
  *position += n;
  return true;
}

bool PersistAligned(const void* data, uint64_t n, uint64_t alignment,
                    StoragePersisterInterface* persister) {
  if (persister == nullptr || !IsSupportedAlignment(alignment)) return false;
  return persister->Append(data, n) &&
         internal::AppendPadding(n, alignment, persister);
}

bool PersistStringAligned(absl::string_view text, uint64_t alignment,
                          StoragePersisterInterface* persister) {
  if (persister == nullptr || !IsSupportedAlignment(alignment) ||
      text.size() > UINT32_MAX) {
    return false;
  }
  const uint32_t length = static_cast<uint32_t>(text.size());
  return persister->Append(&length, sizeof(length)) &&
         persister->Append(text.data(), length) &&
         internal::AppendPadding(sizeof(length) + uint64_t{length}, alignment,
                                 persister);
}

bool GetSubMemoryChunk(const MemoryChunk& chunk, uint64_t n,
                       uint64_t* position, MemoryChunk* out) {
  if (RemainingBytes(chunk.GetSize(), *position) < n) return false;
  if (n == 0) {
    *out = MemoryChunk();
  } else if (!chunk.GetSubChunk(*position, n, out)) {
    return false;
  }
  *position += n;
  return true;
}

bool GetSubMemoryChunkAligned(const MemoryChunk& chunk, uint64_t n,
                              uint64_t alignment, uint64_t* position,
                              MemoryChunk* out) {
  if (!IsSupportedAlignment(alignment)) return false;
  uint64_t next = *position;
  if (RemainingBytes(chunk.GetSize(), next) < n) return false;
  next += n;
  if (!AdvancePosition(PaddingOf(n, alignment), &next) ||
      !GetSubMemoryChunk(chunk, n, position, out)) {
    return false;
  }
  *position = next;
  return true;
}

bool PersistMemoryChunkAligned(const MemoryChunk& chunk, uint64_t alignment,
                               StoragePersisterInterface* persister) {
  return PersistAligned(chunk.GetConstBasePointer(), chunk.GetSize(),
                        alignment, persister);
}

bool PersistMemoryChunkWith8BytesLengthHeaderAligned(
    const MemoryChunk& chunk, uint64_t alignment,
    StoragePersisterInterface* persister) {
  const uint64_t length = chunk.GetSize();
  return PersistAligned(&length, sizeof(length), alignment, persister) &&
         PersistMemoryChunkAligned(chunk, alignment, persister);
}

bool GetSubMemoryChunkWithLengthHeaderAligned(const MemoryChunk& chunk,
                                              uint64_t alignment,
                                              uint64_t* position,
                                              MemoryChunk* out) {
  uint64_t length = 0;
  return ReadFromPtrAligned(chunk.GetConstBasePointer(), chunk.GetSize(),
                            sizeof(length), alignment, position, &length) &&
         GetSubMemoryChunkAligned(chunk, length, alignment, position, out);
}

}  // namespace buffer_utils
}  // namespace engine
}  // namespace i18n_input
