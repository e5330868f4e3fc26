// The trie interface over the LOUDS trie library: a static set of byte-string
// keys whose node ids are the library's key ids, each key with one value of
// a fixed length V in a flat block indexed by key id.
//
// Stored form (little-endian, each item padded with zeros to 8): T, the
// image length (8 bytes); V (8 bytes); the LOUDS trie image (T bytes), which
// the library maps where it lies, so the chunk must place it at an 8-byte
// boundary; the values, K x V bytes for K keys, absent when that is 0.
//
// Read-only: a loaded trie may be read by several threads at once, each
// iterator and agent by one. The library reports failures by exception; no
// exception leaves this class: a failing call answers false, 0 or null.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_MARISA_TRIE_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_MARISA_TRIE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/storage/trie_interface.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"

namespace marisa_quillon {
class Trie;
}  // namespace marisa_quillon

namespace i18n_input {
namespace engine {
namespace hmm {

class MarisaTrie : public TrieInterface {
 public:
  class IteratorBase;
  class ExactMatchIterator;
  class PrefixIterator;
  class BFSIteratorBase;
  class BFSExactMatchIterator;
  class BFSPrefixIterator;

  // Not loaded: every operation but Load and GetClassName answers false, 0
  // or null.
  MarisaTrie();
  // Loaded: the image the library trie was made from, the trie (owned from
  // now on), the values and their length.
  MarisaTrie(const MemoryChunk& image, marisa_quillon::Trie* trie,
             const MemoryChunk& values, uint64_t value_length);
  ~MarisaTrie() override;

  MarisaTrie(const MarisaTrie&) = delete;
  MarisaTrie& operator=(const MarisaTrie&) = delete;

  std::string GetClassName() const override;
  // A refused load (0) leaves the previous content.
  uint64_t Load(const MemoryChunk& chunk) override;
  bool Persist(StoragePersisterInterface* persister) const override;
  uint64_t GetSerializedSizeInBytes() const override;
  uint64_t Size() const override;
  // kExactMatch and kPrefixMatch.
  Iterator* GetKeyIterator(LookupType lookup_type) const override;
  BFSIterator* GetBFSIterator(const BFSIteratorOptions& options) const override;
  bool GetKey(uint32_t node_id, std::string* key) const override;
  // A view of the V bytes of the key; false when V is 0.
  bool GetValue(uint32_t node_id, uint64_t value_index,
                MemoryChunk* value) const override;
  bool GetNodeId(absl::string_view key, uint32_t* node_id) const override;
  bool IsValidKey(absl::string_view key) const override;
  bool IsValidWildCardKey(absl::string_view key) const override;
  Editor* Edit() const override;
  // Traversable node ids are the library's node ids; the root is 0.
  bool GetRootTraversableNodeId(uint32_t* node) const override;
  bool GetChildrenByTraversableNodeId(
      uint32_t node, std::vector<std::string>* labels,
      std::vector<uint32_t>* children) const override;
  bool GetKeyByTraversableNodeId(uint32_t node,
                                 std::string* key) const override;
  bool GetIncomeEdgeByTraversableNodeId(uint32_t node,
                                        std::string* label) const override;
  bool GetNodeIdByTraversableNodeId(uint32_t node,
                                    uint32_t* node_id) const override;

 private:
  // The reverse lookup by node id of the given type.
  bool ReverseLookupByNodeId(uint32_t node, int type, std::string* out) const;

  bool loaded_ = false;
  MemoryChunk image_;
  std::unique_ptr<marisa_quillon::Trie> trie_;
  MemoryChunk values_;
  uint64_t value_length_ = 0;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_MARISA_TRIE_H_
