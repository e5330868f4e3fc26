// The compact editable many-to-many dictionary under the single-trie user
// dictionary: keys and values are keys of one trie, whose values start with
// a range word into one range table (and carry the string's fingerprint
// when the trie was built with 6-byte values). One phrase per entry, in one
// phrase table: the key's node id, the value's node id, the key-value
// payload. It is listed in the key's range and, for a value other than the
// key, in the value's range, so a range mixes both roles; readers tell them
// apart by the phrase's words. There are no value payloads.
//
// With a payload encoder set before an editor is made, every range an edit
// touches is kept in descending order of the count the encoder reads from
// each payload, and breadth-first iterators with a payload scorer merge the
// matched keys' ranges best-first.
//
// Image, each part padded to 8: the metadata message as a string (the
// legacy six-word form under version headers below 3), the trie with its
// class name, the range table, the phrase table with its class name.
//
// Registered as the data model "SingleTrieMutableDictionary". Used from one
// thread at a time; iterators and editors must not outlive it.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_SINGLE_TRIE_MUTABLE_DICTIONARY_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_SINGLE_TRIE_MUTABLE_DICTIONARY_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "absl/status/status.h"
#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/storage/mutable_dictionary_base.h"
#include "i18n/input/engine/hmm/internal/storage/mutable_dictionary_utils.h"
#include "i18n/input/engine/hmm/internal/storage/payload_encoder_interface.h"
#include "i18n/input/engine/hmm/internal/storage/trie_interface.h"
#include "i18n/input/engine/hmm/proto/dictionary_metadata.pb.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/phrase_table.h"
#include "i18n/input/engine/lib/internal/range_table.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class SingleTrieMutableDictionary : public MutableDictionaryBase {
 public:
  static constexpr char kClassName[] = "SingleTrieMutableDictionary";

  using LegacyMetaData = mutable_dictionary_internal::LegacyMetaData;

  // Empty and not loaded.
  SingleTrieMutableDictionary();
  // Loaded from the parts, which it takes over.
  SingleTrieMutableDictionary(
      const proto::MutableDictionaryMetaData& meta_data, TrieInterface* trie,
      RangeTable* range_table, PhraseTableInterface* phrase_table);
  ~SingleTrieMutableDictionary() override;

  SingleTrieMutableDictionary(const SingleTrieMutableDictionary&) = delete;
  SingleTrieMutableDictionary& operator=(const SingleTrieMutableDictionary&) =
      delete;

  Iterator* GetKeyIterator(LookupType lookup_type) const override;
  Iterator* GetValueIterator(LookupType lookup_type) const override;
  // With a payload scorer in the options, the best-first merge over the
  // matched keys' ranges.
  BFSIterator* GetBFSKeyIterator(
      const BFSIteratorOptions& options) const override;
  bool GetKey(uint64_t entry_id, std::string* key) const override;
  bool GetValue(uint64_t entry_id, std::string* value) const override;
  bool GetKeyValuePayload(uint64_t entry_id,
                          MemoryChunk* payload) const override;
  // There are no value payloads: false.
  bool GetValuePayload(uint64_t entry_id, MemoryChunk* payload) const override;
  bool GetValueFingerprint(uint64_t entry_id,
                           uint16_t* fingerprint) const override;
  Editor* Edit() const override;

  int GetCorrespondingSize(uint64_t entry_id) const override;
  bool GetKeyValuePayloadByString(absl::string_view key,
                                  absl::string_view value,
                                  MemoryChunk* payload) const override;
  // Not owned; editors made afterwards keep ranges sorted by count.
  void SetPayloadEncoder(const PayloadEncoderInterface* encoder) override {
    payload_encoder_ = encoder;
  }

  // A key-value payload of the metadata's size, no value payload, and
  // strings the trie can hold.
  bool IsValidEntry(const absl::string_view* key,
                    const absl::string_view* value,
                    const MemoryChunk* key_value_payload,
                    const MemoryChunk* value_payload) const;

  // The parts, for the iterators.
  const TrieInterface* trie() const { return trie_.get(); }
  const RangeTable* range_table() const { return range_table_.get(); }
  const PhraseTableInterface* phrase_table() const {
    return phrase_table_.get();
  }
  // The fingerprint of a node's string, with value fingerprints on.
  bool GetFingerprintOfNode(uint32_t node, uint16_t* fingerprint) const;

 private:
  class EditorImpl;
  class StorageWrapper;
  class NodeIdUpdator;

  const char* ClassName() const override { return kClassName; }
  absl::Status LoadParts(const MemoryChunk& chunk,
                         const proto::MutableDictionaryMetaData& meta_data,
                         uint64_t* position) override;
  bool PersistParts(StoragePersisterInterface* persister) const override;
  uint64_t PartsSize() const override;

  bool GetPhraseByEntryId(uint64_t entry_id, const char** phrase,
                          uint64_t* length) const;
  // The node on the other side: the phrase's second word for a key-side
  // id, its first for a value-side id.
  bool GetCorrespondingNodeIdByEntryId(uint64_t entry_id,
                                       uint32_t* node) const;

  std::unique_ptr<TrieInterface> trie_;
  std::unique_ptr<RangeTable> range_table_;
  std::unique_ptr<PhraseTableInterface> phrase_table_;
  const PayloadEncoderInterface* payload_encoder_ = nullptr;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_SINGLE_TRIE_MUTABLE_DICTIONARY_H_
