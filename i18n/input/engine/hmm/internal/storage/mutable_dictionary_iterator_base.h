// The iterator framework of both mutable dictionaries: an iterator walks
// one trie (depth-first or along an input lattice) and expands each trie
// entry into the entries of its range, one per position. A phrase of the
// range is an entry of the iterator when it can be read and, where phrases
// name both nodes, when its word for the iterator's role names the current
// node. Entries whose range is empty are passed over.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_MUTABLE_DICTIONARY_ITERATOR_BASE_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_MUTABLE_DICTIONARY_ITERATOR_BASE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_interface.h"
#include "i18n/input/engine/hmm/internal/storage/mutable_dictionary_utils.h"
#include "i18n/input/engine/hmm/internal/storage/trie_interface.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/phrase_table.h"
#include "i18n/input/engine/lib/internal/range_table.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace mutable_dictionary_internal {

// Phrases of the two-trie dictionary name only the other node.
constexpr int kAnyRole = -1;

// TrieIterator is TrieInterface::Iterator or TrieInterface::BFSIterator.
template <typename TrieIterator>
class CommonIterator {
 public:
  virtual int64_t GetCorrespondingIndex() const { return index_; }
  virtual int64_t GetCorrespondingSize() const { return length_; }

 protected:
  // `side` becomes bit 47 of entry ids; `role_offset` is the byte offset of
  // the phrase word that must name the current node, or kAnyRole. Takes the
  // trie iterator.
  CommonIterator(const RangeTable* range_table,
                 const PhraseTableInterface* phrase_table,
                 TrieIterator* trie_iterator, uint64_t side, int role_offset)
      : range_table_(range_table),
        phrase_table_(phrase_table),
        trie_iterator_(trie_iterator),
        side_(side),
        role_offset_(role_offset) {}
  virtual ~CommonIterator() { trie_iterator_->Destroy(); }

  void ClearRange() {
    start_ = 0;
    length_ = 0;
    index_ = 0;
    phrase_ = nullptr;
    phrase_length_ = 0;
  }

  bool HasPhrase() const { return phrase_ != nullptr; }

  // From the trie iterator's entry on, the first with a non-empty range.
  void ToNextValidCorrespondingRange() {
    ClearRange();
    while (!trie_iterator_->Done()) {
      RangeTable::Range range;
      if (trie_iterator_->GetNodeId(&node_) &&
          trie_iterator_->GetValue(&trie_value_) &&
          ReadRange(trie_value_, &range) && range.length > 0) {
        start_ = range.start;
        length_ = range.length;
        return;
      }
      trie_iterator_->Next();
    }
  }

  // From the current index on, the first phrase that is an entry of this
  // iterator, moving on through the trie when the range has none.
  void ToValidPhrase() {
    while (length_ > 0) {
      for (; index_ < length_; ++index_) {
        if (LoadValidPhrase()) return;
      }
      if (trie_iterator_->Done()) break;
      trie_iterator_->Next();
      ToNextValidCorrespondingRange();
    }
    ClearRange();
  }

  void ToFirstEntry() {
    ToNextValidCorrespondingRange();
    ToValidPhrase();
  }

  // Without a current range (after Pop, Reset or a dropped range) the
  // trie iterator moves on.
  void NextEntry() {
    if (length_ == 0) {
      if (trie_iterator_->Done()) return;
      trie_iterator_->Next();
      ToFirstEntry();
      return;
    }
    ++index_;
    ToValidPhrase();
  }

  bool EntryId(uint64_t* entry_id) const {
    if (!HasPhrase()) return false;
    *entry_id = (side_ << 47) |
                (static_cast<uint64_t>(index_ & 0x1FF) << 32) | node_;
    return true;
  }

  bool PhraseWord(uint64_t offset, uint32_t* word) const {
    return HasPhrase() && ReadUint32At(phrase_, phrase_length_, offset, word);
  }

  bool PhraseTail(uint64_t offset, MemoryChunk* payload) const {
    return HasPhrase() &&
           CopyPhraseTail(phrase_, phrase_length_, offset, payload);
  }

  const RangeTable* const range_table_;
  const PhraseTableInterface* const phrase_table_;
  TrieIterator* const trie_iterator_;
  const uint64_t side_;
  const int role_offset_;
  int64_t start_ = 0;
  int64_t length_ = 0;
  int64_t index_ = 0;
  const char* phrase_ = nullptr;
  uint64_t phrase_length_ = 0;
  uint32_t node_ = 0;  // the trie iterator's current node
  MemoryChunk trie_value_;  // the current node's trie value

 private:
  bool LoadValidPhrase() {
    uint32_t named = 0;
    if (!GetPhraseByRangeTablePosition(*range_table_, *phrase_table_,
                                       start_ + index_, nullptr, &phrase_,
                                       &phrase_length_) ||
        (role_offset_ != kAnyRole &&
         (phrase_length_ < 8 ||
          !ReadUint32At(phrase_, phrase_length_, role_offset_, &named) ||
          named != node_))) {
      phrase_ = nullptr;
      phrase_length_ = 0;
      return false;
    }
    return true;
  }
};

class DFSIteratorBase : public DictionaryInterface::Iterator,
                        public CommonIterator<TrieInterface::Iterator> {
 public:
  using TrieIteratorType = TrieInterface::Iterator;

  bool Push(absl::string_view segment) override {
    const bool pushed = trie_iterator_->Push(segment);
    if (pushed) ToFirstEntry();
    return pushed;
  }
  // Pop and Reset leave no current range until the next Push or Next.
  bool Pop() override {
    ClearRange();
    return trie_iterator_->Pop();
  }
  int GetNumQuerySegments() const override {
    return trie_iterator_->GetNumQuerySegments();
  }
  bool GetEntryId(uint64_t* entry_id) const override {
    return EntryId(entry_id);
  }
  bool Done() const override { return trie_iterator_->Done(); }
  void Next() override { NextEntry(); }
  void Reset() override {
    ClearRange();
    trie_iterator_->Reset();
  }
  void Destroy() override { delete this; }

 protected:
  DFSIteratorBase(const RangeTable* range_table,
                  const PhraseTableInterface* phrase_table,
                  TrieIteratorType* trie_iterator, uint64_t side,
                  int role_offset)
      : CommonIterator(range_table, phrase_table, trie_iterator, side,
                       role_offset) {}
};

class BFSIteratorBase : public DictionaryInterface::BFSIterator,
                        public CommonIterator<TrieInterface::BFSIterator> {
 public:
  using TrieIteratorType = TrieInterface::BFSIterator;

  // The current range is dropped whenever the search moves back to or
  // before the last prepared vertex.
  bool Add(const BFSIteratorInput& input) override {
    if (input.end_vertex <= last_prepared_position_) ClearRange();
    return trie_iterator_->Add(input);
  }
  void PrepareEntries(int position) override {
    ClearRange();
    last_prepared_position_ = position;
    trie_iterator_->PrepareEntries(position);
    ToFirstEntry();
  }
  void ResetFrom(int position) override {
    if (last_prepared_position_ >= position) ClearRange();
    trie_iterator_->ResetFrom(position);
  }
  bool GetStatusId(uint32_t* status_id) const override {
    return trie_iterator_->GetStatusId(status_id);
  }
  bool GetReversedLatticeEdgePath(
      uint32_t status_id,
      std::vector<lib::lattice::EdgeStub>* path) const override {
    return trie_iterator_->GetReversedLatticeEdgePath(status_id, path);
  }
  bool GetPathRange(uint32_t status_id,
                    lib::lattice::Range* range) const override {
    return trie_iterator_->GetPathRange(status_id, range);
  }
  bool GetPathWeight(uint32_t status_id, float* weight) const override {
    return trie_iterator_->GetPathWeight(status_id, weight);
  }
  bool GetKey(std::string* key) const override {
    return trie_iterator_->GetKey(key);
  }
  bool GetEntryId(uint64_t* entry_id) const override {
    return EntryId(entry_id);
  }
  bool IsKeyExactMatch() const override {
    return trie_iterator_->IsKeyExactMatch();
  }
  void Next() override { NextEntry(); }
  bool Done() const override { return trie_iterator_->Done(); }
  void SetPruner(BFSPrunerInterface* pruner) override {
    trie_iterator_->SetPruner(pruner);
  }
  void Destroy() override { delete this; }

 protected:
  BFSIteratorBase(const RangeTable* range_table,
                  const PhraseTableInterface* phrase_table,
                  TrieIteratorType* trie_iterator, uint64_t side,
                  int role_offset)
      : CommonIterator(range_table, phrase_table, trie_iterator, side,
                       role_offset) {}

  int32_t last_prepared_position_ = 0;
};

}  // namespace mutable_dictionary_internal
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_MUTABLE_DICTIONARY_ITERATOR_BASE_H_
