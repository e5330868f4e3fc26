// Stored models as byte strings and back, and trie values as bytes, for
// tests and fuzzing.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_STORAGE_TESTING_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_STORAGE_TESTING_H_

#include <cstdint>
#include <cstring>
#include <string>

#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/storage/trie_interface.h"
#include "i18n/input/engine/lib/internal/buffer_utils.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/model_bytes_testing.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace storage_testing {

using engine_testing::ChunkOfBytes;
using engine_testing::StoredBytes;

// The stored bytes of a model, zero-padded to 8 as its container places it.
template <typename Model>
std::string PaddedStoredBytes(const Model& model) {
  std::string bytes = StoredBytes(model);
  bytes.resize(buffer_utils::PaddedSize(bytes.size(), 8), '\0');
  return bytes;
}

inline std::string BytesOfChunk(const MemoryChunk& chunk) {
  if (chunk.GetSize() == 0) return "";
  return std::string(chunk.GetConstBasePointer(), chunk.GetSize());
}

// The value bytes of the key in the trie, "<none>" when it has none.
inline std::string ValueBytesOfKey(const TrieInterface& trie,
                                   absl::string_view key) {
  uint32_t id = 0;
  MemoryChunk value;
  if (!trie.GetNodeId(key, &id) || !trie.GetValue(id, 0, &value)) {
    return "<none>";
  }
  return BytesOfChunk(value);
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
