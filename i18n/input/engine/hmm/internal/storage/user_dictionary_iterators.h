// The iterators a user dictionary hands out. They wrap the mutable
// dictionary's so that decoders never see a pair of count 0 (a tombstone or
// an emptied pair) and read scores computed from counts instead of the
// stored six bytes. The traverse iterator serves the owner: it visits every
// pair, tombstones included, and decodes the stored record.
//
// Wrappers read the dictionary's encoder, quantizer and count unlocked: the
// owner holds the dictionary's mutex while using them and destroys them
// before changing the dictionary.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_USER_DICTIONARY_ITERATORS_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_USER_DICTIONARY_ITERATORS_H_

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_interface.h"
#include "i18n/input/engine/hmm/internal/storage/mutable_dictionary_iterator_base.h"
#include "i18n/input/engine/hmm/internal/storage/trie_interface.h"
#include "i18n/input/engine/hmm/internal/storage/user_dictionary.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"

namespace i18n_input {
namespace engine {
namespace hmm {

template <typename I>
class UserDictionary::IteratorBase {
 public:
  virtual ~IteratorBase() {
    if (iterator_ != nullptr) iterator_->Destroy();
  }
  // Moves the wrapped iterator to the first pair the wrapper shows.
  virtual void FindNextValidEntry() = 0;

 protected:
  // Takes `iterator`.
  IteratorBase(const UserDictionary* dictionary, I* iterator)
      : dictionary_(dictionary), iterator_(iterator) {}

  // The count of the wrapped iterator's current pair, decoded through
  // `scratch`; false when unreadable.
  bool CurrentCount(MemoryChunk* scratch, int* count,
                    int* key_type = nullptr) const {
    return iterator_->GetKeyValuePayload(scratch) &&
           dictionary_->payload_encoder()->FromPayload(
               *scratch, count, nullptr, nullptr, nullptr, nullptr, key_type);
  }
  // Moves on to the first pair of a count above 0, keeping that count.
  void SkipEmptyPairs(MemoryChunk* scratch, int* count) {
    while (!iterator_->Done()) {
      if (CurrentCount(scratch, count) && *count > 0) return;
      iterator_->Next();
    }
  }

  const UserDictionary* const dictionary_;
  I* const iterator_;
};

class UserDictionary::DFSIteratorBase
    : public IteratorBase<DictionaryInterface::Iterator>,
      public DictionaryInterface::Iterator {
 public:
  using WrappedIterator = DictionaryInterface::Iterator;

  bool Push(absl::string_view key) override {
    const bool pushed = iterator_->Push(key);
    if (pushed) FindNextValidEntry();
    return pushed;
  }
  // Pop and Reset skip nothing afterwards.
  bool Pop() override { return iterator_->Pop(); }
  int GetNumQuerySegments() const override {
    return iterator_->GetNumQuerySegments();
  }
  bool GetKey(std::string* key) const override {
    return iterator_->GetKey(key);
  }
  bool GetValue(std::string* value) const override {
    return iterator_->GetValue(value);
  }
  bool GetEntryId(uint64_t* entry_id) const override {
    return iterator_->GetEntryId(entry_id);
  }
  bool GetValueFingerprint(uint16_t* fingerprint) const override {
    return iterator_->GetValueFingerprint(fingerprint);
  }
  bool Done() const override { return iterator_->Done(); }
  void Next() override {
    iterator_->Next();
    FindNextValidEntry();
  }
  void Reset() override { iterator_->Reset(); }
  void Destroy() override { delete this; }

 protected:
  using IteratorBase::IteratorBase;
};

class UserDictionary::BFSIteratorBase
    : public IteratorBase<DictionaryInterface::BFSIterator>,
      public DictionaryInterface::BFSIterator {
 public:
  using WrappedIterator = DictionaryInterface::BFSIterator;

  bool Add(const BFSIteratorInput& input) override {
    return iterator_->Add(input);
  }
  void PrepareEntries(int position) override {
    iterator_->PrepareEntries(position);
    FindNextValidEntry();
  }
  void ResetFrom(int position) override { iterator_->ResetFrom(position); }
  bool GetStatusId(uint32_t* status_id) const override {
    return iterator_->GetStatusId(status_id);
  }
  bool GetReversedLatticeEdgePath(
      uint32_t status_id,
      std::vector<lib::lattice::EdgeStub>* path) const override {
    return iterator_->GetReversedLatticeEdgePath(status_id, path);
  }
  bool GetPathRange(uint32_t status_id,
                    lib::lattice::Range* range) const override {
    return iterator_->GetPathRange(status_id, range);
  }
  bool GetPathWeight(uint32_t status_id, float* weight) const override {
    return iterator_->GetPathWeight(status_id, weight);
  }
  bool GetKey(std::string* key) const override {
    return iterator_->GetKey(key);
  }
  bool GetValue(std::string* value) const override {
    return iterator_->GetValue(value);
  }
  bool GetEntryId(uint64_t* entry_id) const override {
    return iterator_->GetEntryId(entry_id);
  }
  bool GetValueFingerprint(uint16_t* fingerprint) const override {
    return iterator_->GetValueFingerprint(fingerprint);
  }
  // GetRankingScore is not forwarded: the wrapped ranking is of the stored
  // bytes, not of scores.
  bool IsKeyExactMatch() const override {
    return iterator_->IsKeyExactMatch();
  }
  void Next() override {
    iterator_->Next();
    FindNextValidEntry();
  }
  bool Done() const override { return iterator_->Done(); }
  void SetPruner(BFSPrunerInterface* pruner) override {
    iterator_->SetPruner(pruner);
  }
  void Destroy() override { delete this; }

 protected:
  using IteratorBase::IteratorBase;
};

// Pairs of a count above 0, with their one-byte score.
template <typename Base>
class UserDictionary::KeyIterator : public Base {
 public:
  KeyIterator(const UserDictionary* dictionary,
              typename Base::WrappedIterator* iterator)
      : Base(dictionary, iterator) {}

  void FindNextValidEntry() override {
    current_count_ = 0;
    this->SkipEmptyPairs(&scratch_, &current_count_);
  }
  bool GetKeyValuePayload(MemoryChunk* payload) const override {
    return this->dictionary_->ConvertKvCountToPayload(current_count_, payload);
  }
  bool GetValuePayload(MemoryChunk* payload) const override {
    return this->iterator_->GetValuePayload(payload);
  }

 private:
  int32_t current_count_ = 0;
  MemoryChunk scratch_;
};

// Values whose counted pairs sum to 1 or more, with the four-byte score of
// the sum; stands on the last pair of each value.
template <typename Base>
class UserDictionary::ValueIterator : public Base {
 public:
  ValueIterator(const UserDictionary* dictionary,
                typename Base::WrappedIterator* iterator)
      : Base(dictionary, iterator) {}

  void FindNextValidEntry() override;
  bool GetKeyValuePayload(MemoryChunk* payload) const override {
    return false;
  }
  bool GetValuePayload(MemoryChunk* payload) const override {
    return this->dictionary_->ConvertValueCountToPayload(current_total_,
                                                         payload);
  }

 private:
  // Sums the counts of the current value's pairs (key type 2 aside) and
  // leaves the wrapped iterator on its last pair.
  void AccumulateValueCount();

  int32_t current_total_ = 0;
  MemoryChunk scratch_;
};

template <typename Base>
void UserDictionary::ValueIterator<Base>::AccumulateValueCount() {
  current_total_ = 0;
  // The user dictionary wraps only its mutable dictionary's value
  // iterators, which answer the position; anything else counts nothing.
  using Position = mutable_dictionary_internal::CommonIterator<
      TrieInterface::Iterator>;
  const auto* const position = dynamic_cast<const Position*>(this->iterator_);
  if (position == nullptr) return;
  int64_t total = 0;
  while (!this->iterator_->Done()) {
    const int64_t index = position->GetCorrespondingIndex();
    const int64_t size = position->GetCorrespondingSize();
    if (index + 1 > size) break;
    int count = 0;
    int key_type = 0;
    if (this->CurrentCount(&scratch_, &count, &key_type) && key_type != 2) {
      total += count;
    }
    if (index + 1 == size) break;
    this->iterator_->Next();
  }
  current_total_ = static_cast<int32_t>(
      std::min<int64_t>(total, std::numeric_limits<int32_t>::max()));
}

template <typename Base>
void UserDictionary::ValueIterator<Base>::FindNextValidEntry() {
  current_total_ = 0;
  while (!this->iterator_->Done()) {
    AccumulateValueCount();
    if (current_total_ >= 1) return;
    this->iterator_->Next();
  }
}

// The pairs of the pushed values, count 0 skipped; for collecting keys.
class UserDictionary::TraverseByEntryValueIterator : public DFSIteratorBase {
 public:
  TraverseByEntryValueIterator(const UserDictionary* dictionary,
                               DictionaryInterface::Iterator* iterator)
      : DFSIteratorBase(dictionary, iterator) {}

  void FindNextValidEntry() override {
    int count = 0;
    SkipEmptyPairs(&scratch_, &count);
  }
  bool GetKeyValuePayload(MemoryChunk* payload) const override;
  bool GetValuePayload(MemoryChunk* payload) const override;

 private:
  MemoryChunk scratch_;
};

// Every pair of the dictionary, tombstones included.
class UserDictionary::TraverseIterator {
 public:
  // Takes `iterator`, a prefix key iterator, and pushes the empty key.
  TraverseIterator(const UserDictionary* dictionary,
                   DictionaryInterface::Iterator* iterator);
  ~TraverseIterator();
  TraverseIterator(const TraverseIterator&) = delete;
  TraverseIterator& operator=(const TraverseIterator&) = delete;

  bool Done() const { return iterator_->Done(); }
  void Next() { iterator_->Next(); }
  // Without the update day.
  bool GetData(std::string* key, std::string* value, int* count,
               bool* modified, bool* all_full_tokens, bool* target_key,
               int* key_type) const;
  bool GetEntry(Entry* entry) const;
  void Destroy() { delete this; }

 private:
  const UserDictionary* const dictionary_;
  DictionaryInterface::Iterator* const iterator_;
  mutable MemoryChunk scratch_;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_USER_DICTIONARY_ITERATORS_H_
