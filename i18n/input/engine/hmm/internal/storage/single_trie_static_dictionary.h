// A read-only dictionary that keeps keys and values in one trie, the data
// trie: every key and every value is a key of it, so a value is named by its
// node id. Each key node owns a contiguous range of rows of the key-value
// table (a value node id and a one-byte key-value payload each), found from
// the key node's 4-byte trie value (start << 9 | count) in the basic form or
// from a select bit vector in the compact form. Value payloads and
// fingerprints are sparse vectors over value node ids; a node flag vector
// marks the nodes that are values.
//
// The compact form stores no row for a value whose only entry is itself
// with a zero payload: such a key stands for itself, and its key-value
// payload is the zero byte the table keeps after its stored rows.
//
// Image (little-endian, each item padded with zeros to 8): the metadata
// (trie class name as a string, size, token category, five flag bytes);
// unless values only: the key-value node table and the payload table as
// 8-byte-length-headed chunks, then the compact index's bit vector; the data
// trie; the node flag vector, the fingerprint vector (when kept) and the
// value payload vector, each as a length-headed chunk.
//
// Registered as the data model "SingleTrieStaticDictionary". Read-only once
// loaded: queries may run on several threads, each with its own iterators.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_SINGLE_TRIE_STATIC_DICTIONARY_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_SINGLE_TRIE_STATIC_DICTIONARY_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "absl/status/statusor.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_interface.h"
#include "i18n/input/engine/hmm/internal/storage/flat_vector.h"
#include "i18n/input/engine/hmm/internal/storage/static_dictionary_rows.h"
#include "i18n/input/engine/hmm/internal/storage/trie_interface.h"
#include "i18n/input/engine/lib/internal/bit_vector.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"
#include "i18n/input/engine/lib/public/sparse_vector.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class SingleTrieStaticDictionary
    : public DictionaryInterface,
      private static_dictionary_internal::KeyValueRowsInterface {
 public:
  static constexpr char kClassName[] = "SingleTrieStaticDictionary";

  // The flags come last in the image.
  struct MetaData : static_dictionary_internal::MetaDataFlags {
    std::string trie_type;  // the data trie's class name
    // Rows of the key-value table; in the compact form one more than the
    // stored rows.
    int32_t size = 0;
    int32_t token_category = 0;

    // The bytes used, padding included; 0 when short or the size is
    // negative.
    uint64_t Load(const MemoryChunk& chunk);
    bool Persist(StoragePersisterInterface* persister) const;
    uint64_t GetSerializedSizeInBytes() const;
  };

  // The compact form's rows: for each key node id in order a 1 bit and a 0
  // bit per row, then a closing 1 bit, with select support.
  class KeyValueTableIndex {
   public:
    KeyValueTableIndex();
    // Takes a built bit vector.
    explicit KeyValueTableIndex(std::unique_ptr<BitVector> bits);
    ~KeyValueTableIndex();

    uint64_t Load(const MemoryChunk& chunk);
    bool Persist(StoragePersisterInterface* persister) const;
    uint64_t GetSerializedSizeInBytes() const;
    // False for a node the vector does not cover.
    bool RangeFromTrieNodeId(uint32_t node, uint32_t* start,
                             uint32_t* count) const;

   private:
    std::unique_ptr<BitVector> bits_;
    bool loaded_ = false;
  };

  // Empty and not loaded.
  SingleTrieStaticDictionary();
  // The builder's parts, loaded at once (Initialize); takes the trie and the
  // index (null outside the compact form).
  SingleTrieStaticDictionary(const MetaData& meta_data, TrieInterface* trie,
                             const MemoryChunk& node_flag_chunk,
                             const MemoryChunk& key_value_node_chunk,
                             const MemoryChunk& key_value_payload_chunk,
                             const MemoryChunk& value_fingerprint_chunk,
                             const MemoryChunk& value_payload_chunk,
                             KeyValueTableIndex* index);
  ~SingleTrieStaticDictionary() override;

  SingleTrieStaticDictionary(const SingleTrieStaticDictionary&) = delete;
  SingleTrieStaticDictionary& operator=(const SingleTrieStaticDictionary&) =
      delete;

  // INTERNAL "[SingleTrieStaticDictionary] ..." naming the part that does
  // not load; a failed load keeps what was loaded before. The option is
  // ignored.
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
  // A byte-wise view of the data trie; made also before a load.
  keyboard::decoder::LexiconInterface* GetTraversableLexiconInterface(
      const std::string* config) const override;

  // The parts of an image, read from its start.
  static absl::StatusOr<size_t> InternalLoad(
      const MemoryChunk& chunk, MetaData* meta_data,
      std::unique_ptr<TrieInterface>* trie, MemoryChunk* node_flag_chunk,
      MemoryChunk* key_value_node_chunk, MemoryChunk* key_value_payload_chunk,
      MemoryChunk* value_fingerprint_chunk, MemoryChunk* value_payload_chunk,
      std::unique_ptr<KeyValueTableIndex>* index);
  // Reads the vectors from the held chunks; false (logged) when one does
  // not load.
  bool Initialize();

  // False for a node without a readable range.
  bool RangeFromKeyTrieNodeId(uint32_t node, uint32_t* start,
                              uint32_t* count) const;
  bool GetKeyNodeIdByEntryId(uint64_t entry_id, uint32_t* node) const;
  bool GetValueNodeIdByEntryId(uint64_t entry_id, uint32_t* node) const;
  // Logs invalid rows.
  bool GetIndexInKVTableByEntryId(uint64_t entry_id, uint32_t* row) const;
  // A view of the payload in the image, no copy.
  bool GetValuePayloadByValueNodeId(uint32_t node, MemoryChunk* payload) const;
  bool GetValueFingerprintByValueNodeId(uint32_t node,
                                        uint16_t* fingerprint) const;

  bool loaded() const { return loaded_; }
  const MetaData& meta_data() const { return meta_data_; }

 private:
  class TraversableLexiconImpl;

  // KeyValueRowsInterface.
  static_dictionary_internal::RowRange RangeOfKeyNode(
      uint32_t key_node) const override;
  bool KeysWithoutRowsStandForThemselves() const override { return true; }
  const static_dictionary_internal::KeyValueTable& key_value_table()
      const override {
    return key_value_table_;
  }
  bool ValueOfValueNode(uint32_t node, std::string* value) const override;
  bool ValuePayloadOfValueNode(uint32_t node,
                               MemoryChunk* payload) const override;
  bool FingerprintOfValueNode(uint32_t node,
                              uint16_t* fingerprint) const override;

  // Whether the node flag vector marks the node as a value.
  bool IsValueNode(uint32_t node) const override;
  bool HasKeyValueTable() const {
    return loaded_ && !meta_data_.build_value_only;
  }

  bool loaded_ = false;
  MetaData meta_data_;
  std::unique_ptr<TrieInterface> trie_;
  MemoryChunk node_flag_chunk_;
  std::unique_ptr<FlatVector<32>> node_flags_;
  MemoryChunk key_value_node_chunk_;
  MemoryChunk key_value_payload_chunk_;
  static_dictionary_internal::KeyValueTable key_value_table_;
  MemoryChunk value_fingerprint_chunk_;
  std::unique_ptr<SparseVector<unsigned short>> value_fingerprints_;
  MemoryChunk value_payload_chunk_;
  std::unique_ptr<SparseVector<MemoryChunk>> value_payloads_;
  std::unique_ptr<KeyValueTableIndex> index_;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_SINGLE_TRIE_STATIC_DICTIONARY_H_
