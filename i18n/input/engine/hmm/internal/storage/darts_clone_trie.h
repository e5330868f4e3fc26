// The read-only trie over a darts-clone double array: a static set of byte
// strings (no byte 0), each with one value of one fixed length V. The
// double array tells whether a key is present; the minimal perfect hash
// numbers the keys, and the number (the node id) indexes the values.
//
// Stored form (8-aligned, each part padded to 8): N keys, V, A (8 bytes
// each), the A bytes of 32-bit units, M and the M bytes of the minimal
// perfect hash, then the N * V value bytes. Everything is read in place.
//
// Exact lookups count a key only where its leaf holds the value 0. A
// loaded trie never changes; its iterators belong to one caller each.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DARTS_CLONE_TRIE_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DARTS_CLONE_TRIE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/storage/bfs_trie_iterator_base.h"
#include "i18n/input/engine/hmm/internal/storage/darts.h"
#include "i18n/input/engine/hmm/internal/storage/minimal_perfect_hash.h"
#include "i18n/input/engine/hmm/internal/storage/trie_interface.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"

namespace i18n_input {
namespace engine {
namespace hmm {

// A node the breadth-first search reached: a unit index, and with the
// wildcard byte in use the key that leads to it, each wildcard byte
// replaced by the label it matched.
struct TrieNode {
  uint64_t node_pos = 0;
  std::string key;
};

class DartsCloneTrie : public TrieInterface {
 public:
  class Iterator;
  class WildcardIterator;
  class BFSIterator;

  // Not loaded: every operation but Load and GetClassName answers false, 0
  // or null.
  DartsCloneTrie();
  // An assembled trie over the three blocks (for offline builders): the
  // hash is loaded from its block without a check.
  DartsCloneTrie(uint64_t value_length, uint64_t key_count,
                 const MemoryChunk& double_array, const MemoryChunk& hash,
                 const MemoryChunk& values);
  ~DartsCloneTrie() override;
  DartsCloneTrie(const DartsCloneTrie&) = delete;
  DartsCloneTrie& operator=(const DartsCloneTrie&) = delete;

  std::string GetClassName() const override;
  // The bytes used, or 0 with the trie unchanged. Refuses a double array of
  // 0 bytes, of a length that is not a multiple of 4 or not starting at a
  // multiple of 4 bytes, a hash that does not load or does not number N
  // keys, and N * V that overflows or is not all there.
  uint64_t Load(const MemoryChunk& chunk) override;
  bool Persist(StoragePersisterInterface* persister) const override;
  uint64_t GetSerializedSizeInBytes() const override;
  uint64_t Size() const override;
  // kExactMatch only.
  TrieInterface::Iterator* GetKeyIterator(LookupType lookup_type) const override;
  // kExactMatch, or kWildcardMatch over the options' wildcard segment and
  // expansions.
  TrieInterface::Iterator* GetKeyIteratorWithOptions(
      const IteratorOptions& options) const override;
  // Exact matches only: null for kPrefixMatch.
  TrieInterface::BFSIterator* GetBFSIterator(
      const BFSIteratorOptions& options) const override;
  // Not offered: logs "GetKey is not supported." and returns false.
  bool GetKey(uint32_t node_id, std::string* key) const override;
  // A view of the V bytes of the key numbered `node_id`; the value index is
  // ignored.
  bool GetValue(uint32_t node_id, uint64_t value_index,
                MemoryChunk* value) const override;
  bool GetNodeId(absl::string_view key, uint32_t* node_id) const override;
  // No byte 0.
  bool IsValidKey(absl::string_view key) const override;
  bool IsValidWildCardKey(absl::string_view key) const override;
  Editor* Edit() const override;

  // The key's bytes reach a node whose leaf holds 0.
  bool ContainsKey(absl::string_view key) const;

 private:
  uint32_t NodeIdOf(absl::string_view key) const;

  bool loaded_;
  uint64_t num_keys_;
  uint64_t value_length_;
  MemoryChunk double_array_chunk_;
  MemoryChunk hash_chunk_;
  MemoryChunk value_chunk_;
  std::unique_ptr<Darts::DoubleArray> double_array_;
  std::unique_ptr<MinimalPerfectHash> hash_;
};

// Exact match over the segments pushed.
class DartsCloneTrie::Iterator : public TrieInterface::Iterator {
 public:
  explicit Iterator(const DartsCloneTrie* trie);

  bool Push(absl::string_view segment) override;
  bool Pop() override;
  int GetNumQuerySegments() const override;
  // The text pushed.
  bool GetKey(std::string* key) const override;
  bool GetValue(MemoryChunk* value) const override;
  bool GetValueIndex(uint64_t* value_index) const override;
  // The number of the pushed text, computed once per push.
  bool GetNodeId(uint32_t* node_id) const override;
  // Done unless the pushed text is a key.
  bool Done() const override;
  void Next() override;
  void Reset() override;
  void Destroy() override;

 protected:
  ~Iterator() override;

 private:
  const DartsCloneTrie* trie_;
  std::string text_;
  std::vector<size_t> text_lengths_;
  std::vector<size_t> nodes_;
  // kNoPath, kNoValue or the leaf value.
  int32_t result_;
  mutable int64_t node_id_;  // -1 until computed
};

// Keys spelled by the segments pushed, where a segment equal to the
// wildcard segment stands for each of the expansions.
class DartsCloneTrie::WildcardIterator : public TrieInterface::Iterator {
 public:
  WildcardIterator(const DartsCloneTrie* trie, const std::string& wildcard,
                   const std::vector<std::string>& expansions);

  bool Push(absl::string_view segment) override;
  bool Pop() override;
  int GetNumQuerySegments() const override;
  // The current match's key; false when there is none.
  bool GetKey(std::string* key) const override;
  bool GetValue(MemoryChunk* value) const override;
  bool GetValueIndex(uint64_t* value_index) const override;
  bool GetNodeId(uint32_t* node_id) const override;
  bool Done() const override;
  // The next match: the matches of the last push come last found first.
  void Next() override;
  void Reset() override;
  void Destroy() override;

 protected:
  ~WildcardIterator() override;

 private:
  // The nodes one push reached: node, the piece walked to it and the index
  // of the node it was walked from in the level before.
  struct Level {
    std::vector<uint64_t> nodes;
    std::vector<std::string> pieces;
    std::vector<int32_t> parents;
  };

  const DartsCloneTrie* trie_;
  const std::string wildcard_;
  const std::vector<std::string> expansions_;
  std::vector<Level> levels_;
  // Indices in the last level of the nodes that end keys; the current match
  // is the last.
  std::vector<int32_t> matched_;
  // 0 at a match, -1 nodes reached but no match, -2 done.
  int32_t state_;
};

// Breadth-first search of exact matches. With the options' wildcard byte
// (0..255) a pushed byte equal to it stands for every child label from
// first_label to last_label. An entry is every reached node with a leaf,
// whatever the leaf's value.
class DartsCloneTrie::BFSIterator
    : public BFSTrieIteratorBase<TrieSearchStatusHolder<TrieNode>> {
 public:
  using Payload = TrieSearchStatusHolder<TrieNode>;

  BFSIterator(const DartsCloneTrie* trie, const BFSIteratorOptions& options);

  bool Push(absl::string_view segment, const Payload& from, int vertex,
            int status_index, Payload* out) override;
  bool PushFromRoot(absl::string_view segment, Payload* out) override;
  bool PrepareEntry(const Payload& payload, bool prefix, int vertex,
                    int status_index) override;
  void NextEntry() override;
  bool EntryDone() const override { return !matched_; }
  bool GetEntryNodeId(uint32_t* node_id) const override;
  bool GetEntryValue(MemoryChunk* value) const override;
  bool GetEntryValueIndex(uint64_t* value_index) const override;
  bool GetEntryKey(std::string* key) const override;
  bool IsEntryKeyExactMatch() const override { return matched_; }

 protected:
  ~BFSIterator() override;

 private:
  bool WildcardOn() const {
    return options().wildcard >= 0 && options().wildcard <= 255;
  }
  // Walks the segment from every node of `from` into `out`; each wildcard
  // byte expands into the children it matches.
  void PushInternal(absl::string_view segment, const Payload& from,
                    Payload* out) const;
  // Moves to the next node of the payload that has a leaf.
  bool FindNextMatchedEntry(int vertex, int status_index);

  const DartsCloneTrie* const trie_;
  uint32_t entry_node_id_ = 0;
  std::string entry_key_;
  bool matched_ = false;
  Payload payload_;
  int32_t node_index_ = -1;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DARTS_CLONE_TRIE_H_
