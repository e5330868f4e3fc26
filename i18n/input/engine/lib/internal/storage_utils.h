// Chunks over file maps, and the generic framing of whole models: a model
// followed by its padding, or preceded by its class name and re-created by
// that name through a factory.
//
// A model type T offers Load(const MemoryChunk&) returning the bytes it
// used (0 for failure), Persist(StoragePersisterInterface*) const,
// GetSerializedSizeInBytes() const (exactly what Persist writes) and, for
// the name-header forms, GetClassName() const. A factory F offers a static
// CreateByTypeName(name) returning a new T or null.
#ifndef I18N_INPUT_ENGINE_LIB_INTERNAL_STORAGE_UTILS_H_
#define I18N_INPUT_ENGINE_LIB_INTERNAL_STORAGE_UTILS_H_

#include <cstdint>
#include <memory>
#include <string>

#include "i18n/input/engine/lib/internal/buffer_utils.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"

namespace i18n_input {
namespace engine {
namespace storage_utils {

// The three map the file read-only and shared.
// False, with `chunk` untouched and nothing logged, when the file cannot be
// mapped.
bool CreateMemoryChunkFromReadonlyFileMMap(const std::string& path,
                                           MemoryChunk* chunk);
// Logs a warning and returns a chunk of size 0 when the file cannot be
// mapped.
MemoryChunk CreateMemoryChunkFromFileNameByMMap(const std::string& path);
MemoryChunk CreateMemoryChunkFromFileFdByMMap(int32_t fd, int32_t offset,
                                              int32_t length);

namespace storage_utils_internal {

// The window from `position` to the end of `chunk` (empty at the end), or
// false when the position lies beyond it.
inline bool TailOf(const MemoryChunk& chunk, uint64_t position,
                   MemoryChunk* tail) {
  const uint64_t size = chunk.GetSize();
  if (position > size) return false;
  *tail = chunk.GetSubChunk(position, size - position);
  return true;
}

// Advances the position by `used` rounded up to the alignment when that
// stays inside the chunk.
inline bool AdvancePastModel(uint64_t chunk_size, uint64_t used,
                             uint64_t alignment, uint64_t* position) {
  if (alignment == 0) return false;
  const uint64_t remaining = chunk_size - *position;
  if (used > remaining) return false;
  const uint64_t padding = (alignment - used % alignment) % alignment;
  if (padding > remaining - used) return false;
  *position += used + padding;
  return true;
}

}  // namespace storage_utils_internal

// Lets `model` load from everything after the position and advances the
// position by the used bytes rounded up to the alignment. Returns the used
// bytes, not rounded; 0, position unchanged, on failure.
template <typename T>
uint64_t LoadModelFromMemoryChunkAligned(const MemoryChunk& chunk,
                                         uint64_t alignment,
                                         uint64_t* position, T* model) {
  MemoryChunk tail;
  if (!storage_utils_internal::TailOf(chunk, *position, &tail)) return 0;
  const uint64_t used = model->Load(tail);
  if (used == 0 || !storage_utils_internal::AdvancePastModel(
                       chunk.GetSize(), used, alignment, position)) {
    return 0;
  }
  return used;
}

// For models whose layout depends on a data-version header; fails also when
// the used bytes differ from the size the model declares for the header.
template <typename T, typename VersionHeader>
uint64_t LoadModelWithVersionFromMemoryChunkAligned(
    const MemoryChunk& chunk, const VersionHeader& version_header,
    uint64_t alignment, uint64_t* position, T* model) {
  MemoryChunk tail;
  if (!storage_utils_internal::TailOf(chunk, *position, &tail)) return 0;
  const uint64_t used = model->Load(tail, version_header);
  if (used == 0 || used != model->GetSerializedSizeInBytes(version_header) ||
      !storage_utils_internal::AdvancePastModel(chunk.GetSize(), used,
                                                alignment, position)) {
    return 0;
  }
  return used;
}

// The model, then the padding of its declared size.
template <typename T>
bool PersistModelAligned(const T& model, uint64_t alignment,
                         StoragePersisterInterface* persister) {
  return persister != nullptr && model.Persist(persister) &&
         buffer_utils::internal::AppendPadding(
             model.GetSerializedSizeInBytes(), alignment, persister);
}

// The class name as an aligned string, then the model aligned to 8.
template <typename T>
bool PersistModelWithNameHeader8BytesAligned(
    const T& model, StoragePersisterInterface* persister) {
  return buffer_utils::PersistStringAligned(model.GetClassName(), 8,
                                            persister) &&
         PersistModelAligned(model, 8, persister);
}

// A new model of the type `name` names, loaded from the position; null when
// the name is unknown or the model does not load.
template <typename T, typename F>
std::unique_ptr<T> CreateModelByTypeNameAligned(const MemoryChunk& chunk,
                                                const std::string& name,
                                                uint64_t alignment,
                                                uint64_t* position) {
  std::unique_ptr<T> model(F::CreateByTypeName(name));
  if (model == nullptr ||
      LoadModelFromMemoryChunkAligned(chunk, alignment, position,
                                      model.get()) == 0) {
    return nullptr;
  }
  return model;
}

// Reads the class-name header, then the model it names; the position moves
// only when both succeed.
template <typename T, typename F>
std::unique_ptr<T> CreateModelWithNameHeaderAligned(const MemoryChunk& chunk,
                                                    uint64_t alignment,
                                                    uint64_t* position) {
  uint64_t next = *position;
  std::string name;
  if (!buffer_utils::ReadTypeNameFromPtrWithLengthHeaderAligned(
          chunk.GetConstBasePointer(), chunk.GetSize(), alignment, &next,
          &name)) {
    return nullptr;
  }
  std::unique_ptr<T> model =
      CreateModelByTypeNameAligned<T, F>(chunk, name, alignment, &next);
  if (model != nullptr) *position = next;
  return model;
}

}  // namespace storage_utils
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_LIB_INTERNAL_STORAGE_UTILS_H_
