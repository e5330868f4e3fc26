// Numbers the keys of a fixed key set 0..N-1, one each. Each key hashes to
// one vertex in each half of a bipartite graph of 2n vertices; a selector
// bit per vertex (g) picks which of the two is the key's, and the rank of
// that vertex among the selected ones (used) is the key's number. Built
// offline; the engine only evaluates it.
//
// Stored form (8-aligned): the seed (8 bytes), n (4 bytes), 4 zero bytes,
// then g and used as bit vectors in the engine's framing.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_MINIMAL_PERFECT_HASH_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_MINIMAL_PERFECT_HASH_H_

#include <cstddef>
#include <cstdint>
#include <memory>

#include "i18n/input/engine/lib/internal/bit_vector.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class MinimalPerfectHash {
 public:
  // Not loaded: every question is answered with 0.
  MinimalPerfectHash();
  // An assembled hash; takes both bit vectors.
  MinimalPerfectHash(uint64_t seed, uint32_t n, BitVector* g, BitVector* used);
  ~MinimalPerfectHash();
  MinimalPerfectHash(const MinimalPerfectHash&) = delete;
  MinimalPerfectHash& operator=(const MinimalPerfectHash&) = delete;

  // The bytes used, or 0, leaving the hash not loaded, when the chunk is
  // short, a bit vector does not load or one does not cover the 2n
  // vertices.
  size_t Load(const MemoryChunk& chunk);
  bool Persist(StoragePersisterInterface* persister) const;
  size_t GetSerializedSizeInBytes() const;
  // N, the number of selected vertices.
  size_t Size() const;
  // The key's number. A key outside the set, or any key of a damaged hash,
  // gets some number in 0..N.
  uint32_t GetMinimalPerfectHash(const char* key, size_t length) const;

 private:
  bool loaded_;
  uint64_t seed_;
  uint32_t n_;
  std::unique_ptr<BitVector> g_;
  std::unique_ptr<BitVector> used_;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_MINIMAL_PERFECT_HASH_H_
