#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_GENERATION_MODEL_ITERATORS_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_GENERATION_MODEL_ITERATORS_H_

// Iterators over all dictionaries of a GenerationModel at once: one merged
// EntryData per word, deduplicated by the word's 16-bit fingerprint.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_interface.h"
#include "i18n/input/engine/hmm/internal/storage/generation_model.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"

namespace i18n_input {
namespace engine {
namespace hmm {

// Keeps one depth-first dictionary iterator per dictionary at the depth of
// the query.
class DFSMergerIterator {
 public:
  struct Item {
    uint64_t dictionary_index;
    int32_t dictionary_type;
    int32_t data_source_type;
    int32_t token_category;
    DictionaryInterface::Iterator* iterator;
    const DictionaryInterface* dictionary;
  };

  // Over every dictionary of the model that offers an iterator.
  DFSMergerIterator(const GenerationModel* model,
                    DictionaryInterface::LookupType lookup_type,
                    bool key_mode);
  DFSMergerIterator(const DFSMergerIterator&) = delete;
  DFSMergerIterator& operator=(const DFSMergerIterator&) = delete;
  ~DFSMergerIterator();

  bool Push(int category, absl::string_view segment);
  bool Pop();
  void Reset();
  // The item positioned on an entry, or null when none is.
  const Item* current_item() const {
    return current_ < items_.size() ? &items_[current_] : nullptr;
  }
  // Moves the current item to its next entry.
  void Advance();
  uint64_t depth() const { return depth_; }
  DictionaryInterface::LookupType lookup_type() const { return lookup_type_; }

 private:
  void PrepareNextValidIter();

  uint64_t depth_ = 0;
  uint64_t current_ = 0;
  std::vector<Item> items_;
  DictionaryInterface::LookupType lookup_type_;
};

template <typename Merger>
class ManagerIteratorBase {
 protected:
  ManagerIteratorBase(const GenerationModel* model, bool key_mode)
      : model_(model), quantizer_(&model->quantizer()), key_mode_(key_mode) {}

  const GenerationModel* const model_;
  const Quantizer* const quantizer_;
  const bool key_mode_;
  MemoryChunk key_value_payload_;
  MemoryChunk value_payload_;
};

// The merged entries of one query, chained per 16-bit value fingerprint;
// values read to tell apart words of one fingerprint are cached by entry
// id. `Item` has the fields `EntryData data` and `int32_t next`.
template <typename Item>
class MergedEntryTable {
 public:
  explicit MergedEntryTable(const GenerationModel* model);

  void Clear();
  // The index of the entry holding the value of `entry_id` that
  // `admits(item)` accepts, or of `make_item()` appended when none does;
  // an entry found from another dictionary is no longer single-source.
  // `fingerprint` is the stored one, or null to compute it from the value;
  // -1 when that value cannot be read.
  template <typename Admits, typename MakeItem>
  int32_t FindOrAdd(uint64_t entry_id, const uint16_t* fingerprint,
                    Admits admits, MakeItem make_item);
  bool ReadValue(uint64_t entry_id, const std::string** value);

  std::vector<Item>& entries() { return entries_; }
  const std::vector<Item>& entries() const { return entries_; }

 private:
  const GenerationModel* const model_;
  std::map<uint64_t, std::string> value_cache_;
  std::vector<Item> entries_;
  std::vector<int32_t> bucket_heads_;
  std::vector<uint16_t> used_buckets_;
};

// All merged words of the current depth-first query.
class DFSManagerIterator : public ManagerIteratorBase<DFSMergerIterator> {
 public:
  using EntryData = GenerationModelInterface::EntryData;

  DFSManagerIterator(const GenerationModel* model,
                     DictionaryInterface::LookupType lookup_type,
                     bool key_mode);
  DFSManagerIterator(const DFSManagerIterator&) = delete;
  DFSManagerIterator& operator=(const DFSManagerIterator&) = delete;
  ~DFSManagerIterator();

  // Category -1 admits every dictionary.
  bool Push(int category, absl::string_view segment);
  void Pop();
  void Reset();
  bool Done() const {
    return current_ >= static_cast<int32_t>(merged_.entries().size());
  }
  void Next() {
    if (!Done()) ++current_;
  }
  bool GetTokenIds(std::vector<uint64_t>* ids) const;
  bool GetWord(std::string* word);
  bool GetEntryData(EntryData* entry) const;
  void Destroy() { delete this; }

 private:
  struct Item {
    EntryData data;
    int32_t next;
  };

  void PrepareMatchedEntries();
  void ClearEntries();

  DFSMergerIterator merger_;
  MergedEntryTable<Item> merged_;
  int32_t current_ = 0;
};

// At most two merged entries for one pushed word: the full-word one first.
class ExactMatchValueIterator
    : public ManagerIteratorBase<DFSMergerIterator> {
 public:
  using EntryData = GenerationModelInterface::EntryData;

  explicit ExactMatchValueIterator(const GenerationModel* model);

  bool Push(int category, absl::string_view word);
  void Pop();
  void Reset();
  bool Done() const { return !has_full_word_entry_ && !has_other_entry_; }
  void Next();
  bool GetWord(std::string* word) const;
  bool GetEntryData(EntryData* entry) const;

 private:
  void PrepareMatchedEntry();

  DFSMergerIterator merger_;
  bool has_full_word_entry_ = false;
  bool has_other_entry_ = false;
  EntryData full_word_entry_;
  EntryData other_entry_;
  std::string value_;
};

class TokenIteratorImpl : public GenerationModelInterface::TokenIterator {
 public:
  explicit TokenIteratorImpl(DFSManagerIterator* manager) : manager_(manager) {}

  bool PushTokenString(int category, absl::string_view token) override {
    return manager_->Push(category, token);
  }
  void Pop() override { manager_->Pop(); }
  bool GetTokenIds(std::vector<uint64_t>* ids) const override {
    return manager_->GetTokenIds(ids);
  }
  bool GetWord(std::string* word) override { return manager_->GetWord(word); }
  bool GetEntryData(
      GenerationModelInterface::EntryData* entry) const override {
    return manager_->GetEntryData(entry);
  }
  bool Done() const override { return manager_->Done(); }
  void Next() override { manager_->Next(); }
  void Reset() override { manager_->Reset(); }
  void Destroy() override { delete this; }

 private:
  ~TokenIteratorImpl() override { manager_->Destroy(); }

  DFSManagerIterator* const manager_;
};

template <typename Manager>
class WordIteratorImpl : public GenerationModelInterface::WordIterator {
 public:
  explicit WordIteratorImpl(Manager* manager) : manager_(manager) {}

  bool PushWord(absl::string_view word) override {
    return manager_->Push(-1, word);
  }
  void Pop() override { manager_->Pop(); }
  bool GetTokenIds(std::vector<uint64_t>*) const override { return false; }
  bool GetWord(std::string* word) override { return manager_->GetWord(word); }
  bool GetEntryData(
      GenerationModelInterface::EntryData* entry) const override {
    return manager_->GetEntryData(entry);
  }
  bool Done() const override { return manager_->Done(); }
  void Next() override { manager_->Next(); }
  void Reset() override { manager_->Reset(); }
  void Destroy() override { delete this; }

 private:
  ~WordIteratorImpl() override { delete manager_; }

  Manager* const manager_;
};

// Decides the order in which the breadth-first dictionary iterators'
// entries are consumed: one after the other, or ranked across them.
class BFSMergerIterator {
 public:
  struct Item {
    uint64_t dictionary_index;
    int32_t dictionary_type;
    int32_t token_category;
    int32_t data_source_type;
    DictionaryInterface::BFSIterator* iterator;
    const DictionaryInterface* dictionary;
    const proto::GenerationModelSetting::DictionarySetting* setting;
  };

  BFSMergerIterator(const GenerationModel* model,
                    const GenerationModelInterface::BFSIteratorOptions& options,
                    bool key_mode);
  BFSMergerIterator(const BFSMergerIterator&) = delete;
  BFSMergerIterator& operator=(const BFSMergerIterator&) = delete;
  ~BFSMergerIterator();

  void Add(int category, const BFSIteratorInput& input);
  void PrepareEntries(int vertex);
  void ResetFrom(int vertex);
  bool Done() const { return current_ >= items_.size(); }
  uint64_t current() const { return current_; }
  const Item& item(uint64_t index) const { return items_[index]; }
  size_t item_count() const { return items_.size(); }
  // Moves past the current item's entry.
  void Advance();
  void SetPrunerFactory(BFSPrunerFactoryInterface* factory);

 private:
  bool Less(uint64_t left, uint64_t right) const;
  void PointToTheNextValidIterator();
  void PointToTheNextHighestEntry();
  void AdjustHeap();
  void Exhaust() {
    current_ = items_.size();
    heap_.clear();
  }

  bool ranked_ = false;
  int32_t prepared_vertex_ = 0;
  uint64_t current_ = 0;
  std::vector<Item> items_;
  std::vector<std::unique_ptr<BFSPrunerInterface>> pruners_;
  std::vector<uint64_t> heap_;
};

// Merged words whose keys end at the prepared vertex.
class BFSIteratorImpl : public GenerationModelInterface::BFSIterator,
                        public ManagerIteratorBase<BFSMergerIterator> {
 public:
  using EntryData = GenerationModelInterface::EntryData;

  BFSIteratorImpl(const GenerationModel* model,
                  const GenerationModelInterface::BFSIteratorOptions& options,
                  bool key_mode);

  void Add(int category, const BFSIteratorInput& input) override {
    merger_.Add(category, input);
  }
  void PrepareEntries(int vertex) override;
  void ResetFrom(int vertex) override { merger_.ResetFrom(vertex); }
  bool GetReversedLatticeEdgePath(
      uint64_t path_id,
      std::vector<lib::lattice::EdgeStub>* path) const override;
  bool GetPathWeight(uint64_t path_id, float* weight) const override;
  // Both answer false when done.
  bool GetWord(std::string* word) override;
  bool GetEntryData(EntryData* entry) const override;
  bool Done() const override {
    return current_ >= static_cast<int32_t>(merged_.entries().size());
  }
  void Next() override {
    if (!Done()) ++current_;
  }
  void SetPrunerFactory(BFSPrunerFactoryInterface* factory) override {
    merger_.SetPrunerFactory(factory);
  }
  void Destroy() override { delete this; }

 private:
  struct Item {
    EntryData data;
    int32_t start_vertex;
    int32_t next;
  };

  ~BFSIteratorImpl() override;
  void ClearEntries();

  BFSMergerIterator merger_;
  MergedEntryTable<Item> merged_;
  int32_t current_ = 0;
  const int32_t max_entries_;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_GENERATION_MODEL_ITERATORS_H_
