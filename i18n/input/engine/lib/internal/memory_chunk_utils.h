// Small values handed out as memory chunks (tries give their 4-byte values
// this way).
#ifndef I18N_INPUT_ENGINE_LIB_INTERNAL_MEMORY_CHUNK_UTILS_H_
#define I18N_INPUT_ENGINE_LIB_INTERNAL_MEMORY_CHUNK_UTILS_H_

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "i18n/input/engine/lib/internal/memory_chunk.h"

namespace i18n_input {
namespace engine {
namespace memory_chunk_utils {

// Gives `chunk` the size of T (unless it has it) and copies the value's
// bytes in; false when the resize or the copy-on-write fails.
template <typename T>
bool ResizeAndCopy(const T& value, MemoryChunk* chunk) {
  static_assert(std::is_trivially_copyable<T>::value, "bytes of a value");
  if (chunk->GetSize() != sizeof(T) && !chunk->Resize(sizeof(T))) return false;
  char* bytes = chunk->GetBasePointer();
  if (bytes == nullptr) return false;
  std::memcpy(bytes, &value, sizeof(T));
  return true;
}

// A new chunk holding the value's bytes; empty when it cannot be allocated.
template <typename T>
MemoryChunk ToMemoryChunk(const T& value) {
  MemoryChunk chunk;
  if (!ResizeAndCopy(value, &chunk)) chunk.Free();
  return chunk;
}

template <typename T>
MemoryChunk ToMemoryChunkOfSize(const T& value, uint64_t size);

// The chunk itself (shared) when `size` is its size; an empty chunk for 0;
// otherwise a private copy cut to `size` bytes or zero-filled up to them.
template <>
MemoryChunk ToMemoryChunkOfSize<MemoryChunk>(const MemoryChunk& chunk,
                                             uint64_t size);

}  // namespace memory_chunk_utils
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_LIB_INTERNAL_MEMORY_CHUNK_UTILS_H_
