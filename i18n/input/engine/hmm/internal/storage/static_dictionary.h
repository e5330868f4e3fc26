// A read-only dictionary over two tries: a key trie of the keys and a value
// trie of the values, whose value for a node is that value's payload. Each
// key node owns a contiguous range of rows of the key-value table (a value
// trie node id and a one-byte key-value payload each), found from the key
// node's 4-byte trie value (start << 9 | count) in the basic form or from a
// table of exceptions in the compact form; every key has at least one row.
// The compact node table stores no row for an entry with an empty key (it
// has no key node), while `size` counts every entry: rows past the stored
// ones read as absent.
// Value fingerprints are a uint16 array over value node ids.
//
// Compact index: N lists the key node ids with more than one row, then a
// sentinel (the number of key nodes); S[j] is the first row of N[j], the
// sentinel's the number of rows. Every other key has exactly one row, and
// single-row keys follow each other, so a key's row follows from its
// distance to the next exception.
//
// Image (little-endian, each item padded with zeros to 8): the metadata (the
// two trie class names as plain strings, size, token category, five flag
// bytes); unless values only: the key trie, the node table's byte length
// (uint64), the node table, the payload table and, compact, N and S; the
// value trie; the fingerprint array when kept.
//
// Registered as the data model "StaticDictionary". Read-only once loaded.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_STATIC_DICTIONARY_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_STATIC_DICTIONARY_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "absl/status/statusor.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_interface.h"
#include "i18n/input/engine/hmm/internal/storage/flat_vector.h"
#include "i18n/input/engine/hmm/internal/storage/static_dictionary_rows.h"
#include "i18n/input/engine/hmm/internal/storage/trie_interface.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class StaticDictionary
    : public DictionaryInterface,
      private static_dictionary_internal::KeyValueRowsInterface {
 public:
  static constexpr char kClassName[] = "StaticDictionary";

  // The flags come last in the image.
  struct MetaData : static_dictionary_internal::MetaDataFlags {
    std::string key_trie_type;
    std::string value_trie_type;
    // Rows of the key-value table (payload bytes); the compact node table
    // may store fewer.
    int32_t size = 0;
    int32_t token_category = 0;

    // The bytes used, padding included; 0 when short or the size is
    // negative.
    uint64_t Load(const MemoryChunk& chunk);
    bool Persist(StoragePersisterInterface* persister) const;
    uint64_t GetSerializedSizeInBytes() const;
  };

  class KeyValueTableIndex {
   public:
    KeyValueTableIndex();
    // Exception nodes with their sentinel, and their first rows.
    KeyValueTableIndex(const std::vector<uint32_t>& exception_nodes,
                       const std::vector<uint32_t>& exception_starts);
    ~KeyValueTableIndex();

    // 0 when a vector does not load, or the two are empty or differ in
    // length.
    uint64_t Load(const MemoryChunk& chunk);
    bool Persist(StoragePersisterInterface* persister) const;
    uint64_t GetSerializedSizeInBytes() const;
    // False for a node at or after the sentinel, or a range the vectors
    // make negative.
    bool RangeFromKeyTrieNodeId(uint32_t node, uint32_t* start,
                                uint32_t* count) const;

   private:
    FlatVector<32> exception_nodes_;
    FlatVector<32> exception_starts_;
  };

  // Empty and not loaded.
  StaticDictionary();
  // The builder's parts, loaded at once; takes the tries (no key trie for
  // values only) and the index (null outside the compact form).
  StaticDictionary(const MetaData& meta_data, TrieInterface* key_trie,
                   TrieInterface* value_trie,
                   const MemoryChunk& key_value_node_chunk,
                   const MemoryChunk& key_value_payload_chunk,
                   const MemoryChunk& fingerprint_chunk,
                   KeyValueTableIndex* index);
  ~StaticDictionary() override;

  StaticDictionary(const StaticDictionary&) = delete;
  StaticDictionary& operator=(const StaticDictionary&) = delete;

  // INTERNAL "[StaticDictionary] ..." naming the part that does not load; a
  // failed load keeps what was loaded before. The option is ignored.
  absl::StatusOr<size_t> LoadFromMemoryChunk(
      const MemoryChunk& chunk, const std::string& load_option) override;
  bool Persist(StoragePersisterInterface* persister) const override;
  size_t GetSerializedSizeInBytes() const override;
  using DictionaryInterface::GetSerializedSizeInBytes;
  size_t Size() const override;
  int32_t GetSupportedTokenCategory() const override;
  bool ValuesAreFullWords() const override;
  Iterator* GetKeyIterator(LookupType lookup_type) const override;
  Iterator* GetValueIterator(LookupType lookup_type) const override;
  BFSIterator* GetBFSKeyIterator(
      const BFSIteratorOptions& options) const override;
  BFSIterator* GetBFSValueIterator(
      const BFSIteratorOptions& options) const override;
  bool GetKey(uint64_t entry_id, std::string* key) const override;
  bool GetValue(uint64_t entry_id, std::string* value) const override;
  bool GetKeyValuePayload(uint64_t entry_id,
                          MemoryChunk* payload) const override;
  bool GetValuePayload(uint64_t entry_id, MemoryChunk* payload) const override;
  bool GetValueFingerprint(uint64_t entry_id,
                           uint16_t* fingerprint) const override;
  Editor* Edit() const override { return nullptr; }

  // The parts of an image, read from its start.
  static absl::StatusOr<size_t> InternalLoad(
      const MemoryChunk& chunk, MetaData* meta_data,
      std::unique_ptr<TrieInterface>* key_trie,
      std::unique_ptr<TrieInterface>* value_trie,
      MemoryChunk* key_value_node_chunk, MemoryChunk* key_value_payload_chunk,
      MemoryChunk* fingerprint_chunk,
      std::unique_ptr<KeyValueTableIndex>* index);

  bool RangeFromKeyTrieNodeId(uint32_t node, uint32_t* start,
                              uint32_t* count) const;
  bool GetKeyNodeIdByEntryId(uint64_t entry_id, uint32_t* node) const;
  bool GetValueNodeIdByEntryId(uint64_t entry_id, uint32_t* node) const;
  bool GetIndexInKVTableByEntryId(uint64_t entry_id, uint32_t* row) const;

  bool loaded() const { return loaded_; }
  const MetaData& meta_data() const { return meta_data_; }

 private:

  // Sets up the key-value table over the held chunks; false when the
  // payload table or the basic node table holds fewer than `size` rows, or
  // the compact node vector cannot be read.
  bool SetUpTables();

  // KeyValueRowsInterface. Every node of the value trie is a value.
  bool IsValueNode(uint32_t /*node*/) const override { return true; }
  static_dictionary_internal::RowRange RangeOfKeyNode(
      uint32_t key_node) const override;
  bool KeysWithoutRowsStandForThemselves() const override { return false; }
  const static_dictionary_internal::KeyValueTable& key_value_table()
      const override {
    return key_value_table_;
  }
  bool ValueOfValueNode(uint32_t node, std::string* value) const override;
  bool ValuePayloadOfValueNode(uint32_t node,
                               MemoryChunk* payload) const override;
  bool FingerprintOfValueNode(uint32_t node,
                              uint16_t* fingerprint) const override;

  bool HasKeyTrie() const { return loaded_ && !meta_data_.build_value_only; }

  bool loaded_ = false;
  MetaData meta_data_;
  std::unique_ptr<TrieInterface> key_trie_;
  std::unique_ptr<TrieInterface> value_trie_;
  MemoryChunk key_value_node_chunk_;
  MemoryChunk key_value_payload_chunk_;
  static_dictionary_internal::KeyValueTable key_value_table_;
  MemoryChunk fingerprint_chunk_;
  std::unique_ptr<KeyValueTableIndex> index_;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_STATIC_DICTIONARY_H_
