// Stored models as byte strings and back, for tests and fuzzing.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_STORAGE_TESTING_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_STORAGE_TESTING_H_

#include <cstdint>
#include <cstring>
#include <string>

#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/model_bytes_testing.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace storage_testing {

using engine_testing::ChunkOfBytes;
using engine_testing::StoredBytes;

inline std::string BytesOfChunk(const MemoryChunk& chunk) {
  if (chunk.GetSize() == 0) return "";
  return std::string(chunk.GetConstBasePointer(), chunk.GetSize());
}

// Takes `limit` bytes, then refuses every append.
class RefusingPersister : public StoragePersisterInterface {
 public:
  explicit RefusingPersister(uint64_t limit) : limit_(limit) {}
  bool Append(const void* data, uint64_t size) override {
    if (size > limit_ - written_) return false;
    written_ += size;
    return true;
  }
  bool Flush() override { return true; }
  bool Close() override { return true; }

 private:
  uint64_t limit_;
  uint64_t written_ = 0;
};

}  // namespace storage_testing
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_STORAGE_TESTING_H_
