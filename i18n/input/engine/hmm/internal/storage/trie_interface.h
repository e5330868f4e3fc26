// The one trie contract through which every key-value store of the input
// engine reaches its keys: key lookups through iterators that take the
// query segment by segment, breadth-first search of keys along the paths of
// an input lattice, edits, and traversal by node.
//
// Node ids name keys (a trie chooses them); traversable node ids name the
// trie's internal nodes. Every implementation carries one value per key, so
// value indices are 0. The caller owns what an operation returns and ends
// iterators and editors with their Destroy(); they must not outlive their
// trie, and an edit invalidates the positions of live iterators.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TRIE_INTERFACE_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TRIE_INTERFACE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "base/callback.h"
#include "i18n/input/engine/hmm/internal/storage/bfs_pruner_interface.h"
#include "i18n/input/engine/lib/internal/lattice.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"

namespace i18n_input {
namespace engine {
namespace hmm {

// One edge of an input lattice, fed to a breadth-first iterator.
struct BFSIteratorInput {
  int32_t start_vertex = 0;
  int32_t end_vertex = 0;  // above start_vertex
  float weight = 0;        // summed along a path; higher is better
  absl::string_view query;  // the text added to the key; may be empty
  int32_t input_length = 0;  // in the caller's input units
  int32_t edge_index = 0;    // the caller's index among end_vertex's edges
  bool can_start_word = false;  // may begin a path at the trie root
  bool can_append = false;      // a non-empty query may extend paths
  bool can_continue = false;    // a path ending with it may be extended
  uint8_t property_bits = 0;    // OR-ed into the path's properties
};

// Judges input edges and path tags of a breadth-first search; owned by the
// caller.
class BFSPathArbiterInterface {
 public:
  virtual ~BFSPathArbiterInterface() = default;
  virtual bool ShouldAppendInput(uint32_t tag,
                                 const BFSIteratorInput& input) const = 0;
  virtual bool ShouldTriggerPrefixMatch(int vertex, uint32_t tag) const = 0;
  virtual uint32_t GetNewTag(uint32_t tag,
                             const BFSIteratorInput& input) const = 0;
};

class TrieInterface {
 public:
  enum LookupType : int32_t {
    kExactMatch = 0,     // a key equal to the whole query
    kPrefixMatch = 1,    // every key that starts with the whole query
    kWildcardMatch = 2,  // one segment replaced by each of its expansions
  };

  // The most trie positions a wildcard search keeps for one query: past it
  // the rest are dropped. A damaged trie can lead many nodes to the same
  // children and so multiply the positions by up to 256 per wildcard.
  static constexpr size_t kMaxWildcardPositions = size_t{1} << 16;

  struct IteratorOptions {
    LookupType lookup_type = kExactMatch;
    std::string wildcard;  // the query segment that stands for alternatives
    std::vector<std::string> expansions;
  };

  struct BFSIteratorOptions {
    bool allow_epsilon = true;
    bool allow_duplicate = false;
    uint32_t min_prefix_match_input_count = 1;
    LookupType lookup_type = kExactMatch;
    bool no_restart_on_continuation = false;
    int32_t wildcard = -1;  // off when negative or above 255
    int32_t first_label = 0;
    int32_t last_label = 255;
    const BFSPathArbiterInterface* arbiter = nullptr;
  };

  // Key lookups; the query grows by the segments pushed.
  class Iterator {
   public:
    // Walks on from where the previous push ended. False, with the query
    // unchanged and the iterator done, when no key continues with it.
    virtual bool Push(absl::string_view segment) = 0;
    // Drops the last segment; the iterator is done until the next push.
    virtual bool Pop() = 0;
    virtual int GetNumQuerySegments() const = 0;
    virtual bool GetKey(std::string* key) const = 0;
    virtual bool GetValue(MemoryChunk* value) const = 0;
    virtual bool GetValueIndex(uint64_t* value_index) const = 0;
    virtual bool GetNodeId(uint32_t* node_id) const = 0;
    virtual bool Done() const = 0;
    virtual void Next() = 0;
    virtual void Reset() = 0;
    virtual void Destroy() = 0;

   protected:
    virtual ~Iterator() = default;
  };

  // Breadth-first search of keys along the paths of an input lattice. Status
  // ids hold the vertex in the low 16 bits and the index among the vertex's
  // statuses in the high 16 bits.
  class BFSIterator {
   public:
    virtual bool Add(const BFSIteratorInput& input) = 0;
    virtual void SetSeparator(int vertex) = 0;
    virtual void ResetFrom(int vertex) = 0;
    virtual bool PrepareEntries(int vertex) = 0;
    virtual void Next() = 0;
    virtual bool Done() const = 0;
    virtual bool GetReversedLatticeEdgePath(
        uint32_t status_id,
        std::vector<lib::lattice::EdgeStub>* path) const = 0;
    virtual bool GetPathRange(uint32_t status_id,
                              lib::lattice::Range* range) const = 0;
    virtual bool GetPathWeight(uint32_t status_id, float* weight) const = 0;
    virtual bool GetStatusId(uint32_t* status_id) const = 0;
    virtual bool GetNodeId(uint32_t* node_id) const = 0;
    virtual bool GetValue(MemoryChunk* value) const = 0;
    virtual bool GetValueIndex(uint64_t* value_index) const = 0;
    virtual bool GetKey(std::string* key) const = 0;
    virtual bool IsKeyExactMatch() const = 0;
    // Not owned; null removes it.
    virtual void SetPruner(BFSPrunerInterface* pruner) = 0;
    virtual void Destroy() = 0;
    // The OR of the property bits along a path; 0 here.
    virtual uint32_t GetBitwiseProperty(uint32_t status_id) const;
    // The number of input edges on a path; 0 here.
    virtual uint32_t GetInputEdgeCount(uint32_t status_id) const;

   protected:
    virtual ~BFSIterator() = default;
  };

  class Editor {
   public:
    // Inserts the key or overwrites its value. `on_node_moved` (may be
    // null; repeatable, owned by the caller) runs with (old, new) node id
    // for every other key the insertion moves.
    virtual bool Add(absl::string_view key, const MemoryChunk& value,
                     uint32_t* node_id,
                     Callback2<uint32_t, uint32_t>* on_node_moved) = 0;
    // Replaces the value of an existing key.
    virtual bool Update(absl::string_view key, const MemoryChunk& value) = 0;
    virtual bool Remove(absl::string_view key) = 0;
    virtual void Destroy() = 0;

   protected:
    virtual ~Editor() = default;
  };

  virtual ~TrieInterface();

  // "DATrie", "DartsCloneTrie", "MarisaTrie" or "VariableValueLengthTrie".
  virtual std::string GetClassName() const = 0;
  // Reads the trie from the start of the chunk in place; the bytes used, 0
  // on failure.
  virtual uint64_t Load(const MemoryChunk& chunk) = 0;
  virtual bool Persist(StoragePersisterInterface* persister) const = 0;
  // What Persist writes; 0 when nothing is loaded.
  virtual uint64_t GetSerializedSizeInBytes() const = 0;
  virtual uint64_t Size() const = 0;
  // Null when the type is not offered or the trie is not loaded.
  virtual Iterator* GetKeyIterator(LookupType lookup_type) const = 0;
  // GetKeyIterator(options.lookup_type) here.
  virtual Iterator* GetKeyIteratorWithOptions(
      const IteratorOptions& options) const;
  // Null when not offered.
  virtual BFSIterator* GetBFSIterator(
      const BFSIteratorOptions& options) const = 0;
  virtual bool GetKey(uint32_t node_id, std::string* key) const = 0;
  virtual bool GetValue(uint32_t node_id, uint64_t value_index,
                        MemoryChunk* value) const = 0;
  virtual bool GetNodeId(absl::string_view key, uint32_t* node_id) const = 0;
  virtual bool IsValidKey(absl::string_view key) const = 0;
  virtual bool IsValidWildCardKey(absl::string_view key) const = 0;
  // Null when the trie cannot be edited.
  virtual Editor* Edit() const = 0;

  // Traversal by node; each returns false and touches nothing here.
  virtual bool GetRootTraversableNodeId(uint32_t* node) const;
  virtual bool GetChildrenByTraversableNodeId(
      uint32_t node, std::vector<std::string>* labels,
      std::vector<uint32_t>* children) const;
  virtual bool GetKeyByTraversableNodeId(uint32_t node,
                                         std::string* key) const;
  virtual bool GetIncomeEdgeByTraversableNodeId(uint32_t node,
                                                std::string* label) const;
  virtual bool GetNodeIdByTraversableNodeId(uint32_t node,
                                            uint32_t* node_id) const;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TRIE_INTERFACE_H_
