#include "i18n/input/engine/lib/internal/memory_chunk_utils.h"

namespace i18n_input {
namespace engine {
namespace memory_chunk_utils {

template <>
MemoryChunk ToMemoryChunkOfSize<MemoryChunk>(const MemoryChunk& chunk,
                                             uint64_t size) {
  if (size == 0) return MemoryChunk();
  MemoryChunk result = chunk;
  // A shared Impl is never resized in place: this copies.
  if (size != result.GetSize() && !result.Resize(size)) return MemoryChunk();
  return result;
}

}  // namespace memory_chunk_utils
}  // namespace engine
}  // namespace i18n_input
