// Builders of what the engine only reads, for tests, fuzz seeds and later
// round trips: a minimal perfect hash of a key set, and whole darts-clone
// trie blocks (units from the shared unit-array writer, the hash, values).
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DARTS_CLONE_TRIE_TESTING_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DARTS_CLONE_TRIE_TESTING_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "i18n/input/engine/hmm/internal/storage/darts_clone_trie.h"
#include "i18n/input/engine/hmm/internal/storage/minimal_perfect_hash.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace darts_clone_trie_testing {

// A hash numbering the distinct keys 0..N-1: seeds from `first_seed` on are
// tried until the graph of the keys' two vertices (n = 2N + 1 per half) is
// a forest; in each tree every vertex but the root is selected by the key
// of the edge that reaches it. Null when no seed works (equal keys).
std::unique_ptr<MinimalPerfectHash> BuildMinimalPerfectHash(
    const std::vector<std::string>& keys, uint64_t first_seed = 1);

struct TrieEntry {
  std::string key;    // no byte 0
  std::string value;  // cut or zero-filled to the value length
  int32_t leaf_value = 0;  // exact lookups see only keys of leaf value 0
};

// The stored block of a trie of these entries over units laid out by the
// shared writer; empty when the writer or the hash refuses the entries.
std::string StoredDartsCloneTrie(const std::vector<TrieEntry>& entries,
                                 uint64_t value_length);
// The same over units given as they are; the hash numbers the entries'
// keys.
std::string StoredDartsCloneTrie(const std::vector<uint32_t>& units,
                                 const std::vector<TrieEntry>& entries,
                                 uint64_t value_length);
// A trie made by the assembling constructor from the same blocks; null
// when they cannot be made.
std::unique_ptr<DartsCloneTrie> AssembledDartsCloneTrie(
    const std::vector<TrieEntry>& entries, uint64_t value_length);

}  // namespace darts_clone_trie_testing
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DARTS_CLONE_TRIE_TESTING_H_
