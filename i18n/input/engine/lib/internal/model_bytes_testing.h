// Stored models as byte strings and back, for tests and fuzz targets.
#ifndef I18N_INPUT_ENGINE_LIB_INTERNAL_MODEL_BYTES_TESTING_H_
#define I18N_INPUT_ENGINE_LIB_INTERNAL_MODEL_BYTES_TESTING_H_

#include <cstring>
#include <string>

#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"
#include "i18n/input/engine/lib/internal/storage_utils.h"

namespace i18n_input {
namespace engine {
namespace engine_testing {

// What the model's Persist writes; empty when it fails or writes nothing.
template <typename Model>
std::string StoredBytes(const Model& model) {
  MemoryChunk chunk;
  MemoryChunkStoragePersister persister(&chunk);
  if (!model.Persist(&persister) || chunk.GetSize() == 0) return "";
  return std::string(chunk.GetConstBasePointer(), chunk.GetSize());
}

// The model behind its class-name header, as stored tries and tables are
// re-created by name; empty when writing fails.
template <typename Model>
std::string StoredBytesWithNameHeader(const Model& model) {
  MemoryChunk chunk;
  MemoryChunkStoragePersister persister(&chunk);
  if (!storage_utils::PersistModelWithNameHeader8BytesAligned(model,
                                                              &persister)) {
    return "";
  }
  return std::string(chunk.GetConstBasePointer(), chunk.GetSize());
}

// A heap chunk holding exactly the bytes, so that the address sanitizer
// reports any read past them.
inline MemoryChunk ChunkOfBytes(const std::string& bytes) {
  MemoryChunk chunk;
  if (!bytes.empty() && chunk.Resize(bytes.size())) {
    std::memcpy(chunk.GetBasePointer(), bytes.data(), bytes.size());
  }
  return chunk;
}

}  // namespace engine_testing
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_LIB_INTERNAL_MODEL_BYTES_TESTING_H_
