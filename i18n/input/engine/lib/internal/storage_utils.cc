#include "i18n/input/engine/lib/internal/storage_utils.h"

#include "absl/log/log.h"
#include "i18n/input/engine/lib/internal/mmap.h"

namespace i18n_input {
namespace engine {
namespace storage_utils {

bool CreateMemoryChunkFromReadonlyFileMMap(const std::string& path,
                                           MemoryChunk* chunk) {
  FileMMap* map = FileMMapFactory::Create(path, MMap::kReadOnly,
                                          /*create_if_missing=*/false, 0,
                                          nullptr);
  if (map == nullptr) return false;
  *chunk = MemoryChunk(map);
  return true;
}

MemoryChunk CreateMemoryChunkFromFileNameByMMap(const std::string& path) {
  FileMMap* map = FileMMapFactory::Create(path, MMap::kReadOnly,
                                          /*create_if_missing=*/false, 0,
                                          nullptr);
  if (map == nullptr) {
    LOG(WARNING) << "Cannot create mmap from the file: " << path;
  }
  return MemoryChunk(map);
}

MemoryChunk CreateMemoryChunkFromFileFdByMMap(int32_t fd, int32_t offset,
                                              int32_t length) {
  FileMMapByFileDescriptor* map = FileMMapFactory::CreateByFileDescriptor(
      fd, offset, length, MMap::kReadOnly, nullptr);
  if (map == nullptr) LOG(WARNING) << "Cannot create mmap from fd: " << fd;
  return MemoryChunk(map);
}

}  // namespace storage_utils
}  // namespace engine
}  // namespace i18n_input
