// The input engine's own editable trie: a double array over bytes mapping
// byte-string keys to one signed 32-bit value each. Its stored form ("DA-TRIE")
// carries a 64-bit CRC over header and cells and is checked structurally on
// loading (every parent chain, the free list, the alphabet).
//
// Cells: cell 0 heads the free list (a circular list through cell 0 in
// increasing cell order), cell 1 is the root. The child of node n for byte c
// is cell base[n] + c when its check is n. Keys end with the terminator byte
// 0; the cell it leads to is the key's leaf, whose base holds the value and
// whose index is the key's node id. Traversable node ids are the cells of
// trie nodes.
//
// A loaded trie may be read by several threads; editing needs exclusive
// access to the trie and its iterators. The first edit of a loaded trie
// copies its cells, so a mapped file never changes.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DA_TRIE_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DA_TRIE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "absl/types/span.h"
#include "base/callback.h"
#include "i18n/input/engine/hmm/internal/storage/bfs_trie_iterator_base.h"
#include "i18n/input/engine/hmm/internal/storage/trie_interface.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class DATrie : public TrieInterface {
 public:
  static constexpr uint32_t kMinArraySize = 256;
  static constexpr uint32_t kMaxArraySize = 536870911;  // 2^29 - 1
  static constexpr uint64_t kHeaderOffset = 16;
  static constexpr uint64_t kArrayOffset = 552;
  static constexpr uint32_t kRootCell = 1;

  // Stored little-endian, 536 bytes.
  struct TrieHeader {
    uint32_t reserved0;
    uint32_t wildcard;
    uint32_t num_keys;
    uint32_t array_size;
    uint32_t alphabet_size;  // byte 0 included
    uint8_t alphabet[256];   // increasing; entry 0 is byte 0
    uint8_t char_to_code[256];  // position in alphabet, 0 outside it
    uint32_t reserved1;
  };
  struct ArrayEntry {
    int32_t base;
    int32_t check;
  };

  class IteratorBase;
  class ExactMatchIterator;
  class PrefixMatchIterator;
  class DATrieEditor;
  class BFSIteratorBase;
  class BFSExactMatchIterator;
  class BFSPrefixIterator;
  class BFSWildcardMatchIterator;

  // Unloaded: every operation but Load and GetClassName answers false, 0
  // or null.
  DATrie();
  ~DATrie() override;

  DATrie(const DATrie&) = delete;
  DATrie& operator=(const DATrie&) = delete;

  std::string GetClassName() const override;
  // Reads the trie in place (no copy); a refused load leaves the trie as it
  // was.
  uint64_t Load(const MemoryChunk& chunk) override;
  bool Persist(StoragePersisterInterface* persister) const override;
  uint64_t GetSerializedSizeInBytes() const override;
  // Counted by scanning the cells.
  uint64_t Size() const override;
  Iterator* GetKeyIterator(LookupType lookup_type) const override;
  // kPrefixMatch: a BFSPrefixIterator; kExactMatch: a
  // BFSWildcardMatchIterator when the options' wildcard is the stored one,
  // else a BFSExactMatchIterator; null otherwise or unloaded.
  BFSIterator* GetBFSIterator(const BFSIteratorOptions& options) const override;
  bool GetKey(uint32_t node_id, std::string* key) const override;
  bool GetValue(uint32_t node_id, uint64_t value_index,
                MemoryChunk* value) const override;
  bool GetNodeId(absl::string_view key, uint32_t* node_id) const override;
  bool IsValidKey(absl::string_view key) const override;
  bool IsValidWildCardKey(absl::string_view key) const override;
  Editor* Edit() const override;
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

  // A fresh empty trie over the alphabet's bytes (byte 0 added, the
  // wildcard byte removed); false only when memory runs out.
  bool Initialize(absl::Span<const uint8_t> alphabet, uint8_t wildcard);
  // Inserts or overwrites. `node_id` and `on_node_moved` may be null; the
  // callback runs with (old, new) node id for every key a relocation moves.
  bool AddKeyValue(absl::string_view key, int32_t value, uint32_t* node_id,
                   Callback2<uint32_t, uint32_t>* on_node_moved);
  bool RemoveKey(absl::string_view key);
  // The node reached by walking the key's bytes (a zero byte as the
  // terminator) from `start`; 0 when a transition is missing.
  uint32_t FindTrieNode(absl::string_view key) const;
  uint32_t FindTrieNode(absl::string_view key, uint32_t start) const;
  // The leaf of the key ending at `node`, or 0; its value to `value` when
  // given.
  uint32_t FindLeafNode(uint32_t node, int32_t* value) const;
  bool GetValue(absl::string_view key, int32_t* value) const;

  // Keys of the pattern's length matching it, the wildcard byte matching
  // any key byte, in enumeration order (byte-wise, a key before its
  // extensions). Each returns the key's leaf and sets *value (0 first); 0
  // when there is none.
  uint32_t FindFirstValue(absl::string_view pattern, int32_t* value) const;
  uint32_t FindLastValue(absl::string_view pattern, int32_t* value) const;
  uint32_t FindNextValue(absl::string_view pattern, uint32_t leaf,
                         int32_t* value) const;
  uint32_t FindPrevValue(absl::string_view pattern, uint32_t leaf,
                         int32_t* value) const;
  // Keys that start with the prefix, in enumeration order.
  uint32_t PrefixFindFirstValue(absl::string_view prefix,
                                int32_t* value) const;
  uint32_t PrefixFindLastValue(absl::string_view prefix,
                               int32_t* value) const;
  uint32_t PrefixFindNextValue(absl::string_view prefix, uint32_t leaf,
                               int32_t* value) const;
  uint32_t PrefixFindPrevValue(absl::string_view prefix, uint32_t leaf,
                               int32_t* value) const;

  // c is 1..255 and in the alphabet.
  bool IsValidCharacter(uint8_t c) const;
  static uint64_t GetSerializeSizeInBytes(const TrieHeader& header);
  // No keys, 256 cells; the alphabet and the wildcard stay.
  void Clear();
  // The structural checks of Load on the current content.
  bool IsValid() const;
  uint64_t GetChecksum() const;
  uint32_t GetNumberOfKeys() const;
  uint64_t GetMemoryConsumptionInBytes() const;
  // Header bytes 16..535 and this trie's cells byte-identical.
  bool Equals(const DATrie& other) const;
  // The stored form written over the chunk (Write) or after its bytes
  // (Append); the bytes written, 0 on failure.
  uint64_t Write(MemoryChunk* chunk) const;
  uint64_t Append(MemoryChunk* chunk) const;
  // Every key and value to standard output, in cell order.
  void Print() const;
  // The node and its ancestors below the root.
  void PrintPath(uint32_t node) const;

 private:
  friend class DATrieEditor;

  // Header fields and cells, read and written with memcpy: a loaded trie
  // may sit at any alignment.
  uint32_t HeaderField(uint64_t offset) const;
  void SetHeaderField(uint64_t offset, uint32_t value);
  uint32_t ArraySize() const;
  uint32_t AlphabetSize() const;
  uint8_t Alphabet(int position) const;
  uint8_t CharToCode(uint8_t byte) const;
  int32_t Base(uint32_t cell) const;
  int32_t Check(uint32_t cell) const;
  void SetBase(uint32_t cell, int32_t value);
  void SetCheck(uint32_t cell, int32_t value);

  // Cell operations.
  bool IsFreeCell(uint32_t cell) const;
  bool IsLeaf(uint32_t cell) const;
  // The child of `node` at an alphabet position, or 0.
  uint32_t ChildAt(uint32_t node, int position) const;
  // The child of `node` for a byte, or 0.
  uint32_t ChildFor(uint32_t node, uint8_t byte) const;
  // The alphabet position of `cell` among its parent's children, or -1 when
  // no transition leads to it.
  int PositionInParent(uint32_t cell, uint32_t* parent) const;
  bool HasAnyChild(uint32_t node) const;
  // The bytes from the root to the node.
  bool PathBytes(uint32_t node, std::string* bytes) const;
  bool IsUnder(uint32_t cell, uint32_t ancestor) const;
  void UnlinkFreeCell(uint32_t cell);
  // Links a cell into the free list at its sorted place, searching from
  // `hint` (the head or a free cell below it); returns the cell.
  uint32_t InsertFreeCell(uint32_t cell, uint32_t hint);

  // Editing.
  bool MakeWritable();
  void ResetDoubleArray(uint32_t size);
  bool ExpandArrays();
  uint32_t FindNewBase(const uint8_t* labels, int count, uint8_t pivot);
  int GetBranches(uint32_t node, uint8_t* labels) const;
  uint32_t AddBranchAtNode(uint32_t node, uint8_t byte,
                           Callback2<uint32_t, uint32_t>* on_node_moved);
  uint32_t MoveBase(uint32_t tracked, uint32_t node, uint32_t new_base,
                    const uint8_t* labels, int count,
                    Callback2<uint32_t, uint32_t>* on_node_moved);

  // Ordered searches, each with an explicit stack.
  uint32_t EdgeLeafUnder(uint32_t node, bool first) const;
  uint32_t PrefixNode(absl::string_view prefix) const;
  uint32_t PrefixEdgeValue(absl::string_view prefix, bool first,
                           int32_t* value) const;
  uint32_t PrefixStepValue(absl::string_view prefix, uint32_t leaf,
                           bool forward, int32_t* value) const;
  uint32_t CompletePattern(absl::string_view pattern, uint32_t node,
                           size_t depth, int from_position, bool forward,
                           int32_t* value) const;
  uint32_t PatternStepValue(absl::string_view pattern, uint32_t leaf,
                            bool forward, int32_t* value) const;

  // Checks of stored content.
  bool CheckTrieInternal() const;
  bool CheckFreeLinkInternal() const;
  bool CheckAlphabet() const;
  bool CheckTransitions() const;
  bool HasStorableSize() const;
  void SerializeTo(char* out) const;

  bool loaded_ = false;
  MemoryChunk header_;
  MemoryChunk array_;
};

// State shared by the exact and prefix key iterators.
class DATrie::IteratorBase : public TrieInterface::Iterator {
 public:
  explicit IteratorBase(const DATrie* trie) : trie_(trie) {}

  bool Push(absl::string_view segment) override;
  bool Pop() override;
  int GetNumQuerySegments() const override;
  bool GetKey(std::string* key) const override;
  bool GetValue(MemoryChunk* value) const override;
  bool GetValueIndex(uint64_t* value_index) const override;
  bool GetNodeId(uint32_t* node_id) const override;
  bool Done() const override;
  void Reset() override;
  void Destroy() override;

  // The concatenation of the pushed segments.
  const std::string& query() const { return query_; }

 protected:
  struct Segment {
    uint64_t query_length_before;
    uint32_t node;
  };

  ~IteratorBase() override = default;
  virtual void FindFirstMatchedEntry() = 0;

  const DATrie* const trie_;
  std::string query_;
  std::vector<Segment> segments_;
  uint32_t entry_ = 0;  // the current match's leaf, 0 for none
  int32_t value_ = 0;
};

// At most one match: the key equal to the query.
class DATrie::ExactMatchIterator : public DATrie::IteratorBase {
 public:
  using IteratorBase::IteratorBase;
  void Next() override;

 private:
  void FindFirstMatchedEntry() override;
};

// Every key that starts with the query, in enumeration order.
class DATrie::PrefixMatchIterator : public DATrie::IteratorBase {
 public:
  using IteratorBase::IteratorBase;
  void Next() override;

 private:
  void FindFirstMatchedEntry() override;
};

// Values are the first 4 bytes of the value chunk; a shorter chunk is
// refused.
class DATrie::DATrieEditor : public TrieInterface::Editor {
 public:
  explicit DATrieEditor(DATrie* trie) : trie_(trie) {}

  bool Add(absl::string_view key, const MemoryChunk& value, uint32_t* node_id,
           Callback2<uint32_t, uint32_t>* on_node_moved) override;
  bool Update(absl::string_view key, const MemoryChunk& value) override;
  bool Remove(absl::string_view key) override;
  void Destroy() override;

 private:
  ~DATrieEditor() override = default;

  DATrie* const trie_;
};

// Breadth-first iterators over trie nodes: the common part of the exact and
// prefix ones, whose payload is the node reached.
class DATrie::BFSIteratorBase : public BFSTrieIteratorBase<uint32_t> {
 public:
  BFSIteratorBase(const DATrie* trie, const BFSIteratorOptions& options)
      : BFSTrieIteratorBase<uint32_t>(options), trie_(trie) {}

  bool Push(absl::string_view query, const uint32_t& from, int vertex,
            int status_index, uint32_t* out) override;
  bool PushFromRoot(absl::string_view query, uint32_t* out) override;
  bool EntryDone() const override { return entry_ == 0; }
  bool GetEntryNodeId(uint32_t* node_id) const override;
  bool GetEntryValue(MemoryChunk* value) const override;
  bool GetEntryValueIndex(uint64_t* value_index) const override;
  bool GetEntryKey(std::string* key) const override;

 protected:
  // The exact match of a node: its leaf and value.
  bool FindExactEntry(uint32_t node);

  const DATrie* const trie_;
  uint32_t entry_ = 0;  // the current entry's leaf, 0 for none
  int32_t value_ = 0;
};

// At most one entry per status: the key ending at its node.
class DATrie::BFSExactMatchIterator : public DATrie::BFSIteratorBase {
 public:
  using BFSIteratorBase::BFSIteratorBase;

  bool PrepareEntry(const uint32_t& payload, bool prefix, int vertex,
                    int status_index) override;
  void NextEntry() override { entry_ = 0; }
  bool IsEntryKeyExactMatch() const override { return entry_ != 0; }
};

// With the prefix flag, every key that starts with the status's query text,
// in enumeration order; without it, as the exact iterator.
class DATrie::BFSPrefixIterator : public DATrie::BFSIteratorBase {
 public:
  using BFSIteratorBase::BFSIteratorBase;

  bool PrepareEntry(const uint32_t& payload, bool prefix, int vertex,
                    int status_index) override;
  void NextEntry() override;
  bool IsEntryKeyExactMatch() const override;

 private:
  std::string query_;
  bool exact_ = false;
  uint32_t query_node_ = 0;
};

// The stored wildcard byte in a query stands for each existing child whose
// label lies in the options' range; a status holds every node reached.
class DATrie::BFSWildcardMatchIterator
    : public BFSTrieIteratorBase<TrieSearchStatusHolder<unsigned int>> {
 public:
  using Payload = TrieSearchStatusHolder<unsigned int>;

  BFSWildcardMatchIterator(const DATrie* trie,
                           const BFSIteratorOptions& options);

  bool Push(absl::string_view query, const Payload& from, int vertex,
            int status_index, Payload* out) override;
  bool PushFromRoot(absl::string_view query, Payload* out) override;
  // Keeps a pointer to the payload, valid until the vertex's store changes.
  bool PrepareEntry(const Payload& payload, bool prefix, int vertex,
                    int status_index) override;
  void NextEntry() override;
  bool EntryDone() const override { return entry_ == 0; }
  bool GetEntryNodeId(uint32_t* node_id) const override;
  bool GetEntryValue(MemoryChunk* value) const override;
  bool GetEntryValueIndex(uint64_t* value_index) const override;
  bool GetEntryKey(std::string* key) const override;
  bool IsEntryKeyExactMatch() const override { return entry_ != 0; }

 private:
  // Every node the query reaches from the positions of `from`, depth first
  // with the wildcard's labels in increasing order.
  bool PushInternal(absl::string_view query, const Payload& from,
                    Payload* out);
  // The first node from `position` on with a leaf.
  void FindEntryFrom(int position);

  uint32_t entry_ = 0;
  int32_t value_ = 0;
  int vertex_ = -1;
  int status_index_ = -1;
  const Payload* payload_ = nullptr;
  int position_ = -1;
  std::vector<int> label_cursors_;
  std::vector<uint32_t> depth_nodes_;
  const DATrie* const trie_;
  const int first_label_;
  const int last_label_;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DA_TRIE_H_
