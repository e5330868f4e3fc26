#include "i18n/input/engine/hmm/internal/storage/mutable_dictionary_base.h"

#include <cstring>

#include "i18n/input/engine/hmm/internal/storage/dictionary_utils.h"

namespace i18n_input {
namespace engine {
namespace hmm {

MutableDictionaryBase::MutableDictionaryBase() = default;

MutableDictionaryBase::MutableDictionaryBase(
    const proto::MutableDictionaryMetaData& meta_data)
    : loaded_(true), meta_data_(meta_data) {}

MutableDictionaryBase::~MutableDictionaryBase() = default;

absl::StatusOr<size_t> MutableDictionaryBase::LoadFromMemoryChunk(
    const MemoryChunk& chunk, const std::string& /*config*/) {
  return LoadFromMemoryChunkWithVersion(
      chunk, mutable_dictionary_internal::CurrentVersionHeader());
}

absl::StatusOr<size_t> MutableDictionaryBase::LoadFromMemoryChunkWithVersion(
    const MemoryChunk& chunk, const DataVersionHeader& header) {
  uint64_t position = 0;
  proto::MutableDictionaryMetaData meta_data;
  absl::Status status = mutable_dictionary_internal::ReadMetaData(
      chunk, header, ClassName(), &position, &meta_data);
  if (status.ok()) status = LoadParts(chunk, meta_data, &position);
  if (!status.ok()) return status;
  meta_data_ = meta_data;
  loaded_ = true;
  return static_cast<size_t>(position);
}

size_t MutableDictionaryBase::Load(const MemoryChunk& chunk,
                                   const DataVersionHeader& header) {
  const absl::StatusOr<size_t> used =
      LoadFromMemoryChunkWithVersion(chunk, header);
  return used.ok() ? *used : 0;
}

bool MutableDictionaryBase::Persist(
    StoragePersisterInterface* persister) const {
  return Persist(persister,
                 mutable_dictionary_internal::CurrentVersionHeader());
}

bool MutableDictionaryBase::Persist(StoragePersisterInterface* persister,
                                    const DataVersionHeader& header) const {
  return persister != nullptr && loaded_ &&
         mutable_dictionary_internal::PersistMetaData(meta_data_, header,
                                                      persister) &&
         PersistParts(persister);
}

size_t MutableDictionaryBase::GetSerializedSizeInBytes() const {
  return GetSerializedSizeInBytes(
      mutable_dictionary_internal::CurrentVersionHeader());
}

size_t MutableDictionaryBase::GetSerializedSizeInBytes(
    const DataVersionHeader& header) const {
  if (!loaded_) return 0;
  return mutable_dictionary_internal::MetaDataSize(meta_data_, header) +
         PartsSize();
}

size_t MutableDictionaryBase::Size() const {
  return loaded_ && meta_data_.num_entries() > 0
             ? static_cast<size_t>(meta_data_.num_entries())
             : 0;
}

int32_t MutableDictionaryBase::GetSupportedTokenCategory() const {
  return meta_data_.supported_token_category();
}

int MutableDictionaryBase::GetBytesPerKeyValuePayload() const {
  return meta_data_.bytes_per_key_value_payload();
}

bool MutableDictionaryBase::HasKeyValuePayloadSize(
    const MemoryChunk* payload) const {
  return payload == nullptr ||
         payload->GetSize() ==
             static_cast<uint64_t>(meta_data_.bytes_per_key_value_payload());
}

TrieInterface::Iterator* MutableDictionaryBase::TrieIteratorOf(
    const TrieInterface* trie, LookupType lookup_type) const {
  return loaded_ ? dictionary_utils::GetTrieIterator(trie, lookup_type)
                 : nullptr;
}

TrieInterface::BFSIterator* MutableDictionaryBase::TrieBFSIteratorOf(
    const TrieInterface* trie, const BFSIteratorOptions& options) const {
  return loaded_ ? trie->GetBFSIterator(ToTrieBFSIteratorOptions(options))
                 : nullptr;
}

bool MutableDictionaryBase::GetPhraseOfNode(
    const TrieInterface& trie, const RangeTable& range_table,
    const PhraseTableInterface& phrase_table, uint64_t entry_id,
    const char** phrase, uint64_t* length) const {
  RangeTable::Range range;
  const uint32_t position = OffsetOfEntryId(entry_id);
  return loaded_ &&
         mutable_dictionary_internal::GetRangeOfNode(
             trie, NodeOfEntryId(entry_id), &range) &&
         position < static_cast<uint32_t>(range.length) &&
         mutable_dictionary_internal::GetPhraseByRangeTablePosition(
             range_table, phrase_table, int64_t{range.start} + position,
             nullptr, phrase, length);
}

void MutableDictionaryBase::CountEntries(int32_t delta) {
  meta_data_.set_num_entries(meta_data_.num_entries() + delta);
}

namespace mutable_dictionary_internal {

EditableSide::EditableSide(RangeTable* range_table,
                           PhraseTableInterface* phrase_table,
                           TrieInterface::Editor* trie_editor,
                           TrieInterface::Iterator* trie_iterator,
                           uint64_t trie_value_size)
    : range_table_(range_table),
      phrase_table_(phrase_table),
      trie_editor_(trie_editor),
      trie_iterator_(trie_iterator),
      trie_value_size_(trie_value_size) {}

EditableSide::~EditableSide() = default;

bool EditableSide::FindOrInsertToTrie(absl::string_view key,
                                      InsertionType type,
                                      bool with_fingerprint,
                                      uint32_t* node_id,
                                      MemoryChunk* trie_value,
                                      bool* inserted) {
  *inserted = false;
  trie_iterator_->Reset();
  if (trie_iterator_->Push(key) && !trie_iterator_->Done() &&
      trie_iterator_->GetNodeId(node_id) &&
      trie_iterator_->GetValue(trie_value)) {
    return true;
  }
  if (type != kInsertWhenMissing) return false;
  if (!trie_value->Resize(trie_value_size_)) return false;
  trie_value->SetZeroMemory();
  // A trie of 4-byte values keeps no fingerprints.
  if (with_fingerprint &&
      trie_value_size_ >= kRangeWordBytes + kFingerprintBytes) {
    const uint16_t fingerprint = dictionary_utils::ValueFingerprint(key);
    if (!WriteToTrieValue(nullptr, true, &fingerprint, nullptr, trie_value)) {
      return false;
    }
  }
  *inserted = trie_editor_->Add(key, *trie_value, node_id, callback_.get());
  return *inserted;
}

bool EditableSide::AppendPhrase(const MemoryChunk& phrase, int* phrase_id) {
  uint64_t offset = 0;
  // Range slots hold 31-bit values.
  if (!phrase_table_->AddPhrase(phrase.GetConstBasePointer(), phrase.GetSize(),
                                &offset) ||
      offset > 0x7FFFFFFF) {
    return false;
  }
  *phrase_id = static_cast<int>(offset);
  return true;
}

bool EditableSide::InsertPhraseId(int phrase_id, RangeTable::Range* range) {
  return range->length == 0
             ? range_table_->Insert(phrase_id, range)
             : range_table_->Insert(phrase_id, range->length, range);
}

bool EditableSide::WriteIntoPhrase(uint64_t phrase_id, uint64_t offset,
                                   const void* bytes, uint64_t length) {
  void* data = nullptr;
  uint64_t size = 0;
  if (!phrase_table_->GetMutablePhrase(phrase_id, &data, &size) ||
      offset > size || length > size - offset) {
    return false;
  }
  if (length > 0) std::memcpy(static_cast<char*>(data) + offset, bytes, length);
  return true;
}

bool EditableSide::UpdateTrieValueOrRemove(absl::string_view string,
                                           const RangeTable::Range& range,
                                           MemoryChunk* trie_value) {
  if (range.length == 0) return trie_editor_->Remove(string);
  return WriteToTrieValue(&range, false, nullptr, nullptr, trie_value) &&
         trie_editor_->Update(string, *trie_value);
}

void EditableSide::UndoInsertion(const TrieInterface& trie,
                                 absl::string_view string, bool inserted) {
  uint32_t node = 0;
  RangeTable::Range range;
  if (inserted && trie.GetNodeId(string, &node) &&
      (!GetRangeOfNode(trie, node, &range) || range.length == 0)) {
    trie_editor_->Remove(string);
  }
}

void EditableSide::SetNodeIdNotifyCallback(
    Callback2<uint32_t, uint32_t>* callback) {
  callback_.reset(callback);
}

}  // namespace mutable_dictionary_internal
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
