// The one interface through which the input engine reads every word
// dictionary: a many-to-many relation between byte-string keys and values.
// Each (key, value) pair is an entry named by a 64-bit entry id; an entry may
// carry a key-value payload, and a value a payload and a 16-bit fingerprint.
//
// Queries go through depth-first iterators (a query pushed segment by
// segment), breadth-first iterators that follow the paths of an input
// lattice and hand out matches ranked by path score, or entry ids. Iterators
// and editors are made with new and released only through their Destroy();
// they must not outlive their dictionary. A lexicon view is deleted through
// its virtual destructor.
//
// No operation takes a lock: queries change nothing in a loaded dictionary,
// and each iterator belongs to one user.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DICTIONARY_INTERFACE_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DICTIONARY_INTERFACE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/storage/bfs_pruner_interface.h"
#include "i18n/input/engine/hmm/internal/storage/trie_interface.h"
#include "i18n/input/engine/hmm/public/data_model_interface.h"
#include "i18n/input/engine/lib/internal/lattice.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"

namespace keyboard {
namespace decoder {
class LexiconInterface;
}  // namespace decoder
}  // namespace keyboard

namespace i18n_input {
namespace engine {

// The version record in front of a versioned image (the user dictionaries'):
// 16 bytes, little-endian.
struct DataVersionHeader {
  uint64_t checksum = 0;  // a degree-32 CRC over the two version words
  uint32_t major_version = 0;
  uint32_t minor_version = 0;
};
static_assert(sizeof(DataVersionHeader) == 16, "a 16-byte record");

namespace hmm {

class LatticeBestPathFromStartRecorder;

class DictionaryInterface : public DataModelInterface {
 public:
  // Passed to the trie unchanged.
  enum LookupType : int32_t {
    kExactMatch = 0,   // keys equal to the whole query
    kPrefixMatch = 1,  // every key that begins with the query
  };

  // Entry ids: bits 0-31 a trie node id; bits 32-40 the index of the value
  // within the key's range, where kStandsForItself marks a node reached as
  // its own value without a stored row; bit 47 set for a key entry (the
  // node is the key's), clear for a value entry (the node is the value's).
  static constexpr uint64_t kKeyEntryBit = uint64_t{1} << 47;
  static constexpr uint32_t kStandsForItself = 511;
  // Offsets 0-510 name rows; a key may hold more rows than that, but only
  // those have entry ids.
  static constexpr uint32_t kMaxEntryIdOffset = 510;

  static uint64_t KeyEntryId(uint32_t node, uint32_t offset) {
    return kKeyEntryBit | (uint64_t{offset & 0x1FF} << 32) | node;
  }
  static bool IsKeyEntryId(uint64_t id) { return (id & kKeyEntryBit) != 0; }
  static uint32_t NodeOfEntryId(uint64_t id) {
    return static_cast<uint32_t>(id);
  }
  static uint32_t OffsetOfEntryId(uint64_t id) {
    return static_cast<uint32_t>(id >> 32) & 0x1FF;
  }

  // Adds a match's score to its path weight; gets the entry's key-value
  // payload and its value's payload.
  using PayloadScorer = std::function<float(
      const MemoryChunk& key_value_payload, const MemoryChunk& value_payload)>;

  struct BFSIteratorOptions {
    // Copied to the trie's breadth-first options; the defaults are the
    // trie's own.
    bool allow_epsilon = true;
    bool allow_duplicate = false;
    int32_t trie_search_option_1 = 1;
    // kExactMatch or kPrefixMatch; any other value is logged and matches
    // exactly.
    LookupType lookup_type = kExactMatch;
    bool push_from_root = false;
    int32_t trie_search_option_2 = -1;
    int32_t trie_search_option_3 = 0;
    int32_t trie_search_option_4 = 255;
    // Added to the path weight of matches that are no exact match.
    float non_exact_match_penalty = 0;
    // When set, the best score from vertex 0 to a match's start is added to
    // its path weight. Not owned.
    const LatticeBestPathFromStartRecorder* best_path_recorder = nullptr;
    // When set, added to the path weight to rank a match.
    PayloadScorer payload_scorer;
    const BFSPathArbiterInterface* trie_pointer_option = nullptr;
    // At least 1: the results handed out from matches the trie reached over
    // several input edges, before all such matches of the vertex are
    // dropped; 0 or less: no limit.
    int32_t max_multi_edge_results = 0;
  };

  class Iterator {
   public:
    // Appends the segment to the query and moves to the first entry whose
    // key (value, for a value iterator) matches; false when none does.
    virtual bool Push(absl::string_view segment) = 0;
    // Drops the last segment and the position.
    virtual bool Pop() = 0;
    virtual int GetNumQuerySegments() const = 0;
    // Value iterators answer false.
    virtual bool GetKey(std::string* key) const = 0;
    virtual bool GetValue(std::string* value) const = 0;
    // Value iterators answer false.
    virtual bool GetKeyValuePayload(MemoryChunk* payload) const = 0;
    virtual bool GetValuePayload(MemoryChunk* payload) const = 0;
    virtual bool GetEntryId(uint64_t* entry_id) const = 0;
    virtual bool GetValueFingerprint(uint16_t* fingerprint) const = 0;
    virtual bool Done() const = 0;
    // A key iterator goes through the current key's values first.
    virtual void Next() = 0;
    // Drops the query and the position.
    virtual void Reset() = 0;
    virtual void Destroy() = 0;

   protected:
    virtual ~Iterator() = default;
  };

  // Call order: for each vertex in increasing order, Add every input edge
  // ending there, then PrepareEntries(vertex) and read the matches; when
  // the lattice changes from a vertex on, ResetFrom(vertex) and add again.
  class BFSIterator {
   public:
    // False when the edge was not taken.
    virtual bool Add(const BFSIteratorInput& input) = 0;
    // Collects the matches ending at the vertex; positions on the first
    // (for key iterators the best-ranked).
    virtual void PrepareEntries(int vertex) = 0;
    virtual void ResetFrom(int vertex) = 0;
    // Bits 0-15 the vertex, 16-31 the status's index at it.
    virtual bool GetStatusId(uint32_t* status_id) const = 0;
    // The input edges of the status's path, last first.
    virtual bool GetReversedLatticeEdgePath(
        uint32_t status_id,
        std::vector<lib::lattice::EdgeStub>* path) const = 0;
    virtual bool GetPathRange(uint32_t status_id,
                              lib::lattice::Range* range) const = 0;
    virtual bool GetPathWeight(uint32_t status_id, float* weight) const = 0;
    virtual bool GetKey(std::string* key) const = 0;
    virtual bool GetValue(std::string* value) const = 0;
    virtual bool GetKeyValuePayload(MemoryChunk* payload) const = 0;
    virtual bool GetValuePayload(MemoryChunk* payload) const = 0;
    virtual bool GetEntryId(uint64_t* entry_id) const = 0;
    virtual bool GetValueFingerprint(uint16_t* fingerprint) const = 0;
    // Higher is better; 0 here.
    virtual float GetRankingScore() const;
    // The key covers the input exactly (no prefix match).
    virtual bool IsKeyExactMatch() const = 0;
    virtual void Next() = 0;
    virtual bool Done() const = 0;
    // Not owned; asked before a path is extended.
    virtual void SetPruner(BFSPrunerInterface* pruner) = 0;
    virtual void Destroy() = 0;

   protected:
    virtual ~BFSIterator() = default;
  };

  // Edits are seen at once by readers of the same dictionary.
  class Editor {
   public:
    virtual bool Add(absl::string_view key, absl::string_view value,
                     const MemoryChunk& key_value_payload,
                     const MemoryChunk& value_payload) = 0;
    virtual bool Update(absl::string_view key, absl::string_view value,
                        const MemoryChunk& key_value_payload,
                        const MemoryChunk& value_payload) = 0;
    virtual bool UpdateKeyValuePayload(
        absl::string_view key, absl::string_view value,
        const MemoryChunk& key_value_payload) = 0;
    virtual bool UpdateValuePayload(absl::string_view value,
                                    const MemoryChunk& value_payload) = 0;
    // A key with all its values.
    virtual bool Remove(absl::string_view key) = 0;
    virtual bool Remove(absl::string_view key, absl::string_view value) = 0;
    virtual void Destroy() = 0;

   protected:
    virtual ~Editor() = default;
  };

  ~DictionaryInterface() override = default;

  // Writes the image LoadFromMemoryChunk reads.
  virtual bool Persist(StoragePersisterInterface* persister) const = 0;
  virtual size_t GetSerializedSizeInBytes() const = 0;
  // The size for an image version; 0 here, with an error logged.
  virtual size_t GetSerializedSizeInBytes(
      const DataVersionHeader& header) const;
  virtual size_t Size() const = 0;
  virtual int32_t GetSupportedTokenCategory() const = 0;
  // True here.
  virtual bool ValuesAreFullWords() const;
  virtual Iterator* GetKeyIterator(LookupType lookup_type) const = 0;
  virtual Iterator* GetValueIterator(LookupType lookup_type) const = 0;
  virtual BFSIterator* GetBFSKeyIterator(
      const BFSIteratorOptions& options) const = 0;
  // Null here.
  virtual BFSIterator* GetBFSValueIterator(
      const BFSIteratorOptions& options) const;
  virtual bool GetKey(uint64_t entry_id, std::string* key) const = 0;
  virtual bool GetValue(uint64_t entry_id, std::string* value) const = 0;
  virtual bool GetKeyValuePayload(uint64_t entry_id,
                                  MemoryChunk* payload) const = 0;
  virtual bool GetValuePayload(uint64_t entry_id,
                               MemoryChunk* payload) const = 0;
  // False when the dictionary keeps no fingerprints.
  virtual bool GetValueFingerprint(uint64_t entry_id,
                                   uint16_t* fingerprint) const = 0;
  // Null for read-only dictionaries.
  virtual Editor* Edit() const = 0;
  // The dictionary-wide property payload; false here.
  virtual bool GetPropertyPayload(MemoryChunk* payload) const;
  // A new view owned by the caller; null here.
  virtual keyboard::decoder::LexiconInterface* GetTraversableLexiconInterface(
      const std::string* config) const;
};

// The trie's breadth-first options for a dictionary's: the flags and int32
// options in order, the prefix flag from the lookup type (any type but the
// two logs "Unknown BFSIterator Type : " with it and matches exactly), and
// the pointer option as the trie's path arbiter.
TrieInterface::BFSIteratorOptions ToTrieBFSIteratorOptions(
    const DictionaryInterface::BFSIteratorOptions& options);

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DICTIONARY_INTERFACE_H_
