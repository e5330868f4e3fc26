// Stored double-array tries as byte strings for tests and fuzzing: written,
// edited cell by cell and resealed with a fresh checksum, so that damaged
// bodies get past the checksum to the structural checks.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DA_TRIE_TESTING_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DA_TRIE_TESTING_H_

#include <cstdint>
#include <cstring>
#include <string>

#include "i18n/input/engine/hmm/internal/storage/da_trie.h"
#include "i18n/input/engine/hmm/internal/storage/storage_testing.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "util/hash/crc.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace da_trie_testing {

using storage_testing::ChunkOfBytes;
using storage_testing::StoredBytes;

// Recomputes the checksum over everything after it (the whole body when the
// stored cell count does not fit the bytes).
inline void Reseal(std::string* bytes) {
  if (bytes->size() < DATrie::kArrayOffset) return;
  uint32_t cells = 0;
  std::memcpy(&cells, bytes->data() + DATrie::kHeaderOffset + 12, 4);
  uint64_t end = DATrie::kArrayOffset + uint64_t{8} * cells;
  if (end > bytes->size()) end = bytes->size();
  const CRC* crc = CRC::Default(64, 0);
  uint64_t low = 0;
  uint64_t high = 0;
  crc->Empty(&low, &high);
  crc->Extend(&low, &high, bytes->data() + DATrie::kHeaderOffset,
              end - DATrie::kHeaderOffset);
  std::memcpy(&(*bytes)[8], &low, 8);
}

inline uint32_t HeaderWord(const std::string& bytes, int offset) {
  uint32_t value = 0;
  std::memcpy(&value, bytes.data() + DATrie::kHeaderOffset + offset, 4);
  return value;
}

inline void SetHeaderWord(std::string* bytes, int offset, uint32_t value) {
  std::memcpy(&(*bytes)[DATrie::kHeaderOffset + offset], &value, 4);
}

inline DATrie::ArrayEntry CellOf(const std::string& bytes, uint32_t cell) {
  DATrie::ArrayEntry entry = {};
  std::memcpy(&entry, bytes.data() + DATrie::kArrayOffset + 8 * cell, 8);
  return entry;
}

inline void SetCell(std::string* bytes, uint32_t cell, int32_t base,
                    int32_t check) {
  const DATrie::ArrayEntry entry = {base, check};
  std::memcpy(&(*bytes)[DATrie::kArrayOffset + 8 * cell], &entry, 8);
}

}  // namespace da_trie_testing
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DA_TRIE_TESTING_H_
