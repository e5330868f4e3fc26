// What both mutable dictionaries share: the loaded flag and the metadata,
// loads and persists under a version header around their own parts, the
// size and payload-size queries, and the editors' access to one trie side.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_MUTABLE_DICTIONARY_BASE_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_MUTABLE_DICTIONARY_BASE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "base/callback.h"
#include "i18n/input/engine/hmm/internal/storage/mutable_dictionary_interface.h"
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

class MutableDictionaryBase : public MutableDictionaryInterface {
 public:
  // Under the current header; the config is ignored.
  absl::StatusOr<size_t> LoadFromMemoryChunk(
      const MemoryChunk& chunk, const std::string& config) override;
  // The message form.
  bool Persist(StoragePersisterInterface* persister) const override;
  bool Persist(StoragePersisterInterface* persister,
               const DataVersionHeader& header) const override;
  size_t GetSerializedSizeInBytes() const override;
  size_t GetSerializedSizeInBytes(
      const DataVersionHeader& header) const override;
  size_t Size() const override;
  int32_t GetSupportedTokenCategory() const override;
  size_t Load(const MemoryChunk& chunk,
              const DataVersionHeader& header) override;
  int GetBytesPerKeyValuePayload() const override;

  // The metadata in the header's form, then the parts; a failed load keeps
  // what was loaded before.
  absl::StatusOr<size_t> LoadFromMemoryChunkWithVersion(
      const MemoryChunk& chunk, const DataVersionHeader& header);

  bool loaded() const { return loaded_; }
  const proto::MutableDictionaryMetaData& meta_data() const {
    return meta_data_;
  }

 protected:
  MutableDictionaryBase();
  // Loaded with the metadata.
  explicit MutableDictionaryBase(
      const proto::MutableDictionaryMetaData& meta_data);
  ~MutableDictionaryBase() override;

  virtual const char* ClassName() const = 0;
  // Reads the parts after the metadata from the position and takes them
  // only when all load and hold payloads of the metadata's sizes; the error
  // names the part.
  virtual absl::Status LoadParts(const MemoryChunk& chunk,
                         const proto::MutableDictionaryMetaData& meta_data,
                         uint64_t* position) = 0;
  virtual bool PersistParts(StoragePersisterInterface* persister) const = 0;
  virtual uint64_t PartsSize() const = 0;

  // A key-value payload of the metadata's size (when given).
  bool HasKeyValuePayloadSize(const MemoryChunk* payload) const;
  // The trie's key iterator for the lookup type, null when not loaded.
  TrieInterface::Iterator* TrieIteratorOf(const TrieInterface* trie,
                                          LookupType lookup_type) const;
  // The trie's breadth-first iterator for the options, null when not
  // loaded.
  TrieInterface::BFSIterator* TrieBFSIteratorOf(
      const TrieInterface* trie, const BFSIteratorOptions& options) const;
  // The phrase at a position of a node's range.
  bool GetPhraseOfNode(const TrieInterface& trie,
                       const RangeTable& range_table,
                       const PhraseTableInterface& phrase_table,
                       uint64_t entry_id, const char** phrase,
                       uint64_t* length) const;
  // Adds `delta` to the entry count, marking it present.
  void CountEntries(int32_t delta);

  bool loaded_ = false;
  proto::MutableDictionaryMetaData meta_data_;
};

namespace mutable_dictionary_internal {

// One trie of an editor: its range and phrase tables, its trie editor and
// exact-match iterator, and the callback that repairs the phrases naming
// nodes the trie moves while it inserts.
class EditableSide {
 public:
  EditableSide(RangeTable* range_table, PhraseTableInterface* phrase_table,
               TrieInterface::Editor* trie_editor,
               TrieInterface::Iterator* trie_iterator,
               uint64_t trie_value_size);
  ~EditableSide();

  // Finds the string (node id and trie value), or inserts it with a zero
  // value (and its fingerprint, when asked and there is room) when the type
  // allows; `inserted` tells whether the call added it.
  bool FindOrInsertToTrie(absl::string_view key, InsertionType type,
                          bool with_fingerprint, uint32_t* node_id,
                          MemoryChunk* trie_value, bool* inserted);
  // Appends the phrase; its id is the phrase's offset.
  bool AppendPhrase(const MemoryChunk& phrase, int* phrase_id);
  // At the end of the range, or as a new one-slot range.
  bool InsertPhraseId(int phrase_id, RangeTable::Range* range);
  // Writes bytes into a stored phrase; false when they do not fit.
  bool WriteIntoPhrase(uint64_t phrase_id, uint64_t offset, const void* bytes,
                       uint64_t length);
  // The range word into the trie value, or the string removed when its
  // range is empty.
  bool UpdateTrieValueOrRemove(absl::string_view string,
                               const RangeTable::Range& range,
                               MemoryChunk* trie_value);
  // Removes a string the current edit inserted whose range is still empty.
  void UndoInsertion(const TrieInterface& trie, absl::string_view string,
                     bool inserted);
  void SetNodeIdNotifyCallback(Callback2<uint32_t, uint32_t>* callback);

  RangeTable* range_table() const { return range_table_; }
  PhraseTableInterface* phrase_table() const { return phrase_table_; }
  TrieInterface::Editor* trie_editor() const { return trie_editor_; }

 private:
  RangeTable* const range_table_;
  PhraseTableInterface* const phrase_table_;
  TrieInterface::Editor* const trie_editor_;
  TrieInterface::Iterator* const trie_iterator_;
  const uint64_t trie_value_size_;
  std::unique_ptr<Callback2<uint32_t, uint32_t>> callback_;
};

}  // namespace mutable_dictionary_internal
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_MUTABLE_DICTIONARY_BASE_H_
