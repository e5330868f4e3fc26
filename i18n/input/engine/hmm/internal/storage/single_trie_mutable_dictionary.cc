#include "i18n/input/engine/hmm/internal/storage/single_trie_mutable_dictionary.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "absl/log/log.h"
#include "base/callback.h"
#include "base/freelist.h"
#include "i18n/input/engine/hmm/internal/storage/mutable_dictionary_iterator_base.h"
#include "i18n/input/engine/hmm/lib/lattice/lattice_best_path_from_start_recorder.h"
#include "i18n/input/engine/hmm/public/data_model_interface.h"

namespace i18n_input {
namespace engine {
namespace hmm {

using mutable_dictionary_internal::CopyPhraseTail;
using mutable_dictionary_internal::DestroyingPtr;
using mutable_dictionary_internal::GetPhraseByRangeTablePosition;
using mutable_dictionary_internal::GetRangeOfNode;
using mutable_dictionary_internal::GetTrieValue;
using mutable_dictionary_internal::InsertionType;
using mutable_dictionary_internal::kFindOnly;
using mutable_dictionary_internal::kFingerprintBytes;
using mutable_dictionary_internal::kInsertWhenMissing;
using mutable_dictionary_internal::kMaxRangeLength;
using mutable_dictionary_internal::kRangeWordBytes;
using mutable_dictionary_internal::ReadFingerprint;
using mutable_dictionary_internal::ReadRange;
using mutable_dictionary_internal::ReadUint32At;
using mutable_dictionary_internal::WriteToTrieValue;

namespace single_trie_mutable_dictionary_internal {

const auto kSingleTrieMutableDictionaryRegistration =
    RegisterDataModel<SingleTrieMutableDictionary>(
        SingleTrieMutableDictionary::kClassName,
        {SingleTrieMutableDictionary::kClassName}, __FILE__);

// Phrase layout: key node id, value node id, key-value payload.
constexpr uint64_t kKeyWordOffset = 0;
constexpr uint64_t kValueWordOffset = 4;
constexpr uint64_t kPhraseHeaderBytes = 8;

uint64_t PhraseLength(const proto::MutableDictionaryMetaData& meta_data) {
  return mutable_dictionary_internal::PhraseLengthWithPayload(
      kPhraseHeaderBytes, meta_data.bytes_per_key_value_payload());
}

struct PhraseNodes {
  uint32_t key = 0;
  uint32_t value = 0;
};

bool ReadPhraseNodes(const char* phrase, uint64_t length, PhraseNodes* nodes) {
  return length >= kPhraseHeaderBytes &&
         ReadUint32At(phrase, length, kKeyWordOffset, &nodes->key) &&
         ReadUint32At(phrase, length, kValueWordOffset, &nodes->value);
}

// The first position of the range whose phrase names both nodes.
bool LookupNodeIdInPhraseTable(const RangeTable& range_table,
                               const PhraseTableInterface& phrase_table,
                               const RangeTable::Range& range,
                               uint32_t key_node, uint32_t value_node,
                               int32_t* position, uint64_t* phrase_id) {
  for (int32_t i = 0; i < range.length; ++i) {
    const char* phrase = nullptr;
    uint64_t length = 0;
    uint64_t id = 0;
    if (!GetPhraseByRangeTablePosition(range_table, phrase_table,
                                       int64_t{range.start} + i, &id, &phrase,
                                       &length)) {
      return false;
    }
    PhraseNodes nodes;
    if (ReadPhraseNodes(phrase, length, &nodes) && nodes.key == key_node &&
        nodes.value == value_node) {
      if (position != nullptr) *position = i;
      if (phrase_id != nullptr) *phrase_id = id;
      return true;
    }
  }
  return false;
}

// The single trie walked depth-first or breadth-first; phrases are entries
// of the iterator when their word for its role names the current node.
template <typename Base>
class SingleTrieIterator : public Base {
 protected:
  SingleTrieIterator(const SingleTrieMutableDictionary* dictionary,
                     typename Base::TrieIteratorType* trie_iterator,
                     uint64_t side)
      : Base(dictionary->range_table(), dictionary->phrase_table(),
             trie_iterator, side,
             side == 1 ? kKeyWordOffset : kValueWordOffset),
        dictionary_(dictionary) {}

  bool KeyOfWord(uint64_t offset, std::string* key) const {
    uint32_t node = 0;
    return this->PhraseWord(offset, &node) &&
           dictionary_->trie()->GetKey(node, key);
  }
  // The value of a key-role phrase, logged when it cannot be named.
  bool ValueOfPhrase(std::string* value) const {
    uint32_t node = 0;
    if (!this->HasPhrase() || this->phrase_length_ < kPhraseHeaderBytes ||
        !this->PhraseWord(kValueWordOffset, &node)) {
      LOG(ERROR) << "Failed to get value node ID.";
      return false;
    }
    if (!dictionary_->trie()->GetKey(node, value)) {
      LOG(ERROR) << "Failed to get value by " << node;
      return false;
    }
    return true;
  }
  bool EmptyValuePayload(MemoryChunk* payload) const {
    return payload == nullptr || payload->Resize(0);
  }
  bool FingerprintOfWord(uint64_t offset, uint16_t* fingerprint) const {
    uint32_t node = 0;
    return this->PhraseWord(offset, &node) &&
           dictionary_->GetFingerprintOfNode(node, fingerprint);
  }

  const SingleTrieMutableDictionary* const dictionary_;
};

template <typename Base>
class KeyIteratorImpl : public SingleTrieIterator<Base> {
 public:
  KeyIteratorImpl(const SingleTrieMutableDictionary* dictionary,
                  typename Base::TrieIteratorType* trie_iterator)
      : SingleTrieIterator<Base>(dictionary, trie_iterator, 1) {}

  bool GetKey(std::string* key) const override {
    return this->trie_iterator_->GetKey(key);
  }
  bool GetValue(std::string* value) const override {
    return this->ValueOfPhrase(value);
  }
  bool GetKeyValuePayload(MemoryChunk* payload) const override {
    return this->PhraseTail(kPhraseHeaderBytes, payload);
  }
  bool GetValuePayload(MemoryChunk* payload) const override {
    return this->EmptyValuePayload(payload);
  }
  bool GetValueFingerprint(uint16_t* fingerprint) const override {
    return this->FingerprintOfWord(kValueWordOffset, fingerprint);
  }
};

template <typename Base>
class ValueIteratorImpl : public SingleTrieIterator<Base> {
 public:
  ValueIteratorImpl(const SingleTrieMutableDictionary* dictionary,
                    typename Base::TrieIteratorType* trie_iterator)
      : SingleTrieIterator<Base>(dictionary, trie_iterator, 0) {}

  bool GetKey(std::string* key) const override {
    return this->KeyOfWord(kKeyWordOffset, key);
  }
  bool GetValue(std::string* value) const override {
    return this->trie_iterator_->GetKey(value);
  }
  bool GetKeyValuePayload(MemoryChunk* payload) const override {
    return this->PhraseTail(kPhraseHeaderBytes, payload);
  }
  bool GetValuePayload(MemoryChunk* payload) const override {
    return this->EmptyValuePayload(payload);
  }
  bool GetValueFingerprint(uint16_t* fingerprint) const override {
    return this->dictionary_->meta_data().value_fingerprint_enabled() &&
           this->HasPhrase() && ReadFingerprint(this->trie_value_, fingerprint);
  }
};

using mutable_dictionary_internal::BFSIteratorBase;
using mutable_dictionary_internal::DFSIteratorBase;

// One matched key of the merge iterator, pooled.
struct MatchedKeyNode {
  int32_t range_start = 0;
  int32_t range_length = 0;
  int32_t cursor = 0;
  const char* phrase = nullptr;
  uint64_t phrase_length = 0;
  uint32_t value_node_id = 0;
  uint32_t status_id = 0;
  uint32_t key_node_id = 0;
  std::string key;
  bool exact_match = false;
  float path_score = 0;
  float ranking_score = 0;
};

// Breadth-first over keys, handing out the matched keys' entries best
// ranking score first: each range is sorted by count, so a heap over the
// keys' next entries is a k-way merge.
class BFSKeyMergeSortIterator : public DictionaryInterface::BFSIterator {
 public:
  static constexpr int kFreeListCapacity = 1000;

  // Takes the trie iterator.
  BFSKeyMergeSortIterator(
      const SingleTrieMutableDictionary* dictionary,
      TrieInterface::BFSIterator* trie_iterator,
      const DictionaryInterface::BFSIteratorOptions& options)
      : dictionary_(dictionary),
        trie_iterator_(trie_iterator),
        options_(options),
        trie_(dictionary->trie()),
        range_table_(dictionary->range_table()),
        phrase_table_(dictionary->phrase_table()),
        free_list_(kFreeListCapacity) {}

  bool Add(const BFSIteratorInput& input) override {
    return trie_iterator_->Add(input);
  }
  void PrepareEntries(int position) override {
    trie_iterator_->PrepareEntries(position);
    ReleaseNodes();
    for (; !trie_iterator_->Done(); trie_iterator_->Next()) {
      MatchedKeyNode* node = free_list_.New();
      *node = MatchedKeyNode();
      RangeTable::Range range;
      if (!trie_iterator_->GetNodeId(&node->key_node_id) ||
          !trie_iterator_->GetValue(&trie_value_) ||
          !ReadRange(trie_value_, &range) || range.length == 0) {
        free_list_.Delete(node);
        continue;
      }
      node->range_start = range.start;
      node->range_length = range.length;
      trie_iterator_->GetStatusId(&node->status_id);
      trie_iterator_->GetKey(&node->key);
      trie_iterator_->GetPathWeight(node->status_id, &node->path_score);
      if (options_.best_path_recorder != nullptr) {
        lib::lattice::Range path_range;
        if (trie_iterator_->GetPathRange(node->status_id, &path_range)) {
          node->path_score +=
              options_.best_path_recorder->GetBestScoreFromStart(
                  path_range.start);
        }
      }
      node->exact_match = trie_iterator_->IsKeyExactMatch();
      if (!node->exact_match) {
        node->path_score += options_.non_exact_match_penalty;
      }
      if (!UpdateNode(node)) {
        free_list_.Delete(node);
        continue;
      }
      heap_.push_back(static_cast<int>(nodes_.size()));
      nodes_.push_back(node);
    }
    std::make_heap(heap_.begin(), heap_.end(),
                   [this](int a, int b) { return RanksBelow(a, b); });
  }
  void ResetFrom(int position) override {
    trie_iterator_->ResetFrom(position);
    ReleaseNodes();
  }
  bool GetStatusId(uint32_t* status_id) const override {
    if (Done()) return false;
    *status_id = Top().status_id;
    return true;
  }
  bool GetReversedLatticeEdgePath(
      uint32_t /*status_id*/,
      std::vector<lib::lattice::EdgeStub>* /*path*/) const override {
    return false;
  }
  bool GetPathRange(uint32_t status_id,
                    lib::lattice::Range* range) const override {
    return trie_iterator_->GetPathRange(status_id, range);
  }
  bool GetPathWeight(uint32_t status_id, float* weight) const override {
    return trie_iterator_->GetPathWeight(status_id, weight);
  }
  bool GetKey(std::string* key) const override {
    if (Done()) return false;
    *key = Top().key;
    return true;
  }
  bool GetValue(std::string* value) const override {
    return !Done() && trie_->GetKey(Top().value_node_id, value);
  }
  bool GetKeyValuePayload(MemoryChunk* payload) const override {
    return !Done() && CopyPhraseTail(Top().phrase, Top().phrase_length,
                                     kPhraseHeaderBytes, payload);
  }
  bool GetValuePayload(MemoryChunk* payload) const override {
    return !Done() && (payload == nullptr || payload->Resize(0));
  }
  bool GetEntryId(uint64_t* entry_id) const override {
    if (Done()) return false;
    *entry_id = DictionaryInterface::KeyEntryId(
        Top().key_node_id, static_cast<uint32_t>(Top().cursor));
    return true;
  }
  bool GetValueFingerprint(uint16_t* fingerprint) const override {
    return !Done() &&
           dictionary_->GetFingerprintOfNode(Top().value_node_id, fingerprint);
  }
  float GetRankingScore() const override {
    return Done() ? 0 : Top().ranking_score;
  }
  bool IsKeyExactMatch() const override {
    return !Done() && Top().exact_match;
  }
  void Next() override {
    if (Done()) return;
    MatchedKeyNode* top = nodes_[heap_.front()];
    ++top->cursor;
    if (!UpdateNode(top)) {
      heap_.front() = heap_.back();
      heap_.pop_back();
      if (heap_.empty()) return;
    }
    SiftDown();
  }
  bool Done() const override { return heap_.empty(); }
  void SetPruner(BFSPrunerInterface* pruner) override {
    trie_iterator_->SetPruner(pruner);
  }
  void Destroy() override { delete this; }

 private:
  ~BFSKeyMergeSortIterator() override {
    ReleaseNodes();
    trie_iterator_->Destroy();
  }

  const MatchedKeyNode& Top() const { return *nodes_[heap_.front()]; }
  bool RanksBelow(int a, int b) const {
    return nodes_[a]->ranking_score < nodes_[b]->ranking_score;
  }

  void ReleaseNodes() {
    for (MatchedKeyNode* node : nodes_) free_list_.Delete(node);
    nodes_.clear();
    heap_.clear();
  }

  // Moves the node's cursor to its next phrase in which the key is the
  // key and scores it; false when the range has none left.
  bool UpdateNode(MatchedKeyNode* node) {
    for (; node->cursor < node->range_length; ++node->cursor) {
      const int64_t slot = int64_t{node->range_start} + node->cursor;
      if (!GetPhraseByRangeTablePosition(*range_table_, *phrase_table_, slot,
                                         nullptr, &node->phrase,
                                         &node->phrase_length)) {
        LOG(ERROR) << "Failed to locate value at " << slot;
        return false;
      }
      PhraseNodes nodes;
      if (!ReadPhraseNodes(node->phrase, node->phrase_length, &nodes) ||
          nodes.key != node->key_node_id) {
        continue;
      }
      node->value_node_id = nodes.value;
      if (!CopyPhraseTail(node->phrase, node->phrase_length,
                          kPhraseHeaderBytes, &payload_)) {
        continue;
      }
      node->ranking_score =
          node->path_score + options_.payload_scorer(payload_, empty_payload_);
      return true;
    }
    return false;
  }

  // Restores the heap from the top down; a second child is taken only when
  // it ranks strictly above the first.
  void SiftDown() {
    const size_t size = heap_.size();
    size_t hole = 0;
    while (true) {
      const size_t first = 2 * hole + 1;
      if (first >= size) return;
      size_t best = first;
      if (first + 1 < size && RanksBelow(heap_[first], heap_[first + 1])) {
        best = first + 1;
      }
      if (!RanksBelow(heap_[hole], heap_[best])) return;
      std::swap(heap_[hole], heap_[best]);
      hole = best;
    }
  }

  const SingleTrieMutableDictionary* const dictionary_;
  TrieInterface::BFSIterator* const trie_iterator_;
  const DictionaryInterface::BFSIteratorOptions options_;
  const TrieInterface* const trie_;
  const RangeTable* const range_table_;
  const PhraseTableInterface* const phrase_table_;
  std::vector<MatchedKeyNode*> nodes_;
  std::vector<int> heap_;
  FreeList<MatchedKeyNode> free_list_;
  MemoryChunk trie_value_;
  MemoryChunk payload_;
  const MemoryChunk empty_payload_;
};

}  // namespace single_trie_mutable_dictionary_internal

namespace stmd = single_trie_mutable_dictionary_internal;

// The editor's one side, with the encoder that orders ranges (may be null).
class SingleTrieMutableDictionary::StorageWrapper
    : public mutable_dictionary_internal::EditableSide {
 public:
  StorageWrapper(RangeTable* range_table, PhraseTableInterface* phrase_table,
                 TrieInterface::Editor* trie_editor,
                 TrieInterface::Iterator* trie_iterator,
                 const PayloadEncoderInterface* payload_encoder,
                 uint64_t trie_value_size)
      : EditableSide(range_table, phrase_table, trie_editor, trie_iterator,
                     trie_value_size),
        payload_encoder_(payload_encoder) {}

  // At the end of the range, then the range re-sorted.
  bool InsertSortedPhraseId(int phrase_id, RangeTable::Range* range) {
    const bool was_empty = range->length == 0;
    if (!InsertPhraseId(phrase_id, range)) return false;
    if (!was_empty) MaybeSortRange(*range);
    return true;
  }

  bool UpdatePhrase(const uint32_t* key_node, const uint32_t* value_node,
                    const MemoryChunk* payload, uint64_t phrase_id) {
    return (key_node == nullptr ||
            WriteIntoPhrase(phrase_id, stmd::kKeyWordOffset, key_node, 4)) &&
           (value_node == nullptr ||
            WriteIntoPhrase(phrase_id, stmd::kValueWordOffset, value_node,
                            4)) &&
           (payload == nullptr ||
            WriteIntoPhrase(phrase_id, stmd::kPhraseHeaderBytes,
                            payload->GetConstBasePointer(),
                            payload->GetSize()));
  }

  bool RemovePhrase(uint32_t key_node, uint32_t value_node,
                    RangeTable::Range* range) {
    int32_t position = 0;
    if (!stmd::LookupNodeIdInPhraseTable(*range_table(), *phrase_table(),
                                         *range, key_node, value_node,
                                         &position, nullptr) ||
        !range_table()->Remove(static_cast<uint64_t>(position), range)) {
      return false;
    }
    MaybeSortRange(*range);
    return true;
  }

  // Overwrites the payload of the phrase naming both nodes; with no
  // payload an existence check.
  bool LookupAndUpdatePhrase(const RangeTable::Range& range, uint32_t key_node,
                             uint32_t value_node, const MemoryChunk* payload) {
    uint64_t phrase_id = 0;
    if (!stmd::LookupNodeIdInPhraseTable(*range_table(), *phrase_table(),
                                         range, key_node, value_node, nullptr,
                                         &phrase_id)) {
      return false;
    }
    return payload == nullptr ||
           UpdatePhrase(nullptr, nullptr, payload, phrase_id);
  }

  // Descending by the count the encoder reads from each payload.
  void MaybeSortRange(const RangeTable::Range& range) {
    if (payload_encoder_ == nullptr || !range_table()->IsValidRange(range) ||
        range.start <= 1) {
      return;
    }
    std::vector<std::pair<int, int>> counted;  // (count, phrase id)
    MemoryChunk payload;
    for (int32_t i = 0; i < range.length; ++i) {
      const char* phrase = nullptr;
      uint64_t length = 0;
      uint64_t phrase_id = 0;
      int count = 0;
      if (!GetPhraseByRangeTablePosition(*range_table(), *phrase_table(),
                                         int64_t{range.start} + i, &phrase_id,
                                         &phrase, &length) ||
          !CopyPhraseTail(phrase, length, stmd::kPhraseHeaderBytes,
                          &payload)) {
        return;
      }
      payload_encoder_->FromPayload(payload, &count, nullptr, nullptr,
                                    nullptr, nullptr, nullptr);
      counted.emplace_back(count, static_cast<int>(phrase_id));
    }
    std::stable_sort(counted.begin(), counted.end(),
                     [](const std::pair<int, int>& a,
                        const std::pair<int, int>& b) {
                       return a.first > b.first;
                     });
    for (int32_t i = 0; i < range.length; ++i) {
      range_table()->SetValue(static_cast<uint64_t>(range.start + i),
                              counted[i].second);
    }
  }

 private:
  const PayloadEncoderInterface* const payload_encoder_;
};

// Rewrites the node ids of the moved node's phrases; each phrase is shared
// by both ranges of its entry, so fixing it once fixes both.
class SingleTrieMutableDictionary::NodeIdUpdator {
 public:
  NodeIdUpdator(const TrieInterface* trie, const RangeTable* range_table,
                const PhraseTableInterface* phrase_table,
                StorageWrapper* wrapper)
      : trie_(trie),
        range_table_(range_table),
        phrase_table_(phrase_table),
        wrapper_(wrapper) {}

  void Update(uint32_t old_node_id, uint32_t new_node_id) {
    if (old_node_id == new_node_id) return;
    RangeTable::Range range;
    if (!GetRangeOfNode(*trie_, new_node_id, &range)) return;
    for (int32_t i = 0; i < range.length; ++i) {
      const char* phrase = nullptr;
      uint64_t length = 0;
      uint64_t phrase_id = 0;
      stmd::PhraseNodes nodes;
      if (!GetPhraseByRangeTablePosition(*range_table_, *phrase_table_,
                                         int64_t{range.start} + i, &phrase_id,
                                         &phrase, &length) ||
          !stmd::ReadPhraseNodes(phrase, length, &nodes)) {
        return;
      }
      const bool key_moved = nodes.key == old_node_id;
      const bool value_moved = nodes.value == old_node_id;
      if ((key_moved || value_moved) &&
          !wrapper_->UpdatePhrase(key_moved ? &new_node_id : nullptr,
                                  value_moved ? &new_node_id : nullptr,
                                  nullptr, phrase_id)) {
        return;
      }
    }
  }

 private:
  const TrieInterface* const trie_;
  const RangeTable* const range_table_;
  const PhraseTableInterface* const phrase_table_;
  StorageWrapper* const wrapper_;
};

class SingleTrieMutableDictionary::EditorImpl
    : public DictionaryInterface::Editor {
 public:
  // Takes the trie editor and iterator.
  EditorImpl(SingleTrieMutableDictionary* dictionary,
             TrieInterface::Editor* trie_editor,
             TrieInterface::Iterator* trie_iterator)
      : dictionary_(dictionary),
        trie_editor_(trie_editor),
        trie_iterator_(trie_iterator),
        wrapper_(dictionary->range_table_.get(),
                 dictionary->phrase_table_.get(), trie_editor, trie_iterator,
                 dictionary->payload_encoder_, TrieValueSize()),
        updator_(dictionary->trie_.get(), dictionary->range_table_.get(),
                 dictionary->phrase_table_.get(), &wrapper_) {
    wrapper_.SetNodeIdNotifyCallback(
        NewPermanentCallback(&updator_, &NodeIdUpdator::Update));
    phrase_.Resize(stmd::PhraseLength(meta_data()));
    key_buffer_.Resize(TrieValueSize());
    value_buffer_.Resize(TrieValueSize());
  }

  bool Add(absl::string_view key, absl::string_view value,
           const MemoryChunk& key_value_payload,
           const MemoryChunk& value_payload) override {
    return dictionary_->IsValidEntry(&key, &value, &key_value_payload,
                                     &value_payload) &&
           AddOrUpdate(key, value, key_value_payload, kInsertWhenMissing);
  }

  // The value payload is not kept.
  bool Update(absl::string_view key, absl::string_view value,
              const MemoryChunk& key_value_payload,
              const MemoryChunk& /*value_payload*/) override {
    return UpdateKeyValuePayload(key, value, key_value_payload);
  }

  bool UpdateKeyValuePayload(absl::string_view key, absl::string_view value,
                             const MemoryChunk& key_value_payload) override {
    return dictionary_->IsValidEntry(&key, &value, &key_value_payload,
                                     nullptr) &&
           AddOrUpdate(key, value, key_value_payload, kFindOnly);
  }

  bool UpdateValuePayload(absl::string_view /*value*/,
                          const MemoryChunk& /*value_payload*/) override {
    return false;
  }

  bool Remove(absl::string_view /*key*/) override { return false; }

  bool Remove(absl::string_view key, absl::string_view value) override {
    uint32_t key_node = 0;
    bool inserted = false;
    RangeTable::Range key_range;
    if (!wrapper_.FindOrInsertToTrie(key, kFindOnly, false, &key_node,
                                     &key_buffer_, &inserted) ||
        !ReadRange(key_buffer_, &key_range)) {
      return false;
    }
    if (key == value) {
      if (!wrapper_.RemovePhrase(key_node, key_node, &key_range) ||
          !wrapper_.UpdateTrieValueOrRemove(key, key_range, &key_buffer_)) {
        return false;
      }
    } else {
      uint32_t value_node = 0;
      RangeTable::Range value_range;
      if (!wrapper_.FindOrInsertToTrie(value, kFindOnly, false, &value_node,
                                       &value_buffer_, &inserted) ||
          !ReadRange(value_buffer_, &value_range) ||
          !wrapper_.RemovePhrase(key_node, value_node, &key_range) ||
          !wrapper_.RemovePhrase(key_node, value_node, &value_range) ||
          !wrapper_.UpdateTrieValueOrRemove(key, key_range, &key_buffer_) ||
          !wrapper_.UpdateTrieValueOrRemove(value, value_range, &value_buffer_)) {
        return false;
      }
    }
    dictionary_->CountEntries(-1);
    return true;
  }

  void Destroy() override { delete this; }

 private:
  ~EditorImpl() override = default;

  const proto::MutableDictionaryMetaData& meta_data() const {
    return dictionary_->meta_data_;
  }
  // Built without value fingerprints, the trie holds only the range word.
  uint64_t TrieValueSize() const {
    return kRangeWordBytes +
           (meta_data().value_fingerprint_enabled() ? kFingerprintBytes : 0);
  }

  bool BuildPhrase(uint32_t key_node, uint32_t value_node,
                   const MemoryChunk& payload) {
    char* const bytes = phrase_.GetBasePointer();
    if (bytes == nullptr ||
        payload.GetSize() > phrase_.GetSize() - stmd::kPhraseHeaderBytes) {
      return false;
    }
    phrase_.SetZeroMemory();
    std::memcpy(bytes + stmd::kKeyWordOffset, &key_node, 4);
    std::memcpy(bytes + stmd::kValueWordOffset, &value_node, 4);
    if (payload.GetSize() > 0) {
      std::memcpy(bytes + stmd::kPhraseHeaderBytes,
                  payload.GetConstBasePointer(), payload.GetSize());
    }
    return true;
  }

  bool AddOrUpdate(absl::string_view key, absl::string_view value,
                   const MemoryChunk& payload, InsertionType type) {
    const bool key_fingerprint = meta_data().key_fingerprint_enabled();
    const bool value_fingerprint = meta_data().value_fingerprint_enabled();
    uint32_t key_node = 0;
    bool key_inserted = false;
    if (key == value) {
      if (!wrapper_.FindOrInsertToTrie(key, type,
                                       key_fingerprint || value_fingerprint,
                                       &key_node, &key_buffer_,
                                       &key_inserted)) {
        return false;
      }
      const bool done = AddOrUpdateSelf(key, key_node, payload, type);
      if (!done) wrapper_.UndoInsertion(*dictionary_->trie_, key, key_inserted);
      return done;
    }
    uint32_t value_node = 0;
    bool value_inserted = false;
    bool found_again = false;
    bool done =
        wrapper_.FindOrInsertToTrie(key, type, key_fingerprint, &key_node,
                                    &key_buffer_, &key_inserted) &&
        wrapper_.FindOrInsertToTrie(value, type, value_fingerprint,
                                    &value_node, &value_buffer_,
                                    &value_inserted) &&
        // Inserting the value may have moved the key's node.
        (type != kInsertWhenMissing ||
         wrapper_.FindOrInsertToTrie(key, kFindOnly, false, &key_node,
                                     &key_buffer_, &found_again)) &&
        AddOrUpdatePair(key, value, key_node, value_node, payload, type);
    if (!done) {
      wrapper_.UndoInsertion(*dictionary_->trie_, value, value_inserted);
      wrapper_.UndoInsertion(*dictionary_->trie_, key, key_inserted);
    }
    return done;
  }

  bool AddOrUpdateSelf(absl::string_view key, uint32_t node,
                       const MemoryChunk& payload, InsertionType type) {
    RangeTable::Range range;
    if (!ReadRange(key_buffer_, &range)) return false;
    if (wrapper_.LookupAndUpdatePhrase(range, node, node, &payload)) {
      wrapper_.MaybeSortRange(range);
      return true;
    }
    int phrase_id = 0;
    if (type != kInsertWhenMissing || range.length >= kMaxRangeLength ||
        !BuildPhrase(node, node, payload) ||
        !wrapper_.AppendPhrase(phrase_, &phrase_id) ||
        !wrapper_.InsertSortedPhraseId(phrase_id, &range) ||
        !WriteToTrieValue(&range, false, nullptr, nullptr, &key_buffer_) ||
        !wrapper_.trie_editor()->Update(key, key_buffer_)) {
      return false;
    }
    dictionary_->CountEntries(1);
    return true;
  }

  bool AddOrUpdatePair(absl::string_view key, absl::string_view value,
                       uint32_t key_node, uint32_t value_node,
                       const MemoryChunk& payload, InsertionType type) {
    RangeTable::Range key_range;
    RangeTable::Range value_range;
    if (!ReadRange(key_buffer_, &key_range) ||
        !ReadRange(value_buffer_, &value_range)) {
      return false;
    }
    if (wrapper_.LookupAndUpdatePhrase(key_range, key_node, value_node,
                                       &payload)) {
      // The phrase is listed in both ranges.
      wrapper_.MaybeSortRange(key_range);
      wrapper_.MaybeSortRange(value_range);
      return true;
    }
    int phrase_id = 0;
    if (type != kInsertWhenMissing || key_range.length >= kMaxRangeLength ||
        value_range.length >= kMaxRangeLength ||
        !BuildPhrase(key_node, value_node, payload) ||
        !wrapper_.AppendPhrase(phrase_, &phrase_id) ||
        !wrapper_.InsertSortedPhraseId(phrase_id, &key_range) ||
        !wrapper_.InsertSortedPhraseId(phrase_id, &value_range) ||
        !WriteToTrieValue(&key_range, false, nullptr, nullptr, &key_buffer_) ||
        !WriteToTrieValue(&value_range, false, nullptr, nullptr,
                          &value_buffer_) ||
        !wrapper_.trie_editor()->Update(key, key_buffer_) ||
        !wrapper_.trie_editor()->Update(value, value_buffer_)) {
      return false;
    }
    dictionary_->CountEntries(1);
    return true;
  }

  SingleTrieMutableDictionary* const dictionary_;
  DestroyingPtr<TrieInterface::Editor> trie_editor_;
  DestroyingPtr<TrieInterface::Iterator> trie_iterator_;
  StorageWrapper wrapper_;
  NodeIdUpdator updator_;
  MemoryChunk phrase_;
  MemoryChunk key_buffer_;
  MemoryChunk value_buffer_;
};

// The dictionary.

SingleTrieMutableDictionary::SingleTrieMutableDictionary() = default;

SingleTrieMutableDictionary::SingleTrieMutableDictionary(
    const proto::MutableDictionaryMetaData& meta_data, TrieInterface* trie,
    RangeTable* range_table, PhraseTableInterface* phrase_table)
    : MutableDictionaryBase(meta_data),
      trie_(trie),
      range_table_(range_table),
      phrase_table_(phrase_table) {
  loaded_ =
      trie_ != nullptr && range_table_ != nullptr && phrase_table_ != nullptr;
}

SingleTrieMutableDictionary::~SingleTrieMutableDictionary() = default;

absl::Status SingleTrieMutableDictionary::LoadParts(
    const MemoryChunk& chunk, const proto::MutableDictionaryMetaData& meta_data,
    uint64_t* position) {
  using mutable_dictionary_internal::LoadError;
  std::unique_ptr<TrieInterface> trie =
      mutable_dictionary_internal::LoadNamedTrie(chunk, position);
  if (trie == nullptr) {
    return LoadError(kClassName, "Failed to load the trie.");
  }
  std::unique_ptr<RangeTable> ranges =
      mutable_dictionary_internal::LoadRangeTable(chunk, position);
  if (ranges == nullptr) {
    return LoadError(kClassName, "Failed to load the range table.");
  }
  std::unique_ptr<PhraseTableInterface> phrases =
      mutable_dictionary_internal::LoadNamedPhraseTable(
          chunk, stmd::PhraseLength(meta_data), position);
  if (phrases == nullptr) {
    return LoadError(kClassName, "Failed to load the phrase table.");
  }
  trie_ = std::move(trie);
  range_table_ = std::move(ranges);
  phrase_table_ = std::move(phrases);
  return absl::OkStatus();
}

bool SingleTrieMutableDictionary::PersistParts(
    StoragePersisterInterface* persister) const {
  using namespace mutable_dictionary_internal;  // NOLINT: the part writers
  return PersistNamedTrie(*trie_, persister) &&
         PersistRangeTable(*range_table_, persister) &&
         PersistNamedPhraseTable(*phrase_table_, persister);
}

uint64_t SingleTrieMutableDictionary::PartsSize() const {
  using namespace mutable_dictionary_internal;  // NOLINT: the part sizes
  return NamedTrieSize(*trie_) + RangeTableSize(*range_table_) +
         NamedPhraseTableSize(*phrase_table_);
}

DictionaryInterface::Iterator* SingleTrieMutableDictionary::GetKeyIterator(
    LookupType lookup_type) const {
  TrieInterface::Iterator* const trie_iterator =
      TrieIteratorOf(trie_.get(), lookup_type);
  return trie_iterator == nullptr
             ? nullptr
             : new stmd::KeyIteratorImpl<stmd::DFSIteratorBase>(
                   this, trie_iterator);
}

DictionaryInterface::Iterator* SingleTrieMutableDictionary::GetValueIterator(
    LookupType lookup_type) const {
  TrieInterface::Iterator* const trie_iterator =
      TrieIteratorOf(trie_.get(), lookup_type);
  return trie_iterator == nullptr
             ? nullptr
             : new stmd::ValueIteratorImpl<stmd::DFSIteratorBase>(
                   this, trie_iterator);
}

DictionaryInterface::BFSIterator*
SingleTrieMutableDictionary::GetBFSKeyIterator(
    const BFSIteratorOptions& options) const {
  TrieInterface::BFSIterator* const trie_iterator =
      TrieBFSIteratorOf(trie_.get(), options);
  if (trie_iterator == nullptr) return nullptr;
  if (options.payload_scorer) {
    return new stmd::BFSKeyMergeSortIterator(this, trie_iterator, options);
  }
  return new stmd::KeyIteratorImpl<stmd::BFSIteratorBase>(this,
                                                          trie_iterator);
}

bool SingleTrieMutableDictionary::GetPhraseByEntryId(uint64_t entry_id,
                                                     const char** phrase,
                                                     uint64_t* length) const {
  return loaded_ && GetPhraseOfNode(*trie_, *range_table_, *phrase_table_,
                                    entry_id, phrase, length);
}

bool SingleTrieMutableDictionary::GetCorrespondingNodeIdByEntryId(
    uint64_t entry_id, uint32_t* node) const {
  const char* phrase = nullptr;
  uint64_t length = 0;
  stmd::PhraseNodes nodes;
  if (!GetPhraseByEntryId(entry_id, &phrase, &length) ||
      !stmd::ReadPhraseNodes(phrase, length, &nodes)) {
    return false;
  }
  *node = IsKeyEntryId(entry_id) ? nodes.value : nodes.key;
  return true;
}

bool SingleTrieMutableDictionary::GetKey(uint64_t entry_id,
                                         std::string* key) const {
  uint32_t other = 0;
  if (!GetCorrespondingNodeIdByEntryId(entry_id, &other)) return false;
  return trie_->GetKey(IsKeyEntryId(entry_id) ? NodeOfEntryId(entry_id) : other,
                       key);
}

bool SingleTrieMutableDictionary::GetValue(uint64_t entry_id,
                                           std::string* value) const {
  uint32_t other = 0;
  if (!GetCorrespondingNodeIdByEntryId(entry_id, &other)) return false;
  return trie_->GetKey(IsKeyEntryId(entry_id) ? other : NodeOfEntryId(entry_id),
                       value);
}

bool SingleTrieMutableDictionary::GetKeyValuePayload(
    uint64_t entry_id, MemoryChunk* payload) const {
  const char* phrase = nullptr;
  uint64_t length = 0;
  return GetPhraseByEntryId(entry_id, &phrase, &length) &&
         CopyPhraseTail(phrase, length, stmd::kPhraseHeaderBytes, payload);
}

bool SingleTrieMutableDictionary::GetValuePayload(
    uint64_t /*entry_id*/, MemoryChunk* /*payload*/) const {
  return false;
}

bool SingleTrieMutableDictionary::GetValueFingerprint(
    uint64_t entry_id, uint16_t* fingerprint) const {
  uint32_t other = 0;
  return GetCorrespondingNodeIdByEntryId(entry_id, &other) &&
         GetFingerprintOfNode(
             IsKeyEntryId(entry_id) ? other : NodeOfEntryId(entry_id),
             fingerprint);
}

bool SingleTrieMutableDictionary::GetFingerprintOfNode(
    uint32_t node, uint16_t* fingerprint) const {
  MemoryChunk trie_value;
  return loaded_ && meta_data_.value_fingerprint_enabled() &&
         GetTrieValue(*trie_, node, &trie_value) &&
         ReadFingerprint(trie_value, fingerprint);
}

int SingleTrieMutableDictionary::GetCorrespondingSize(
    uint64_t entry_id) const {
  RangeTable::Range range;
  return loaded_ && GetRangeOfNode(*trie_, NodeOfEntryId(entry_id), &range)
             ? range.length
             : 0;
}

bool SingleTrieMutableDictionary::GetKeyValuePayloadByString(
    absl::string_view key, absl::string_view value,
    MemoryChunk* payload) const {
  uint32_t key_node = 0;
  uint32_t value_node = 0;
  RangeTable::Range range;
  int32_t position = 0;
  const char* phrase = nullptr;
  uint64_t length = 0;
  return loaded_ && trie_->GetNodeId(key, &key_node) &&
         trie_->GetNodeId(value, &value_node) &&
         GetRangeOfNode(*trie_, key_node, &range) &&
         stmd::LookupNodeIdInPhraseTable(*range_table_, *phrase_table_, range,
                                         key_node, value_node, &position,
                                         nullptr) &&
         GetPhraseByRangeTablePosition(*range_table_, *phrase_table_,
                                       int64_t{range.start} + position,
                                       nullptr, &phrase, &length) &&
         CopyPhraseTail(phrase, length, stmd::kPhraseHeaderBytes, payload);
}

DictionaryInterface::Editor* SingleTrieMutableDictionary::Edit() const {
  if (!loaded_) return nullptr;
  DestroyingPtr<TrieInterface::Editor> editor(trie_->Edit());
  DestroyingPtr<TrieInterface::Iterator> iterator(
      trie_->GetKeyIterator(TrieInterface::kExactMatch));
  if (editor == nullptr || iterator == nullptr) return nullptr;
  // An editor changes the dictionary it is made from.
  return new EditorImpl(const_cast<SingleTrieMutableDictionary*>(this),
                        editor.release(), iterator.release());
}

bool SingleTrieMutableDictionary::IsValidEntry(
    const absl::string_view* key, const absl::string_view* value,
    const MemoryChunk* key_value_payload,
    const MemoryChunk* value_payload) const {
  if (!loaded_ || !HasKeyValuePayloadSize(key_value_payload)) return false;
  if (value_payload != nullptr && value_payload->GetSize() != 0) return false;
  return (key == nullptr || trie_->IsValidKey(*key)) &&
         (value == nullptr || trie_->IsValidKey(*value));
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
