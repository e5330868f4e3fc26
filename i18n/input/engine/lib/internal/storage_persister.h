// The sinks every serialisable model of the input engine writes through: a
// file and a growing memory chunk.
#ifndef I18N_INPUT_ENGINE_LIB_INTERNAL_STORAGE_PERSISTER_H_
#define I18N_INPUT_ENGINE_LIB_INTERNAL_STORAGE_PERSISTER_H_

#include <cstdint>
#include <cstdio>
#include <string>

namespace i18n_input {
namespace engine {

class MemoryChunk;

class StoragePersisterInterface {
 public:
  virtual ~StoragePersisterInterface() = default;
  virtual bool Append(const void* data, uint64_t size) = 0;
  virtual bool Flush() = 0;
  virtual bool Close() = 0;
};

// Writes to one file through a C stream; closed until Initialize succeeds.
class FileStoragePersister : public StoragePersisterInterface {
 public:
  FileStoragePersister() = default;
  // Flushes and closes an open file.
  ~FileStoragePersister() override;

  FileStoragePersister(const FileStoragePersister&) = delete;
  FileStoragePersister& operator=(const FileStoragePersister&) = delete;

  // Closes any open file, then creates or truncates `path`.
  bool Initialize(const std::string& path);
  // True when a file is open and all `size` bytes were written.
  bool Append(const void* data, uint64_t size) override;
  bool Flush() override;
  // False when the flush fails (the file then stays open); otherwise closes
  // and forgets the stream and reports whether closing succeeded.
  bool Close() override;
  // The value's 4 bytes.
  virtual bool Append(uint32_t value);

 private:
  FILE* file_ = nullptr;
};

// Appends to a caller-owned chunk, growing it by powers of two.
class MemoryChunkStoragePersister : public StoragePersisterInterface {
 public:
  // Empties `chunk` so that writing starts at byte 0.
  explicit MemoryChunkStoragePersister(MemoryChunk* chunk);
  // Leaves the chunk as it is.
  ~MemoryChunkStoragePersister() override = default;

  MemoryChunkStoragePersister(const MemoryChunkStoragePersister&) = delete;
  MemoryChunkStoragePersister& operator=(const MemoryChunkStoragePersister&) =
      delete;

  bool Append(const void* data, uint64_t size) override;
  // True while a chunk is attached.
  bool Flush() override;
  // Detaches the chunk, which keeps what was written.
  bool Close() override;

 private:
  MemoryChunk* chunk_;
};

}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_LIB_INTERNAL_STORAGE_PERSISTER_H_
