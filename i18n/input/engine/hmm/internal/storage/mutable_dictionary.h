// The editable many-to-many dictionary under the double-trie user
// dictionary. The relation is stored from both sides so that both
// directions are cheap and every entry can be edited in place: a key trie
// and a value trie whose values start with a range word (start << 9 |
// length) into the side's range table, whose ranges list phrase ids of the
// side's phrase table. A key-value phrase is the value's node id and the
// entry's key-value payload; a value-key phrase the key's node id. Value
// trie values carry the value payload after the range word (and the
// fingerprint, when kept).
//
// Entry ids: bits 0-31 the node id (of the key when bit 47 is set, of the
// value otherwise), bits 32-40 the position inside the node's range.
//
// Image, each part padded to 8: the metadata message as a string (the
// legacy form, six uint32 words, under version headers below 3), the key
// and value tries with their class names, the key-value and value-key
// range tables, the two phrase tables with their class names.
//
// Registered as the data model "MutableDictionary". Used from one thread at
// a time; iterators, editors and lexicon views must not outlive it.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_MUTABLE_DICTIONARY_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_MUTABLE_DICTIONARY_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "absl/status/status.h"
#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/storage/mutable_dictionary_base.h"
#include "i18n/input/engine/hmm/internal/storage/mutable_dictionary_utils.h"
#include "i18n/input/engine/hmm/internal/storage/trie_interface.h"
#include "i18n/input/engine/hmm/proto/dictionary_metadata.pb.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/phrase_table.h"
#include "i18n/input/engine/lib/internal/range_table.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class MutableDictionary : public MutableDictionaryBase {
 public:
  static constexpr char kClassName[] = "MutableDictionary";

  using LegacyMetaData = mutable_dictionary_internal::LegacyMetaData;

  // Empty and not loaded.
  MutableDictionary();
  // Loaded from the parts, which it takes over.
  MutableDictionary(const proto::MutableDictionaryMetaData& meta_data,
                    TrieInterface* key_trie, TrieInterface* value_trie,
                    RangeTable* key_value_range_table,
                    RangeTable* value_key_range_table,
                    PhraseTableInterface* key_value_phrase_table,
                    PhraseTableInterface* value_key_phrase_table);
  ~MutableDictionary() override;

  MutableDictionary(const MutableDictionary&) = delete;
  MutableDictionary& operator=(const MutableDictionary&) = delete;

  Iterator* GetKeyIterator(LookupType lookup_type) const override;
  Iterator* GetValueIterator(LookupType lookup_type) const override;
  BFSIterator* GetBFSKeyIterator(
      const BFSIteratorOptions& options) const override;
  bool GetKey(uint64_t entry_id, std::string* key) const override;
  bool GetValue(uint64_t entry_id, std::string* value) const override;
  bool GetKeyValuePayload(uint64_t entry_id,
                          MemoryChunk* payload) const override;
  bool GetValuePayload(uint64_t entry_id, MemoryChunk* payload) const override;
  bool GetValueFingerprint(uint64_t entry_id,
                           uint16_t* fingerprint) const override;
  Editor* Edit() const override;
  // Made also before a load; the caller owns it.
  keyboard::decoder::LexiconInterface* GetTraversableLexiconInterface(
      const std::string* config) const override;

  int GetCorrespondingSize(uint64_t entry_id) const override;
  bool GetKeyValuePayloadByString(absl::string_view key,
                                  absl::string_view value,
                                  MemoryChunk* payload) const override;

  static void ConvertLegacyMetaData(
      const LegacyMetaData& legacy,
      proto::MutableDictionaryMetaData* meta_data);
  // Payloads of the sizes the metadata fixes (when given) and keys and
  // values their tries can hold.
  bool IsValidEntry(const absl::string_view* key,
                    const absl::string_view* value,
                    const MemoryChunk* key_value_payload,
                    const MemoryChunk* value_payload) const;

  // The parts, for the iterators and the lexicon view.
  const TrieInterface* key_trie() const { return key_trie_.get(); }
  const TrieInterface* value_trie() const { return value_trie_.get(); }
  const RangeTable* key_value_range_table() const {
    return key_value_range_table_.get();
  }
  const RangeTable* value_key_range_table() const {
    return value_key_range_table_.get();
  }
  const PhraseTableInterface* key_value_phrase_table() const {
    return key_value_phrase_table_.get();
  }
  const PhraseTableInterface* value_key_phrase_table() const {
    return value_key_phrase_table_.get();
  }
  // Where the value payload starts in a value trie value.
  uint64_t ValuePayloadOffset() const;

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

  // The phrase an entry id names, from its side's trie and tables.
  bool GetPhraseByEntryId(uint64_t entry_id, const char** phrase,
                          uint64_t* length) const;
  // The node on the other side of the entry.
  bool GetCorrespondingNodeIdByEntryId(uint64_t entry_id,
                                       uint32_t* node) const;
  bool GetValueNodeIdByEntryId(uint64_t entry_id, uint32_t* node) const;

  std::unique_ptr<TrieInterface> key_trie_;
  std::unique_ptr<TrieInterface> value_trie_;
  std::unique_ptr<RangeTable> key_value_range_table_;
  std::unique_ptr<RangeTable> value_key_range_table_;
  std::unique_ptr<PhraseTableInterface> key_value_phrase_table_;
  std::unique_ptr<PhraseTableInterface> value_key_phrase_table_;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_MUTABLE_DICTIONARY_H_
