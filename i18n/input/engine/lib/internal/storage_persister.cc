#include "i18n/input/engine/lib/internal/storage_persister.h"

#include <cstring>

#include "i18n/input/engine/lib/internal/memory_chunk.h"

namespace i18n_input {
namespace engine {

// ------------------------------------------------- FileStoragePersister ----

FileStoragePersister::~FileStoragePersister() {
  if (file_ == nullptr) return;
  std::fflush(file_);
  std::fclose(file_);
}

bool FileStoragePersister::Initialize(const std::string& path) {
  if (file_ != nullptr && !Close()) {
    // Close keeps a file whose flush failed open; the stream is replaced
    // here, so it is released all the same.
    std::fclose(file_);
    file_ = nullptr;
  }
  file_ = std::fopen(path.c_str(), "wb");
  return file_ != nullptr;
}

bool FileStoragePersister::Append(const void* data, uint64_t size) {
  if (file_ == nullptr) return false;
  if (size == 0) return true;
  if (data == nullptr) return false;
  return std::fwrite(data, 1, size, file_) == size;
}

bool FileStoragePersister::Append(uint32_t value) {
  return Append(&value, sizeof(value));
}

bool FileStoragePersister::Flush() {
  return file_ != nullptr && std::fflush(file_) == 0;
}

bool FileStoragePersister::Close() {
  if (!Flush()) return false;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  return closed;
}

// ------------------------------------------ MemoryChunkStoragePersister ----

MemoryChunkStoragePersister::MemoryChunkStoragePersister(MemoryChunk* chunk)
    : chunk_(chunk) {
  if (chunk_ != nullptr) chunk_->Free();
}

bool MemoryChunkStoragePersister::Append(const void* data, uint64_t size) {
  if (size == 0) return true;
  if (data == nullptr || chunk_ == nullptr) return false;
  const uint64_t old_size = chunk_->GetSize();
  if (size > UINT64_MAX - old_size) return false;
  if (!chunk_->ResizeAlignedByPower2(old_size + size)) return false;
  char* bytes = chunk_->GetBasePointer();
  if (bytes == nullptr) return false;
  std::memcpy(bytes + old_size, data, size);
  return true;
}

bool MemoryChunkStoragePersister::Flush() { return chunk_ != nullptr; }

bool MemoryChunkStoragePersister::Close() {
  const bool attached = chunk_ != nullptr;
  chunk_ = nullptr;
  return attached;
}

}  // namespace engine
}  // namespace i18n_input
