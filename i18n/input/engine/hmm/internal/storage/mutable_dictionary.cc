#include "i18n/input/engine/hmm/internal/storage/mutable_dictionary.h"

#include <cstring>
#include <utility>

#include "base/callback.h"
#include "i18n/input/engine/hmm/internal/storage/mutable_dictionary_iterators.h"
#include "i18n/input/engine/hmm/public/data_model_interface.h"

namespace i18n_input {
namespace engine {
namespace hmm {

using mutable_dictionary_internal::DestroyingPtr;
using mutable_dictionary_internal::GetPhraseByRangeTablePosition;
using mutable_dictionary_internal::GetRangeOfNode;
using mutable_dictionary_internal::InsertionType;
using mutable_dictionary_internal::kFindOnly;
using mutable_dictionary_internal::kInsertWhenMissing;
using mutable_dictionary_internal::kFingerprintBytes;
using mutable_dictionary_internal::kMaxRangeLength;
using mutable_dictionary_internal::kRangeWordBytes;
using mutable_dictionary_internal::ReadRange;
using mutable_dictionary_internal::ReadUint32At;
using mutable_dictionary_internal::WriteToTrieValue;

namespace {

const auto kMutableDictionaryRegistration = RegisterDataModel<
    MutableDictionary>(MutableDictionary::kClassName,
                       {MutableDictionary::kClassName}, __FILE__);

// A value-key phrase is the key's node id; a key-value phrase is the
// value's node id and the key-value payload.
constexpr uint64_t kPhraseNodeIdBytes = 4;
constexpr uint64_t kValueKeyPhraseBytes = kPhraseNodeIdBytes;

// A value trie value: the range word, the fingerprint when on, the value
// payload.
uint64_t ValueTrieValueHeaderBytes(
    const proto::MutableDictionaryMetaData& meta_data) {
  return kRangeWordBytes +
         (meta_data.value_fingerprint_enabled() ? kFingerprintBytes : 0);
}

uint64_t KeyValuePhraseLength(
    const proto::MutableDictionaryMetaData& meta_data) {
  return mutable_dictionary_internal::PhraseLengthWithPayload(
      kPhraseNodeIdBytes, meta_data.bytes_per_key_value_payload());
}

}  // namespace

// One side of the editor; its phrases start with the other side's node id.
class MutableDictionary::StorageWrapper
    : public mutable_dictionary_internal::EditableSide {
 public:
  StorageWrapper(RangeTable* range_table, PhraseTableInterface* phrase_table,
                 TrieInterface::Editor* trie_editor,
                 TrieInterface::Iterator* trie_iterator, bool has_fingerprint,
                 uint64_t trie_value_size)
      : EditableSide(range_table, phrase_table, trie_editor, trie_iterator,
                     trie_value_size),
        has_fingerprint_(has_fingerprint) {}

  bool FindOrInsertToTrie(absl::string_view key, InsertionType type,
                          uint32_t* node_id, MemoryChunk* trie_value,
                          bool* inserted) {
    return EditableSide::FindOrInsertToTrie(key, type, has_fingerprint_,
                                            node_id, trie_value, inserted);
  }

  bool AddPhrase(const MemoryChunk& phrase, RangeTable::Range* range) {
    int phrase_id = 0;
    return AppendPhrase(phrase, &phrase_id) &&
           InsertPhraseId(phrase_id, range);
  }

  bool UpdatePhrase(const uint32_t* node_id, const MemoryChunk* payload,
                    uint64_t phrase_id) {
    return (node_id == nullptr ||
            WriteIntoPhrase(phrase_id, 0, node_id, 4)) &&
           (payload == nullptr ||
            WriteIntoPhrase(phrase_id, 4, payload->GetConstBasePointer(),
                            payload->GetSize()));
  }

  bool RemovePhrase(uint32_t node_id, RangeTable::Range* range) {
    int32_t position = 0;
    return mutable_dictionary_internal::LookupNodeIdInPhraseTable(
               *range_table(), *phrase_table(), *range, node_id, &position,
               nullptr) &&
           range_table()->Remove(static_cast<uint64_t>(position), range);
  }

  // With neither a new node id nor a payload, an existence check.
  bool LookupAndUpdatePhrase(const RangeTable::Range& range, uint32_t node_id,
                             const uint32_t* new_node_id,
                             const MemoryChunk* payload) {
    int32_t position = 0;
    uint64_t phrase_id = 0;
    return mutable_dictionary_internal::LookupNodeIdInPhraseTable(
               *range_table(), *phrase_table(), range, node_id, &position,
               &phrase_id) &&
           UpdatePhrase(new_node_id, payload, phrase_id);
  }

  bool has_fingerprint() const { return has_fingerprint_; }

 private:
  const bool has_fingerprint_;
};

// Repairs the other side's phrases when a node of this side's trie moves.
class MutableDictionary::NodeIdUpdator {
 public:
  NodeIdUpdator(const TrieInterface* trie, const TrieInterface* other_trie,
                const RangeTable* range_table,
                const PhraseTableInterface* phrase_table,
                StorageWrapper* other_wrapper)
      : trie_(trie),
        other_trie_(other_trie),
        range_table_(range_table),
        phrase_table_(phrase_table),
        other_wrapper_(other_wrapper) {}

  void Update(uint32_t old_node_id, uint32_t new_node_id) {
    RangeTable::Range range;
    if (!GetRangeOfNode(*trie_, new_node_id, &range)) return;
    for (int32_t i = 0; i < range.length; ++i) {
      const char* phrase = nullptr;
      uint64_t length = 0;
      uint32_t other_node = 0;
      RangeTable::Range other_range;
      if (!GetPhraseByRangeTablePosition(*range_table_, *phrase_table_,
                                         int64_t{range.start} + i, nullptr,
                                         &phrase, &length) ||
          !ReadUint32At(phrase, length, 0, &other_node) ||
          !GetRangeOfNode(*other_trie_, other_node, &other_range) ||
          !other_wrapper_->LookupAndUpdatePhrase(other_range, old_node_id,
                                                 &new_node_id, nullptr)) {
        return;
      }
    }
  }

 private:
  const TrieInterface* const trie_;
  const TrieInterface* const other_trie_;
  const RangeTable* const range_table_;
  const PhraseTableInterface* const phrase_table_;
  StorageWrapper* const other_wrapper_;
};

class MutableDictionary::EditorImpl : public DictionaryInterface::Editor {
 public:
  // Takes the trie editors and iterators.
  EditorImpl(MutableDictionary* dictionary,
             TrieInterface::Editor* key_trie_editor,
             TrieInterface::Editor* value_trie_editor,
             TrieInterface::Iterator* key_trie_iterator,
             TrieInterface::Iterator* value_trie_iterator)
      : dictionary_(dictionary),
        key_trie_editor_(key_trie_editor),
        value_trie_editor_(value_trie_editor),
        key_trie_iterator_(key_trie_iterator),
        value_trie_iterator_(value_trie_iterator),
        key_wrapper_(dictionary->key_value_range_table_.get(),
                     dictionary->key_value_phrase_table_.get(),
                     key_trie_editor, key_trie_iterator,
                     dictionary->meta_data_.key_fingerprint_enabled(),
                     KeyTrieValueSize(dictionary->meta_data_)),
        value_wrapper_(dictionary->value_key_range_table_.get(),
                       dictionary->value_key_phrase_table_.get(),
                       value_trie_editor, value_trie_iterator,
                       dictionary->meta_data_.value_fingerprint_enabled(),
                       ValueTrieValueSize(dictionary->meta_data_)),
        key_updator_(dictionary->key_trie_.get(),
                     dictionary->value_trie_.get(),
                     dictionary->key_value_range_table_.get(),
                     dictionary->key_value_phrase_table_.get(),
                     &value_wrapper_),
        value_updator_(dictionary->value_trie_.get(),
                       dictionary->key_trie_.get(),
                       dictionary->value_key_range_table_.get(),
                       dictionary->value_key_phrase_table_.get(),
                       &key_wrapper_) {
    key_wrapper_.SetNodeIdNotifyCallback(
        NewPermanentCallback(&key_updator_, &NodeIdUpdator::Update));
    value_wrapper_.SetNodeIdNotifyCallback(
        NewPermanentCallback(&value_updator_, &NodeIdUpdator::Update));
    key_value_phrase_.Resize(KeyValuePhraseLength(dictionary->meta_data_));
    value_key_phrase_.Resize(kValueKeyPhraseBytes);
    key_buffer_.Resize(KeyTrieValueSize(dictionary->meta_data_));
    value_buffer_.Resize(ValueTrieValueSize(dictionary->meta_data_));
  }

  bool Add(absl::string_view key, absl::string_view value,
           const MemoryChunk& key_value_payload,
           const MemoryChunk& value_payload) override {
    return dictionary_->IsValidEntry(&key, &value, &key_value_payload,
                                     &value_payload) &&
           AddOrUpdate(key, value, key_value_payload, value_payload,
                       kInsertWhenMissing);
  }

  bool Update(absl::string_view key, absl::string_view value,
              const MemoryChunk& key_value_payload,
              const MemoryChunk& value_payload) override {
    return dictionary_->IsValidEntry(&key, &value, &key_value_payload,
                                     &value_payload) &&
           AddOrUpdate(key, value, key_value_payload, value_payload,
                       kFindOnly);
  }

  bool UpdateKeyValuePayload(absl::string_view key, absl::string_view value,
                             const MemoryChunk& key_value_payload) override {
    return dictionary_->IsValidEntry(&key, &value, &key_value_payload,
                                     nullptr) &&
           AddOrUpdate(key, value, key_value_payload, MemoryChunk(),
                       kFindOnly);
  }

  bool UpdateValuePayload(absl::string_view value,
                          const MemoryChunk& value_payload) override {
    uint32_t value_node = 0;
    bool inserted = false;
    return value_wrapper_.FindOrInsertToTrie(value, kFindOnly, &value_node,
                                             &value_buffer_, &inserted) &&
           WriteToTrieValue(nullptr, value_wrapper_.has_fingerprint(),
                            nullptr, &value_payload, &value_buffer_) &&
           value_trie_editor_->Update(value, value_buffer_);
  }

  // Removing a key with all its values is not offered.
  bool Remove(absl::string_view /*key*/) override { return false; }

  bool Remove(absl::string_view key, absl::string_view value) override {
    uint32_t key_node = 0;
    uint32_t value_node = 0;
    bool inserted = false;
    RangeTable::Range key_range;
    RangeTable::Range value_range;
    if (!key_wrapper_.FindOrInsertToTrie(key, kFindOnly, &key_node,
                                         &key_buffer_, &inserted) ||
        !value_wrapper_.FindOrInsertToTrie(value, kFindOnly, &value_node,
                                           &value_buffer_, &inserted) ||
        !ReadRange(key_buffer_, &key_range) ||
        !key_wrapper_.RemovePhrase(value_node, &key_range) ||
        !ReadRange(value_buffer_, &value_range) ||
        !value_wrapper_.RemovePhrase(key_node, &value_range) ||
        !key_wrapper_.UpdateTrieValueOrRemove(key, key_range, &key_buffer_)) {
      return false;
    }
    const bool value_done = value_wrapper_.UpdateTrieValueOrRemove(
        value, value_range, &value_buffer_);
    // The key side has changed for good: the entry is gone from it.
    dictionary_->CountEntries(-1);
    return value_done;
  }

  void Destroy() override { delete this; }

 private:
  ~EditorImpl() override = default;

  static uint64_t KeyTrieValueSize(
      const proto::MutableDictionaryMetaData& meta_data) {
    return kRangeWordBytes +
           (meta_data.key_fingerprint_enabled() ? kFingerprintBytes : 0);
  }
  static uint64_t ValueTrieValueSize(
      const proto::MutableDictionaryMetaData& meta_data) {
    return mutable_dictionary_internal::PhraseLengthWithPayload(
        ValueTrieValueHeaderBytes(meta_data),
        meta_data.bytes_per_value_payload());
  }

  bool AddOrUpdate(absl::string_view key, absl::string_view value,
                   const MemoryChunk& key_value_payload,
                   const MemoryChunk& value_payload, InsertionType type) {
    uint32_t key_node = 0;
    uint32_t value_node = 0;
    bool key_inserted = false;
    bool value_inserted = false;
    if (!key_wrapper_.FindOrInsertToTrie(key, type, &key_node, &key_buffer_,
                                         &key_inserted)) {
      return false;
    }
    const bool done =
        value_wrapper_.FindOrInsertToTrie(value, type, &value_node,
                                          &value_buffer_, &value_inserted) &&
        AddOrUpdateFound(key, value, key_node, value_node, key_value_payload,
                         value_payload, type);
    if (!done) {
      key_wrapper_.UndoInsertion(*dictionary_->key_trie_, key, key_inserted);
      value_wrapper_.UndoInsertion(*dictionary_->value_trie_, value,
                                   value_inserted);
    }
    return done;
  }

  bool AddOrUpdateFound(absl::string_view key, absl::string_view value,
                        uint32_t key_node, uint32_t value_node,
                        const MemoryChunk& key_value_payload,
                        const MemoryChunk& value_payload, InsertionType type) {
    RangeTable::Range key_range;
    RangeTable::Range value_range;
    if (!ReadRange(key_buffer_, &key_range) ||
        !ReadRange(value_buffer_, &value_range)) {
      return false;
    }
    const bool has_value_fingerprint = value_wrapper_.has_fingerprint();
    if (key_wrapper_.LookupAndUpdatePhrase(key_range, value_node, nullptr,
                                           &key_value_payload) &&
        value_wrapper_.LookupAndUpdatePhrase(value_range, key_node, nullptr,
                                             nullptr)) {
      return WriteToTrieValue(nullptr, has_value_fingerprint, nullptr,
                              &value_payload, &value_buffer_) &&
             value_trie_editor_->Update(value, value_buffer_);
    }
    if (type != kInsertWhenMissing || key_range.length >= kMaxRangeLength ||
        value_range.length >= kMaxRangeLength) {
      return false;
    }
    char* const key_value_bytes = key_value_phrase_.GetBasePointer();
    char* const value_key_bytes = value_key_phrase_.GetBasePointer();
    if (key_value_bytes == nullptr || value_key_bytes == nullptr) return false;
    key_value_phrase_.SetZeroMemory();
    std::memcpy(key_value_bytes, &value_node, 4);
    if (key_value_payload.GetSize() > 0) {
      if (key_value_payload.GetSize() > key_value_phrase_.GetSize() - 4) {
        return false;
      }
      std::memcpy(key_value_bytes + 4, key_value_payload.GetConstBasePointer(),
                  key_value_payload.GetSize());
    }
    std::memcpy(value_key_bytes, &key_node, 4);
    if (!key_wrapper_.AddPhrase(key_value_phrase_, &key_range) ||
        !WriteToTrieValue(&key_range, false, nullptr, nullptr, &key_buffer_) ||
        !key_trie_editor_->Update(key, key_buffer_) ||
        !value_wrapper_.AddPhrase(value_key_phrase_, &value_range) ||
        !WriteToTrieValue(&value_range, has_value_fingerprint, nullptr,
                          &value_payload, &value_buffer_) ||
        !value_trie_editor_->Update(value, value_buffer_)) {
      return false;
    }
    dictionary_->CountEntries(1);
    return true;
  }

  MutableDictionary* const dictionary_;
  DestroyingPtr<TrieInterface::Editor> key_trie_editor_;
  DestroyingPtr<TrieInterface::Editor> value_trie_editor_;
  DestroyingPtr<TrieInterface::Iterator> key_trie_iterator_;
  DestroyingPtr<TrieInterface::Iterator> value_trie_iterator_;
  StorageWrapper key_wrapper_;
  StorageWrapper value_wrapper_;
  NodeIdUpdator key_updator_;
  NodeIdUpdator value_updator_;
  MemoryChunk key_value_phrase_;
  MemoryChunk value_key_phrase_;
  MemoryChunk key_buffer_;
  MemoryChunk value_buffer_;
};

// The dictionary.

MutableDictionary::MutableDictionary() = default;

MutableDictionary::MutableDictionary(
    const proto::MutableDictionaryMetaData& meta_data, TrieInterface* key_trie,
    TrieInterface* value_trie, RangeTable* key_value_range_table,
    RangeTable* value_key_range_table,
    PhraseTableInterface* key_value_phrase_table,
    PhraseTableInterface* value_key_phrase_table)
    : MutableDictionaryBase(meta_data),
      key_trie_(key_trie),
      value_trie_(value_trie),
      key_value_range_table_(key_value_range_table),
      value_key_range_table_(value_key_range_table),
      key_value_phrase_table_(key_value_phrase_table),
      value_key_phrase_table_(value_key_phrase_table) {
  loaded_ = key_trie_ != nullptr && value_trie_ != nullptr &&
            key_value_range_table_ != nullptr &&
            value_key_range_table_ != nullptr &&
            key_value_phrase_table_ != nullptr &&
            value_key_phrase_table_ != nullptr;
}

MutableDictionary::~MutableDictionary() = default;

absl::Status MutableDictionary::LoadParts(
    const MemoryChunk& chunk, const proto::MutableDictionaryMetaData& meta_data,
    uint64_t* position) {
  using mutable_dictionary_internal::LoadError;
  using mutable_dictionary_internal::LoadNamedPhraseTable;
  using mutable_dictionary_internal::LoadNamedTrie;
  using mutable_dictionary_internal::LoadRangeTable;
  std::unique_ptr<TrieInterface> key_trie = LoadNamedTrie(chunk, position);
  if (key_trie == nullptr) {
    return LoadError(kClassName, "Failed to load the key trie.");
  }
  std::unique_ptr<TrieInterface> value_trie = LoadNamedTrie(chunk, position);
  if (value_trie == nullptr ||
      !mutable_dictionary_internal::StoresTrieValuesOf(
          *value_trie, ValueTrieValueHeaderBytes(meta_data),
          meta_data.bytes_per_value_payload())) {
    return LoadError(kClassName, "Failed to load the value trie.");
  }
  std::unique_ptr<RangeTable> key_value_ranges =
      LoadRangeTable(chunk, position);
  if (key_value_ranges == nullptr) {
    return LoadError(kClassName, "Failed to load the key-value range table.");
  }
  std::unique_ptr<RangeTable> value_key_ranges =
      LoadRangeTable(chunk, position);
  if (value_key_ranges == nullptr) {
    return LoadError(kClassName, "Failed to load the value-key range table.");
  }
  std::unique_ptr<PhraseTableInterface> key_value_phrases =
      LoadNamedPhraseTable(chunk, KeyValuePhraseLength(meta_data), position);
  if (key_value_phrases == nullptr) {
    return LoadError(kClassName, "Failed to load the key-value phrase table.");
  }
  std::unique_ptr<PhraseTableInterface> value_key_phrases =
      LoadNamedPhraseTable(chunk, kValueKeyPhraseBytes, position);
  if (value_key_phrases == nullptr) {
    return LoadError(kClassName, "Failed to load the value-key phrase table.");
  }
  key_trie_ = std::move(key_trie);
  value_trie_ = std::move(value_trie);
  key_value_range_table_ = std::move(key_value_ranges);
  value_key_range_table_ = std::move(value_key_ranges);
  key_value_phrase_table_ = std::move(key_value_phrases);
  value_key_phrase_table_ = std::move(value_key_phrases);
  return absl::OkStatus();
}

bool MutableDictionary::PersistParts(
    StoragePersisterInterface* persister) const {
  using namespace mutable_dictionary_internal;  // NOLINT: the part writers
  return PersistNamedTrie(*key_trie_, persister) &&
         PersistNamedTrie(*value_trie_, persister) &&
         PersistRangeTable(*key_value_range_table_, persister) &&
         PersistRangeTable(*value_key_range_table_, persister) &&
         PersistNamedPhraseTable(*key_value_phrase_table_, persister) &&
         PersistNamedPhraseTable(*value_key_phrase_table_, persister);
}

uint64_t MutableDictionary::PartsSize() const {
  using namespace mutable_dictionary_internal;  // NOLINT: the part sizes
  return NamedTrieSize(*key_trie_) + NamedTrieSize(*value_trie_) +
         RangeTableSize(*key_value_range_table_) +
         RangeTableSize(*value_key_range_table_) +
         NamedPhraseTableSize(*key_value_phrase_table_) +
         NamedPhraseTableSize(*value_key_phrase_table_);
}

uint64_t MutableDictionary::ValuePayloadOffset() const {
  return kRangeWordBytes +
         (meta_data_.value_fingerprint_enabled() ? kFingerprintBytes : 0);
}

DictionaryInterface::Iterator* MutableDictionary::GetKeyIterator(
    LookupType lookup_type) const {
  TrieInterface::Iterator* const trie_iterator =
      TrieIteratorOf(key_trie_.get(), lookup_type);
  return trie_iterator == nullptr
             ? nullptr
             : mutable_dictionary_internal::NewKeyIterator(this,
                                                           trie_iterator);
}

DictionaryInterface::Iterator* MutableDictionary::GetValueIterator(
    LookupType lookup_type) const {
  TrieInterface::Iterator* const trie_iterator =
      TrieIteratorOf(value_trie_.get(), lookup_type);
  return trie_iterator == nullptr
             ? nullptr
             : mutable_dictionary_internal::NewValueIterator(this,
                                                             trie_iterator);
}

DictionaryInterface::BFSIterator* MutableDictionary::GetBFSKeyIterator(
    const BFSIteratorOptions& options) const {
  TrieInterface::BFSIterator* const trie_iterator =
      TrieBFSIteratorOf(key_trie_.get(), options);
  return trie_iterator == nullptr
             ? nullptr
             : mutable_dictionary_internal::NewBFSKeyIterator(this,
                                                              trie_iterator);
}

bool MutableDictionary::GetPhraseByEntryId(uint64_t entry_id,
                                           const char** phrase,
                                           uint64_t* length) const {
  if (!loaded_) return false;
  return IsKeyEntryId(entry_id)
             ? GetPhraseOfNode(*key_trie_, *key_value_range_table_,
                               *key_value_phrase_table_, entry_id, phrase,
                               length)
             : GetPhraseOfNode(*value_trie_, *value_key_range_table_,
                               *value_key_phrase_table_, entry_id, phrase,
                               length);
}

bool MutableDictionary::GetCorrespondingNodeIdByEntryId(uint64_t entry_id,
                                                        uint32_t* node) const {
  const char* phrase = nullptr;
  uint64_t length = 0;
  return GetPhraseByEntryId(entry_id, &phrase, &length) &&
         ReadUint32At(phrase, length, 0, node);
}

bool MutableDictionary::GetValueNodeIdByEntryId(uint64_t entry_id,
                                                uint32_t* node) const {
  if (IsKeyEntryId(entry_id)) {
    return GetCorrespondingNodeIdByEntryId(entry_id, node);
  }
  // The position must name an entry of the value's range.
  const char* phrase = nullptr;
  uint64_t length = 0;
  if (!GetPhraseByEntryId(entry_id, &phrase, &length)) return false;
  *node = NodeOfEntryId(entry_id);
  return true;
}

bool MutableDictionary::GetKey(uint64_t entry_id, std::string* key) const {
  uint32_t key_node = 0;
  if (IsKeyEntryId(entry_id)) {
    const char* phrase = nullptr;
    uint64_t length = 0;
    if (!GetPhraseByEntryId(entry_id, &phrase, &length)) return false;
    key_node = NodeOfEntryId(entry_id);
  } else if (!GetCorrespondingNodeIdByEntryId(entry_id, &key_node)) {
    return false;
  }
  return key_trie_->GetKey(key_node, key);
}

bool MutableDictionary::GetValue(uint64_t entry_id, std::string* value) const {
  uint32_t value_node = 0;
  return GetValueNodeIdByEntryId(entry_id, &value_node) &&
         value_trie_->GetKey(value_node, value);
}

bool MutableDictionary::GetKeyValuePayload(uint64_t entry_id,
                                           MemoryChunk* payload) const {
  const char* phrase = nullptr;
  uint64_t length = 0;
  if (IsKeyEntryId(entry_id)) {
    return GetPhraseByEntryId(entry_id, &phrase, &length) &&
           mutable_dictionary_internal::CopyPhraseTail(phrase, length, 4,
                                                       payload);
  }
  uint32_t key_node = 0;
  return GetCorrespondingNodeIdByEntryId(entry_id, &key_node) &&
         mutable_dictionary_internal::GetCorrespondingPhrase(
             *key_trie_, *key_value_range_table_, *key_value_phrase_table_,
             key_node, NodeOfEntryId(entry_id), &phrase, &length) &&
         mutable_dictionary_internal::CopyPhraseTail(phrase, length, 4,
                                                     payload);
}

bool MutableDictionary::GetValuePayload(uint64_t entry_id,
                                        MemoryChunk* payload) const {
  uint32_t value_node = 0;
  MemoryChunk trie_value;
  return GetValueNodeIdByEntryId(entry_id, &value_node) &&
         mutable_dictionary_internal::GetTrieValue(*value_trie_, value_node,
                                                   &trie_value) &&
         mutable_dictionary_internal::CopyPhraseTail(
             trie_value.GetConstBasePointer(), trie_value.GetSize(),
             ValuePayloadOffset(), payload);
}

bool MutableDictionary::GetValueFingerprint(uint64_t entry_id,
                                            uint16_t* fingerprint) const {
  uint32_t value_node = 0;
  MemoryChunk trie_value;
  return meta_data_.value_fingerprint_enabled() &&
         GetValueNodeIdByEntryId(entry_id, &value_node) &&
         mutable_dictionary_internal::GetTrieValue(*value_trie_, value_node,
                                                   &trie_value) &&
         mutable_dictionary_internal::ReadFingerprint(trie_value,
                                                      fingerprint);
}

int MutableDictionary::GetCorrespondingSize(uint64_t entry_id) const {
  if (!loaded_) return 0;
  RangeTable::Range range;
  const TrieInterface& trie =
      IsKeyEntryId(entry_id) ? *key_trie_ : *value_trie_;
  return GetRangeOfNode(trie, NodeOfEntryId(entry_id), &range) ? range.length
                                                               : 0;
}

bool MutableDictionary::GetKeyValuePayloadByString(
    absl::string_view key, absl::string_view value,
    MemoryChunk* payload) const {
  uint32_t key_node = 0;
  uint32_t value_node = 0;
  const char* phrase = nullptr;
  uint64_t length = 0;
  return loaded_ && key_trie_->GetNodeId(key, &key_node) &&
         value_trie_->GetNodeId(value, &value_node) &&
         mutable_dictionary_internal::GetCorrespondingPhrase(
             *key_trie_, *key_value_range_table_, *key_value_phrase_table_,
             key_node, value_node, &phrase, &length) &&
         mutable_dictionary_internal::CopyPhraseTail(phrase, length, 4,
                                                     payload);
}

DictionaryInterface::Editor* MutableDictionary::Edit() const {
  if (!loaded_) return nullptr;
  DestroyingPtr<TrieInterface::Editor> key_editor(key_trie_->Edit());
  DestroyingPtr<TrieInterface::Editor> value_editor(value_trie_->Edit());
  DestroyingPtr<TrieInterface::Iterator> key_iterator(
      key_trie_->GetKeyIterator(TrieInterface::kExactMatch));
  DestroyingPtr<TrieInterface::Iterator> value_iterator(
      value_trie_->GetKeyIterator(TrieInterface::kExactMatch));
  if (key_editor == nullptr || value_editor == nullptr ||
      key_iterator == nullptr || value_iterator == nullptr) {
    return nullptr;
  }
  // An editor changes the dictionary it is made from.
  return new EditorImpl(const_cast<MutableDictionary*>(this),
                        key_editor.release(), value_editor.release(),
                        key_iterator.release(), value_iterator.release());
}

keyboard::decoder::LexiconInterface*
MutableDictionary::GetTraversableLexiconInterface(
    const std::string* config) const {
  return mutable_dictionary_internal::NewTraversableLexicon(this, config);
}

void MutableDictionary::ConvertLegacyMetaData(
    const LegacyMetaData& legacy,
    proto::MutableDictionaryMetaData* meta_data) {
  mutable_dictionary_internal::ConvertLegacyMetaData(legacy, meta_data);
}

bool MutableDictionary::IsValidEntry(const absl::string_view* key,
                                     const absl::string_view* value,
                                     const MemoryChunk* key_value_payload,
                                     const MemoryChunk* value_payload) const {
  if (!loaded_ || !HasKeyValuePayloadSize(key_value_payload)) return false;
  if (value_payload != nullptr &&
      value_payload->GetSize() !=
          static_cast<uint64_t>(meta_data_.bytes_per_value_payload())) {
    return false;
  }
  return (key == nullptr || key_trie_->IsValidKey(*key)) &&
         (value == nullptr || value_trie_->IsValidKey(*value));
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
