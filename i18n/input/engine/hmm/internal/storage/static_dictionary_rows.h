// What the two read-only dictionaries (SingleTrieStaticDictionary and
// StaticDictionary) share: the key-value table of rows, each a value node id
// and a one-byte key-value payload, with every key owning a contiguous range
// of rows; the positions of entries in it; and the depth-first and
// breadth-first key iterators over a key trie.
//
// A dictionary answers the questions of KeyValueRowsInterface; the rest
// works the same for both. A range that cannot be read counts as empty. In
// the single-trie dictionary a key without rows stands for itself (its own
// value, with the key-value payload of the table's last row); in the
// two-trie dictionary every key has rows, so a key without rows yields
// nothing. Rows past the table, and offsets at or past a key's count, are
// never read.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_STATIC_DICTIONARY_ROWS_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_STATIC_DICTIONARY_ROWS_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "base/freelist.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_interface.h"
#include "i18n/input/engine/hmm/internal/storage/flat_vector.h"
#include "i18n/input/engine/hmm/internal/storage/trie_interface.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace static_dictionary_internal {

struct RowRange {
  uint32_t start = 0;
  uint32_t count = 0;
};

// The stored table: value node ids either as little-endian uint32 in place
// (basic form) or in a packed vector (compact form), and one payload byte
// per row. Reads stay below `rows` and inside what the table holds.
class KeyValueTable {
 public:
  KeyValueTable();
  ~KeyValueTable();
  KeyValueTable(KeyValueTable&&);
  KeyValueTable& operator=(KeyValueTable&&);

  // The basic form over `node_ids`; false when it holds fewer than 4 x
  // `rows` bytes or `payloads` fewer than `rows` bytes.
  bool SetBasic(uint64_t rows, const MemoryChunk& node_ids,
                const MemoryChunk& payloads);
  // The compact form over a loaded vector of at least `stored_rows` ids.
  bool SetCompact(uint64_t rows, uint64_t stored_rows,
                  std::unique_ptr<FlatVector<32>> node_ids,
                  const MemoryChunk& payloads);
  void Clear();

  uint64_t rows() const { return rows_; }
  bool ValueNodeOfRow(uint64_t row, uint32_t* node) const;
  bool PayloadOfRow(uint64_t row, uint8_t* payload) const;

 private:
  uint64_t rows_ = 0;
  MemoryChunk node_id_chunk_;
  const char* node_ids_ = nullptr;                  // basic form
  std::unique_ptr<FlatVector<32>> node_id_vector_;  // compact form
  MemoryChunk payload_chunk_;
  const char* payloads_ = nullptr;
};

// The five flag bytes that close both dictionaries' metadata.
struct MetaDataFlags {
  static constexpr int kBytes = 5;

  bool has_value_fingerprint = false;
  bool has_key_value_index = false;  // compact form
  bool build_value_only = false;     // no key-value table
  bool reserved_flag = true;         // kept, not interpreted
  bool values_are_full_words = true;

  // A byte other than 0 reads as set.
  void FromBytes(const uint8_t (&bytes)[kBytes]);
  void ToBytes(uint8_t (&bytes)[kBytes]) const;
};

// The answers the shared code needs of a dictionary.
class KeyValueRowsInterface {
 public:
  virtual ~KeyValueRowsInterface() = default;
  // Whether a value iterator yields the node of the trie it walks.
  virtual bool IsValueNode(uint32_t node) const = 0;
  // (0, 0) when the range cannot be read.
  virtual RowRange RangeOfKeyNode(uint32_t key_node) const = 0;
  // True: a key without rows is its own value (the single-trie form).
  virtual bool KeysWithoutRowsStandForThemselves() const = 0;
  virtual const KeyValueTable& key_value_table() const = 0;
  virtual bool ValueOfValueNode(uint32_t node, std::string* value) const = 0;
  virtual bool ValuePayloadOfValueNode(uint32_t node,
                                       MemoryChunk* payload) const = 0;
  virtual bool FingerprintOfValueNode(uint32_t node,
                                      uint16_t* fingerprint) const = 0;
};

// One entry of a key: the key node, its range and the offset in it, or
// kStandsForItself for a key without rows that is its own value.
struct RowPosition {
  uint32_t key_node = 0;
  RowRange range;
  uint32_t offset = 0;
};

// Whether the position names an entry; its row when it is one of the table.
bool IsSelfPosition(const KeyValueRowsInterface& rows,
                    const RowPosition& position);
bool RowOfPosition(const KeyValueRowsInterface& rows,
                   const RowPosition& position, uint64_t* row);
bool ValueNodeAt(const KeyValueRowsInterface& rows, const RowPosition& position,
                 uint32_t* value_node);
// A self position reads the table's last payload byte.
bool KeyValuePayloadAt(const KeyValueRowsInterface& rows,
                       const RowPosition& position, uint8_t* payload);
// The byte as a one-byte chunk; a null output only reports existence.
bool KeyValuePayloadChunkAt(const KeyValueRowsInterface& rows,
                            const RowPosition& position, MemoryChunk* payload);
// The position of a key entry id; false for value entry ids and ids that
// name no entry.
bool PositionOfEntryId(const KeyValueRowsInterface& rows, uint64_t entry_id,
                       RowPosition* position);
// The entry id of a position; false for offsets no id can name.
bool EntryIdOfPosition(const RowPosition& position, uint64_t* entry_id);
// Whether an iterator yields the key: its range lies inside the table, or
// it stands for itself. Sets the first offset.
bool FirstPositionOfKey(const KeyValueRowsInterface& rows, uint32_t key_node,
                        RowPosition* position);

// The value node of an entry id: the node itself for value entries.
bool ValueNodeOfEntryId(const KeyValueRowsInterface& rows, uint64_t entry_id,
                        uint32_t* value_node);
// The key of a key entry id that names an entry.
bool KeyOfEntryId(const KeyValueRowsInterface& rows,
                  const TrieInterface& key_trie, uint64_t entry_id,
                  std::string* key);
// The key-value payload of a key entry id, as a one-byte chunk.
bool KeyValuePayloadOfEntryId(const KeyValueRowsInterface& rows,
                              uint64_t entry_id, MemoryChunk* payload);
// The basic form's range: the key node's 4-byte trie value, start << 9 |
// count.
bool RangeFromPackedTrieValue(const TrieInterface& key_trie, uint32_t node,
                              uint32_t* start, uint32_t* count);

// The iterators over a dictionary's tries. Null for lookup types other
// than exact and prefix, or when the trie offers no iterator.
DictionaryInterface::Iterator* NewKeyIterator(
    const KeyValueRowsInterface* rows, const TrieInterface& key_trie,
    DictionaryInterface::LookupType lookup_type);
DictionaryInterface::Iterator* NewValueIterator(
    const KeyValueRowsInterface* rows, const TrieInterface& value_trie,
    DictionaryInterface::LookupType lookup_type);
// Null when the trie offers no breadth-first iterator.
DictionaryInterface::BFSIterator* NewBFSKeyIterator(
    const KeyValueRowsInterface* rows, const TrieInterface& key_trie,
    const DictionaryInterface::BFSIteratorOptions& options,
    bool marks_multi_edge_matches);
DictionaryInterface::BFSIterator* NewBFSValueIterator(
    const KeyValueRowsInterface* rows, const TrieInterface& value_trie,
    const DictionaryInterface::BFSIteratorOptions& options);

// Depth-first over the keys that a trie key iterator finds, each key's
// entries in row order.
class KeyIterator : public DictionaryInterface::Iterator {
 public:
  // Takes the trie iterator.
  KeyIterator(const KeyValueRowsInterface* rows,
              TrieInterface::Iterator* trie_iterator);

  bool Push(absl::string_view segment) override;
  bool Pop() override;
  int GetNumQuerySegments() const override;
  bool GetKey(std::string* key) const override;
  bool GetValue(std::string* value) const override;
  bool GetKeyValuePayload(MemoryChunk* payload) const override;
  bool GetValuePayload(MemoryChunk* payload) const override;
  bool GetEntryId(uint64_t* entry_id) const override;
  bool GetValueFingerprint(uint16_t* fingerprint) const override;
  bool Done() const override;
  void Next() override;
  void Reset() override;
  void Destroy() override { delete this; }

 protected:
  ~KeyIterator() override;
  // Moves on to the first key, from the trie iterator's, that yields
  // entries.
  virtual void ToNextValueRange();

 private:
  bool CurrentValueNode(uint32_t* value_node) const;

  const KeyValueRowsInterface* const rows_;
  TrieInterface::Iterator* const trie_iterator_;
  RowPosition position_;
};

// A breadth-first match of a key, pooled.
struct MatchedNode {
  uint32_t start = 0;
  uint32_t count = 0;
  uint32_t offset = 0;  // kStandsForItself when the key stands for itself
  uint32_t status_id = 0;
  uint32_t key_node_id = 0;
  std::string key;
  bool exact_match = false;
  float path_weight = 0;
  float ranking_score = 0;
  uint32_t value_node_id = 0;
  bool multi_edge = false;
};

// Breadth-first over keys: the trie's matches at a vertex, each expanded
// into its entries and handed out best ranking score first through a heap
// of indexes into the matches.
class BFSKeyIterator : public DictionaryInterface::BFSIterator {
 public:
  static constexpr int kFreeListCapacity = 1000;

  // Takes the trie iterator. `marks_multi_edge_matches`: matches the trie
  // reached over several input edges count against
  // max_multi_edge_results.
  BFSKeyIterator(const KeyValueRowsInterface* rows,
                 TrieInterface::BFSIterator* trie_iterator,
                 const DictionaryInterface::BFSIteratorOptions& options,
                 bool marks_multi_edge_matches);

  bool Add(const BFSIteratorInput& input) override;
  void PrepareEntries(int vertex) override;
  void ResetFrom(int vertex) override;
  bool GetStatusId(uint32_t* status_id) const override;
  bool GetReversedLatticeEdgePath(
      uint32_t status_id,
      std::vector<lib::lattice::EdgeStub>* path) const override;
  bool GetPathRange(uint32_t status_id,
                    lib::lattice::Range* range) const override;
  bool GetPathWeight(uint32_t status_id, float* weight) const override;
  bool GetKey(std::string* key) const override;
  bool GetValue(std::string* value) const override;
  bool GetKeyValuePayload(MemoryChunk* payload) const override;
  bool GetValuePayload(MemoryChunk* payload) const override;
  bool GetEntryId(uint64_t* entry_id) const override;
  bool GetValueFingerprint(uint16_t* fingerprint) const override;
  float GetRankingScore() const override;
  bool IsKeyExactMatch() const override;
  void Next() override;
  bool Done() const override { return heap_.empty(); }
  void SetPruner(BFSPrunerInterface* pruner) override;
  void Destroy() override { delete this; }

 private:
  ~BFSKeyIterator() override;

  void ReleaseData();
  void PrepareMatchedNodes();
  void UpdateNode(MatchedNode* node);
  const MatchedNode& Top() const { return *matched_[heap_.front()]; }
  static RowPosition PositionOf(const MatchedNode& node);
  // Index a ranks below index b.
  bool RanksBelow(int32_t a, int32_t b) const {
    return matched_[a]->ranking_score < matched_[b]->ranking_score;
  }
  void MakeHeap();
  void SiftDown(size_t hole);
  void RemoveRoot();
  void DropMultiEdgeMatches();

  const KeyValueRowsInterface* const rows_;
  TrieInterface::BFSIterator* const trie_iterator_;
  const DictionaryInterface::BFSIteratorOptions options_;
  const bool marks_multi_edge_matches_;
  std::vector<MatchedNode*> matched_;
  std::vector<int32_t> heap_;
  FreeList<MatchedNode> free_list_;
  MemoryChunk key_value_payload_scratch_;
  MemoryChunk value_payload_scratch_;
  int32_t multi_edge_results_ = 0;
};

}  // namespace static_dictionary_internal
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_STATIC_DICTIONARY_ROWS_H_
