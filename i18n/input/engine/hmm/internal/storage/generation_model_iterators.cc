#include "i18n/input/engine/hmm/internal/storage/generation_model_iterators.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

#include "i18n/input/engine/hmm/internal/storage/dictionary_utils.h"
#include "i18n/input/engine/lib/internal/coding_utils.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using EntryData = GenerationModelInterface::EntryData;
constexpr int32_t kGenerationSystemType =
    proto::DictionaryDataSetting::SYSTEM_DICTIONARY;
constexpr int32_t kGenerationUserType =
    proto::DictionaryDataSetting::USER_DICTIONARY;
constexpr int32_t kGenerationOptionalType =
    proto::DictionaryDataSetting::OPTIONAL_DICTIONARY;
constexpr size_t kGenerationBucketCount = 65536;
constexpr size_t kGenerationReservedEntries = 1024;

// What one dictionary entry's payloads say.
struct GenerationPayload {
  float key_score = 0.0f;
  float value_score = 0.0f;
  int32_t lm_word_id = 0;
  uint32_t flag_byte = 0;
  int32_t extra_payload = 0;
};

// Up to the first 8 payload bytes as a little-endian number; missing bytes
// are zero.
uint64_t GenerationPayloadBits(const MemoryChunk& payload) {
  const char* bytes = payload.GetConstBasePointer();
  const size_t size =
      bytes == nullptr ? 0 : std::min<uint64_t>(payload.GetSize(), 8);
  uint64_t bits = 0;
  for (size_t i = 0; i < size; ++i) {
    bits |= uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
  }
  return bits;
}

template <typename DictionaryIterator>
GenerationPayload ReadGenerationPayload(const DictionaryIterator& iterator,
                                        int32_t dictionary_type,
                                        bool key_mode, bool read_value_always,
                                        uint32_t user_dictionary_word_id,
                                        const Quantizer& quantizer,
                                        MemoryChunk* key_value_payload,
                                        MemoryChunk* value_payload) {
  GenerationPayload payload;
  if (iterator.GetKeyValuePayload(key_value_payload)) {
    payload.key_score =
        -quantizer.Decode(GenerationPayloadBits(*key_value_payload) & 0xFF);
  }
  const bool skip_value =
      !read_value_always && key_mode &&
      (dictionary_type == kGenerationUserType ||
       dictionary_type == kGenerationOptionalType);
  if (!skip_value) {
    const uint64_t bits = iterator.GetValuePayload(value_payload)
                              ? GenerationPayloadBits(*value_payload)
                              : 0;
    payload.value_score = -quantizer.Decode(bits & 0xFF);
    payload.lm_word_id = static_cast<int32_t>((bits >> 8) & 0xFFFFFF);
    payload.flag_byte = static_cast<uint32_t>((bits >> 32) & 0xFF);
    payload.extra_payload = static_cast<int32_t>(bits >> 40);
  }
  if (dictionary_type == kGenerationUserType) {
    payload.lm_word_id = static_cast<int32_t>(user_dictionary_word_id);
  }
  return payload;
}

void RebaseRelativeScores(float key_score, EntryData* entry) {
  if (entry->user_key_score != EntryData::kInvalidScore) {
    entry->user_score = entry->user_key_score - key_score;
  }
  if (entry->optional_key_score != EntryData::kInvalidScore) {
    entry->optional_score = entry->optional_key_score - key_score;
  }
}

// Merges the user and optional scores, the same in every iteration style.
void MergeSecondaryScores(int32_t dictionary_type, bool key_mode,
                          uint64_t entry_id, const GenerationPayload& payload,
                          bool full_words, EntryData* entry) {
  if (dictionary_type == kGenerationOptionalType) {
    if (key_mode) {
      if (entry->optional_key_score == EntryData::kInvalidScore ||
          entry->optional_key_score < payload.key_score) {
        entry->optional_key_score = payload.key_score;
        entry->optional_score = payload.key_score - entry->key_score;
      }
    } else if (entry->optional_score == EntryData::kInvalidScore ||
               entry->optional_score < payload.value_score) {
      entry->optional_score = payload.value_score;
    }
  } else {
    if (key_mode) {
      entry->user_key_score = payload.key_score;
      entry->user_score = payload.key_score - entry->key_score;
    } else {
      entry->user_score = payload.value_score;
    }
    if (entry->lm_word_id == 0) entry->lm_word_id = payload.lm_word_id;
    entry->user_dictionary_index = static_cast<int32_t>(entry_id & 0xFF);
  }
  if (entry->entry_id == EntryData::kInvalidEntryId) entry->entry_id = entry_id;
  entry->full_words = full_words;
}

void UpdateDFSEntryData(int32_t dictionary_type, bool key_mode,
                        bool exact_lookup, uint64_t entry_id,
                        const GenerationPayload& payload, bool full_words,
                        EntryData* entry) {
  if (dictionary_type == kGenerationOptionalType ||
      dictionary_type == kGenerationUserType) {
    MergeSecondaryScores(dictionary_type, key_mode, entry_id, payload,
                         full_words, entry);
  } else if (dictionary_type == kGenerationSystemType) {
    const bool keep = entry->value_score > payload.value_score ||
                      (entry->value_score == payload.value_score &&
                       entry->key_score > payload.key_score);
    if (!keep) {
      entry->entry_id = entry_id;
      entry->lm_word_id = payload.lm_word_id;
      entry->extra_payload = payload.extra_payload;
      entry->full_words = full_words;
      entry->exact_match = exact_lookup;
      entry->key_score = payload.key_score;
      entry->value_score = payload.value_score;
      RebaseRelativeScores(payload.key_score, entry);
    }
  }
  entry->flags |= payload.flag_byte;
}

void UpdateExactMatchEntryData(int32_t dictionary_type, uint64_t entry_id,
                               const GenerationPayload& payload,
                               bool full_words, EntryData* entry) {
  if (dictionary_type == kGenerationOptionalType ||
      dictionary_type == kGenerationUserType) {
    MergeSecondaryScores(dictionary_type, /*key_mode=*/false, entry_id,
                         payload, full_words, entry);
  } else if (dictionary_type == kGenerationSystemType) {
    const bool keep = entry->value_score > payload.value_score ||
                      (entry->value_score == payload.value_score &&
                       entry->key_score > 0.0f);
    if (!keep) {
      entry->entry_id = entry_id;
      entry->lm_word_id = payload.lm_word_id;
      entry->extra_payload = payload.extra_payload;
      entry->full_words = full_words;
      entry->exact_match = true;
      entry->key_score = 0.0f;
      entry->value_score = payload.value_score;
      if (entry->user_key_score != EntryData::kInvalidScore) {
        entry->user_score = entry->user_key_score;
      }
      if (entry->optional_key_score != EntryData::kInvalidScore) {
        entry->optional_score = entry->optional_key_score;
      }
    }
  }
  entry->flags |= payload.flag_byte;
}

// The breadth-first merge of one dictionary entry (path key and weight of
// its search path, whether that path matched the key exactly).
struct BFSCandidate {
  int32_t dictionary_type;
  bool key_mode;
  uint64_t entry_id;
  GenerationPayload payload;
  uint64_t path_id;
  float path_weight;
  bool exact;
  bool full_words;
  bool dictionary_mark;
  uint32_t data_source_mask;
};

void UpdateBFSEntryData(const BFSCandidate& candidate, bool* has_path,
                        EntryData* entry) {
  const bool had_system_score = entry->value_score != EntryData::kInvalidScore;
  const GenerationPayload& payload = candidate.payload;
  auto path_wins = [&](float candidate_weight, float entry_weight) {
    if (candidate.exact != entry->exact_match) return candidate.exact;
    return candidate_weight > entry_weight;
  };
  auto take_path = [&] {
    entry->path_id = candidate.path_id;
    entry->path_weight = candidate.path_weight;
    entry->exact_match = candidate.exact;
    *has_path = true;
  };
  if (candidate.dictionary_type == kGenerationSystemType) {
    if (payload.value_score > entry->value_score) {
      entry->entry_id = candidate.entry_id;
      entry->value_score = payload.value_score;
      entry->lm_word_id = payload.lm_word_id;
      entry->extra_payload = payload.extra_payload;
      entry->full_words = candidate.full_words;
    }
    if (!had_system_score ||
        path_wins(payload.key_score + candidate.path_weight,
                  entry->key_score + entry->path_weight)) {
      entry->key_score = payload.key_score;
      RebaseRelativeScores(payload.key_score, entry);
      take_path();
    }
  } else if (candidate.dictionary_type == kGenerationUserType ||
             candidate.dictionary_type == kGenerationOptionalType) {
    MergeSecondaryScores(candidate.dictionary_type, candidate.key_mode,
                         candidate.entry_id, payload, candidate.full_words,
                         entry);
    if (!had_system_score &&
        (!*has_path ||
         path_wins(candidate.path_weight, entry->path_weight))) {
      take_path();
    }
  }
  entry->flags |= payload.flag_byte;
  entry->data_source_mask |= candidate.data_source_mask;
  entry->dictionary_mark |= candidate.dictionary_mark;
}

}  // namespace

DFSMergerIterator::DFSMergerIterator(
    const GenerationModel* model, DictionaryInterface::LookupType lookup_type,
    bool key_mode)
    : lookup_type_(lookup_type) {
  for (int i = 0; i < model->GetDictionaryNumber(); ++i) {
    const DictionaryInterface* dictionary = model->dictionary(i);
    if (dictionary == nullptr) continue;
    DictionaryInterface::Iterator* iterator =
        key_mode ? dictionary->GetKeyIterator(lookup_type)
                 : dictionary->GetValueIterator(lookup_type);
    if (iterator == nullptr) continue;
    items_.push_back(Item{static_cast<uint64_t>(i), model->dictionary_type(i),
                          model->data_source_type(i),
                          dictionary->GetSupportedTokenCategory(), iterator,
                          dictionary});
  }
  current_ = items_.size();
}

DFSMergerIterator::~DFSMergerIterator() {
  for (Item& item : items_) item.iterator->Destroy();
}

bool DFSMergerIterator::Push(int category, absl::string_view segment) {
  bool accepted = false;
  for (Item& item : items_) {
    if (static_cast<uint64_t>(item.iterator->GetNumQuerySegments()) !=
        depth_) {
      continue;
    }
    if (category != -1 && item.token_category != -1 &&
        item.token_category != category) {
      continue;
    }
    if (item.iterator->Push(segment)) accepted = true;
  }
  if (!accepted) return false;
  ++depth_;
  current_ = 0;
  PrepareNextValidIter();
  return true;
}

bool DFSMergerIterator::Pop() {
  if (depth_ == 0) return false;
  --depth_;
  for (Item& item : items_) {
    if (static_cast<uint64_t>(item.iterator->GetNumQuerySegments()) >
        depth_) {
      item.iterator->Pop();
    }
  }
  return true;
}

void DFSMergerIterator::Reset() {
  for (Item& item : items_) item.iterator->Reset();
  depth_ = 0;
  current_ = 0;
}

void DFSMergerIterator::Advance() {
  if (current_ >= items_.size()) return;
  DictionaryInterface::Iterator* iterator = items_[current_].iterator;
  iterator->Next();
  if (iterator->Done()) PrepareNextValidIter();
}

void DFSMergerIterator::PrepareNextValidIter() {
  while (current_ < items_.size()) {
    const Item& item = items_[current_];
    if (static_cast<uint64_t>(item.iterator->GetNumQuerySegments()) ==
            depth_ &&
        !item.iterator->Done()) {
      return;
    }
    ++current_;
  }
}

template <typename Item>
MergedEntryTable<Item>::MergedEntryTable(const GenerationModel* model)
    : model_(model), bucket_heads_(kGenerationBucketCount, -1) {
  entries_.reserve(kGenerationReservedEntries);
  used_buckets_.reserve(kGenerationReservedEntries);
}

template <typename Item>
void MergedEntryTable<Item>::Clear() {
  value_cache_.clear();
  entries_.clear();
  for (uint16_t bucket : used_buckets_) bucket_heads_[bucket] = -1;
  used_buckets_.clear();
}

template <typename Item>
bool MergedEntryTable<Item>::ReadValue(uint64_t entry_id,
                                       const std::string** value) {
  auto found = value_cache_.find(entry_id);
  if (found == value_cache_.end()) {
    std::string text;
    if (!model_->GetValue(entry_id, &text)) return false;
    found = value_cache_.emplace(entry_id, std::move(text)).first;
  }
  *value = &found->second;
  return true;
}

template <typename Item>
template <typename Admits, typename MakeItem>
int32_t MergedEntryTable<Item>::FindOrAdd(uint64_t entry_id,
                                          const uint16_t* fingerprint,
                                          Admits admits, MakeItem make_item) {
  const std::string* value = nullptr;
  uint16_t bucket = 0;
  if (fingerprint != nullptr) {
    bucket = *fingerprint;
  } else {
    if (!ReadValue(entry_id, &value)) return -1;
    bucket = dictionary_utils::ValueFingerprint(*value);
  }
  int32_t last = -1;
  for (int32_t index = bucket_heads_[bucket]; index >= 0;
       index = entries_[index].next) {
    last = index;
    if (!admits(entries_[index])) continue;
    const std::string* candidate_value = nullptr;
    if (!ReadValue(entries_[index].data.entry_id, &candidate_value)) continue;
    if (value == nullptr && !ReadValue(entry_id, &value)) break;
    if (*candidate_value == *value) {
      EntryData& data = entries_[index].data;
      if ((data.entry_id & 0xFF) != (entry_id & 0xFF)) {
        data.single_source = false;
      }
      return index;
    }
  }
  const int32_t added = static_cast<int32_t>(entries_.size());
  entries_.push_back(make_item());
  entries_.back().next = -1;
  if (last >= 0) {
    entries_[last].next = added;
  } else {
    bucket_heads_[bucket] = added;
    used_buckets_.push_back(bucket);
  }
  return added;
}

DFSManagerIterator::DFSManagerIterator(
    const GenerationModel* model, DictionaryInterface::LookupType lookup_type,
    bool key_mode)
    : ManagerIteratorBase(model, key_mode),
      merger_(model, lookup_type, key_mode),
      merged_(model) {}

DFSManagerIterator::~DFSManagerIterator() = default;

bool DFSManagerIterator::Push(int category, absl::string_view segment) {
  if (!merger_.Push(category, segment)) return false;
  PrepareMatchedEntries();
  return true;
}

void DFSManagerIterator::Pop() {
  current_ = static_cast<int32_t>(merged_.entries().size());
  merger_.Pop();
}

void DFSManagerIterator::Reset() {
  merger_.Reset();
  ClearEntries();
}

void DFSManagerIterator::ClearEntries() {
  merged_.Clear();
  current_ = 0;
}

void DFSManagerIterator::PrepareMatchedEntries() {
  ClearEntries();
  const bool exact_lookup =
      merger_.lookup_type() == DictionaryInterface::kExactMatch;
  for (const DFSMergerIterator::Item* item = merger_.current_item();
       item != nullptr; merger_.Advance(), item = merger_.current_item()) {
    const DictionaryInterface::Iterator& iterator = *item->iterator;
    uint64_t dictionary_entry_id = 0;
    if (!iterator.GetEntryId(&dictionary_entry_id)) continue;
    const uint64_t entry_id = (dictionary_entry_id << 8) | item->dictionary_index;
    const bool full_words = item->dictionary->ValuesAreFullWords();
    uint16_t fingerprint = 0;
    const int32_t target = merged_.FindOrAdd(
        entry_id,
        iterator.GetValueFingerprint(&fingerprint) ? &fingerprint : nullptr,
        [full_words](const Item& candidate) {
          return candidate.data.full_words == full_words;
        },
        [&] {
          Item added{EntryData(), -1};
          added.data.exact_match = exact_lookup;
          added.data.full_words = full_words;
          added.data.data_source_mask =
              ConvertDataSourceTypeToMask(item->data_source_type);
          return added;
        });
    if (target < 0) continue;
    const GenerationPayload payload = ReadGenerationPayload(
        iterator, item->dictionary_type, key_mode_,
        /*read_value_always=*/false, model_->user_dictionary_word_id(),
        *quantizer_, &key_value_payload_, &value_payload_);
    UpdateDFSEntryData(item->dictionary_type, key_mode_, exact_lookup,
                       entry_id, payload, full_words,
                       &merged_.entries()[target].data);
  }
  for (Item& entry : merged_.entries()) {
    model_->interpolator_for(entry.data).InterpolateWordScore(&entry.data);
  }
  current_ = 0;
}

bool DFSManagerIterator::GetTokenIds(std::vector<uint64_t>* ids) const {
  if (Done()) return false;
  std::string key;
  if (!model_->GetKey(merged_.entries()[current_].data.entry_id, &key)) {
    return false;
  }
  std::vector<uint32_t> values;
  if (!coding_utils::DecodeUint32sFromString(key, &values)) return false;
  if (ids != nullptr) ids->insert(ids->end(), values.begin(), values.end());
  return true;
}

bool DFSManagerIterator::GetWord(std::string* word) {
  if (Done()) return false;
  if (word == nullptr) return true;
  const std::string* value = nullptr;
  if (!merged_.ReadValue(merged_.entries()[current_].data.entry_id, &value)) {
    return false;
  }
  *word = *value;
  return true;
}

bool DFSManagerIterator::GetEntryData(EntryData* entry) const {
  if (Done()) return false;
  if (entry != nullptr) *entry = merged_.entries()[current_].data;
  return true;
}

ExactMatchValueIterator::ExactMatchValueIterator(const GenerationModel* model)
    : ManagerIteratorBase(model, /*key_mode=*/false),
      merger_(model, DictionaryInterface::kExactMatch, /*key_mode=*/false) {}

bool ExactMatchValueIterator::Push(int category, absl::string_view word) {
  has_full_word_entry_ = false;
  has_other_entry_ = false;
  if (!merger_.Push(category, word)) return false;
  PrepareMatchedEntry();
  return true;
}

void ExactMatchValueIterator::Pop() {
  has_full_word_entry_ = false;
  has_other_entry_ = false;
  merger_.Pop();
}

void ExactMatchValueIterator::Reset() {
  merger_.Reset();
  has_full_word_entry_ = false;
  has_other_entry_ = false;
}

void ExactMatchValueIterator::Next() {
  if (has_full_word_entry_) {
    has_full_word_entry_ = false;
  } else {
    has_other_entry_ = false;
  }
}

void ExactMatchValueIterator::PrepareMatchedEntry() {
  full_word_entry_ = EntryData();
  other_entry_ = EntryData();
  value_.clear();
  const DFSMergerIterator::Item* first = merger_.current_item();
  if (first != nullptr) first->iterator->GetValue(&value_);
  for (const DFSMergerIterator::Item* item = first; item != nullptr;
       merger_.Advance(), item = merger_.current_item()) {
    const DictionaryInterface::Iterator& iterator = *item->iterator;
    uint64_t dictionary_entry_id = 0;
    if (!iterator.GetEntryId(&dictionary_entry_id)) continue;
    const uint64_t entry_id = (dictionary_entry_id << 8) | item->dictionary_index;
    const bool full_words = item->dictionary->ValuesAreFullWords();
    EntryData* entry = full_words ? &full_word_entry_ : &other_entry_;
    bool& present = full_words ? has_full_word_entry_ : has_other_entry_;
    if (present && (entry->entry_id & 0xFF) != (entry_id & 0xFF)) {
      entry->single_source = false;
    }
    if (!present) {
      entry->data_source_mask =
          ConvertDataSourceTypeToMask(item->data_source_type);
    }
    present = true;
    const GenerationPayload payload = ReadGenerationPayload(
        iterator, item->dictionary_type, /*key_mode=*/false,
        /*read_value_always=*/true, model_->user_dictionary_word_id(),
        *quantizer_, &key_value_payload_, &value_payload_);
    UpdateExactMatchEntryData(item->dictionary_type, entry_id, payload,
                              full_words, entry);
  }
  if (has_full_word_entry_) {
    model_->interpolator_for(full_word_entry_)
        .InterpolateWordScore(&full_word_entry_);
  }
  if (has_other_entry_) {
    model_->interpolator_for(other_entry_).InterpolateWordScore(&other_entry_);
  }
}

bool ExactMatchValueIterator::GetWord(std::string* word) const {
  if (Done()) return false;
  if (word != nullptr) *word = value_;
  return true;
}

bool ExactMatchValueIterator::GetEntryData(EntryData* entry) const {
  if (Done()) return false;
  if (entry != nullptr) {
    *entry = has_full_word_entry_ ? full_word_entry_ : other_entry_;
  }
  return true;
}

BFSMergerIterator::BFSMergerIterator(
    const GenerationModel* model,
    const GenerationModelInterface::BFSIteratorOptions& options,
    bool key_mode)
    : ranked_(key_mode && options.max_entries > 0) {
  const Quantizer* quantizer = &model->quantizer();
  for (int i = 0; i < model->GetDictionaryNumber(); ++i) {
    const DictionaryInterface* dictionary = model->dictionary(i);
    if (dictionary == nullptr) continue;
    DictionaryInterface::BFSIteratorOptions dictionary_options;
    dictionary_options.allow_epsilon = options.allow_epsilon;
    dictionary_options.allow_duplicate = options.allow_duplicate;
    dictionary_options.trie_search_option_1 = options.trie_search_option_1;
    dictionary_options.lookup_type = options.lookup_type;
    dictionary_options.push_from_root = options.push_from_root;
    dictionary_options.trie_search_option_2 = options.trie_search_option_2;
    dictionary_options.trie_search_option_3 = options.trie_search_option_3;
    dictionary_options.trie_search_option_4 = options.trie_search_option_4;
    dictionary_options.non_exact_match_penalty =
        options.non_exact_match_penalty;
    dictionary_options.best_path_recorder = options.best_path_recorder;
    dictionary_options.payload_scorer = options.payload_scorer;
    dictionary_options.trie_pointer_option = options.trie_pointer_option;
    dictionary_options.max_multi_edge_results = options.max_multi_edge_results;
    const auto* setting = model->dictionary_setting(i);
    if (setting != nullptr) {
      dictionary_options.trie_search_option_1 =
          std::max(options.trie_search_option_1,
                   setting->min_prefix_match_input_count());
      dictionary_options.push_from_root =
          setting->no_restart_on_continuation();
      // A stored uint32 beyond int32 means no limit, like 0.
      const uint32_t limit = setting->search_option_value();
      dictionary_options.max_multi_edge_results =
          limit > static_cast<uint32_t>(INT32_MAX) ? 0
                                                   : static_cast<int32_t>(limit);
    }
    if (key_mode && options.max_entries >= 1 &&
        model->dictionary_type(i) == kGenerationSystemType) {
      dictionary_options.payload_scorer =
          [quantizer](const MemoryChunk& key_value_payload,
                      const MemoryChunk& value_payload) {
            if (value_payload.GetConstBasePointer() == nullptr ||
                value_payload.GetSize() == 0) {
              return 0.0f;
            }
            return -quantizer->Decode(GenerationPayloadBits(key_value_payload) &
                                      0xFF) -
                   quantizer->Decode(GenerationPayloadBits(value_payload) &
                                     0xFF);
          };
    }
    DictionaryInterface::BFSIterator* iterator =
        key_mode ? dictionary->GetBFSKeyIterator(dictionary_options)
                 : dictionary->GetBFSValueIterator(dictionary_options);
    if (iterator == nullptr) continue;
    items_.push_back(Item{static_cast<uint64_t>(i), model->dictionary_type(i),
                          dictionary->GetSupportedTokenCategory(),
                          model->data_source_type(i), iterator, dictionary,
                          setting});
  }
  pruners_.resize(items_.size());
  current_ = 0;
}

BFSMergerIterator::~BFSMergerIterator() {
  // The dictionary iterators hold the pruners; they go first.
  for (Item& item : items_) item.iterator->Destroy();
}

void BFSMergerIterator::Add(int category, const BFSIteratorInput& input) {
  for (Item& item : items_) {
    if (category == -1 || item.token_category == -1 ||
        item.token_category == category) {
      item.iterator->Add(input);
    }
  }
  if (input.end_vertex <= prepared_vertex_) Exhaust();
}

void BFSMergerIterator::PrepareEntries(int vertex) {
  heap_.clear();
  for (uint64_t i = 0; i < items_.size(); ++i) {
    items_[i].iterator->PrepareEntries(vertex);
    if (ranked_ && !items_[i].iterator->Done()) heap_.push_back(i);
  }
  prepared_vertex_ = vertex;
  if (!ranked_) {
    current_ = 0;
    PointToTheNextValidIterator();
    return;
  }
  if (heap_.empty()) {
    Exhaust();
    return;
  }
  std::make_heap(heap_.begin(), heap_.end(),
                 [this](uint64_t left, uint64_t right) {
                   return Less(left, right);
                 });
  current_ = heap_.front();
}

bool BFSMergerIterator::Less(uint64_t left, uint64_t right) const {
  const float left_score = items_[left].iterator->GetRankingScore();
  const float right_score = items_[right].iterator->GetRankingScore();
  if (left_score != right_score) return left_score < right_score;
  return !items_[left].dictionary->ValuesAreFullWords() &&
         items_[right].dictionary->ValuesAreFullWords();
}

void BFSMergerIterator::PointToTheNextValidIterator() {
  while (current_ < items_.size() && items_[current_].iterator->Done()) {
    ++current_;
  }
}

void BFSMergerIterator::Advance() {
  if (Done()) return;
  DictionaryInterface::BFSIterator* iterator = items_[current_].iterator;
  iterator->Next();
  if (!ranked_) {
    if (iterator->Done()) PointToTheNextValidIterator();
    return;
  }
  PointToTheNextHighestEntry();
}

void BFSMergerIterator::PointToTheNextHighestEntry() {
  if (heap_.empty()) {
    Exhaust();
    return;
  }
  if (items_[heap_.front()].iterator->Done()) {
    if (heap_.size() == 1) {
      Exhaust();
      return;
    }
    heap_.front() = heap_.back();
    heap_.pop_back();
  }
  AdjustHeap();
  current_ = heap_.front();
}

void BFSMergerIterator::AdjustHeap() {
  size_t parent = 0;
  while (true) {
    size_t child = 2 * parent + 1;
    if (child >= heap_.size()) return;
    if (child + 1 < heap_.size() && Less(heap_[child], heap_[child + 1])) {
      ++child;
    }
    if (!Less(heap_[parent], heap_[child])) return;
    std::swap(heap_[parent], heap_[child]);
    parent = child;
  }
}

void BFSMergerIterator::ResetFrom(int vertex) {
  for (Item& item : items_) item.iterator->ResetFrom(vertex);
  for (auto& pruner : pruners_) {
    if (pruner != nullptr) pruner->ResetFrom(vertex);
  }
  if (prepared_vertex_ >= vertex) Exhaust();
}

void BFSMergerIterator::SetPrunerFactory(BFSPrunerFactoryInterface* factory) {
  pruners_.resize(items_.size());
  if (factory == nullptr) return;
  for (size_t i = 0; i < items_.size(); ++i) {
    BFSPrunerInterface* pruner = factory->CreatePruner();
    if (pruner == nullptr) continue;
    items_[i].iterator->SetPruner(pruner);
    pruners_[i].reset(pruner);
  }
}

BFSIteratorImpl::BFSIteratorImpl(
    const GenerationModel* model,
    const GenerationModelInterface::BFSIteratorOptions& options,
    bool key_mode)
    : ManagerIteratorBase(model, key_mode),
      merger_(model, options, key_mode),
      merged_(model),
      max_entries_(options.max_entries) {}

BFSIteratorImpl::~BFSIteratorImpl() = default;

void BFSIteratorImpl::ClearEntries() {
  merged_.Clear();
  current_ = 0;
}

void BFSIteratorImpl::PrepareEntries(int vertex) {
  merger_.PrepareEntries(vertex);
  ClearEntries();
  if (max_entries_ >= 1) {
    merged_.entries().reserve(static_cast<size_t>(max_entries_));
  }
  std::vector<bool> has_path;
  uint64_t path_key = 0;
  int32_t range_start = -1;
  float path_weight = 0.0f;
  for (; !merger_.Done() &&
         (max_entries_ < 1 ||
          static_cast<int32_t>(merged_.entries().size()) < max_entries_);
       merger_.Advance()) {
    const uint64_t position = merger_.current();
    const BFSMergerIterator::Item& item = merger_.item(position);
    const DictionaryInterface::BFSIterator& iterator = *item.iterator;
    uint64_t dictionary_entry_id = 0;
    if (!iterator.GetEntryId(&dictionary_entry_id)) continue;
    const uint64_t entry_id =
        (dictionary_entry_id << 8) | item.dictionary_index;
    uint32_t status_id = 0;
    if (iterator.GetStatusId(&status_id)) {
      const uint64_t key = (uint64_t{status_id} << 8) | position;
      if (key != path_key) {
        lib::lattice::Range range;
        range_start = iterator.GetPathRange(status_id, &range) ? range.start : 0;
        iterator.GetPathWeight(status_id, &path_weight);
        path_key = key;
      }
    }
    const GenerationPayload payload = ReadGenerationPayload(
        iterator, item.dictionary_type, key_mode_,
        /*read_value_always=*/false, model_->user_dictionary_word_id(),
        *quantizer_, &key_value_payload_, &value_payload_);
    const bool full_words =
        item.dictionary->ValuesAreFullWords() ||
        (payload.flag_byte & EntryData::kFullWordInBreadthFirstSearch) != 0;
    uint16_t fingerprint = 0;
    const int32_t target = merged_.FindOrAdd(
        entry_id,
        iterator.GetValueFingerprint(&fingerprint) ? &fingerprint : nullptr,
        [range_start, full_words](const Item& candidate) {
          return candidate.start_vertex == range_start &&
                 candidate.data.full_words == full_words;
        },
        [&] {
          has_path.push_back(false);
          Item added{EntryData(), range_start, -1};
          added.data.full_words = full_words;
          return added;
        });
    if (target < 0) continue;
    const BFSCandidate candidate{
        item.dictionary_type,
        key_mode_,
        entry_id,
        payload,
        path_key,
        path_weight,
        iterator.IsKeyExactMatch(),
        full_words,
        item.setting == nullptr || item.setting->entry_flag(),
        ConvertDataSourceTypeToMask(item.data_source_type)};
    bool path_taken = has_path[target];
    UpdateBFSEntryData(candidate, &path_taken,
                       &merged_.entries()[target].data);
    has_path[target] = path_taken;
  }
  for (Item& entry : merged_.entries()) {
    model_->interpolator_for(entry.data).InterpolateWordScore(&entry.data);
  }
  current_ = 0;
}

bool BFSIteratorImpl::GetReversedLatticeEdgePath(
    uint64_t path_id, std::vector<lib::lattice::EdgeStub>* path) const {
  const uint64_t position = path_id & 0xFF;
  if (position >= merger_.item_count()) return false;
  return merger_.item(position).iterator->GetReversedLatticeEdgePath(
      static_cast<uint32_t>(path_id >> 8), path);
}

bool BFSIteratorImpl::GetPathWeight(uint64_t path_id, float* weight) const {
  const uint64_t position = path_id & 0xFF;
  if (position >= merger_.item_count()) return false;
  return merger_.item(position).iterator->GetPathWeight(
      static_cast<uint32_t>(path_id >> 8), weight);
}

bool BFSIteratorImpl::GetWord(std::string* word) {
  if (Done()) return false;
  if (word == nullptr) return true;
  const std::string* value = nullptr;
  if (!merged_.ReadValue(merged_.entries()[current_].data.entry_id, &value)) {
    return false;
  }
  *word = *value;
  return true;
}

bool BFSIteratorImpl::GetEntryData(EntryData* entry) const {
  if (Done()) return false;
  if (entry != nullptr) *entry = merged_.entries()[current_].data;
  return true;
}

GenerationModelInterface::TokenIteratorPtr GenerationModel::GetTokenIterator(
    DictionaryInterface::LookupType lookup_type) const {
  return TokenIteratorPtr(new TokenIteratorImpl(GetKeyIterator(lookup_type)));
}

DFSManagerIterator* GenerationModel::GetKeyIterator(
    DictionaryInterface::LookupType lookup_type) const {
  return new DFSManagerIterator(this, lookup_type, /*key_mode=*/true);
}

GenerationModelInterface::WordIteratorPtr GenerationModel::GetWordIterator(
    DictionaryInterface::LookupType lookup_type) const {
  if (lookup_type == DictionaryInterface::kExactMatch) {
    return WordIteratorPtr(new WordIteratorImpl<ExactMatchValueIterator>(
        GetExactMatchValueIterator()));
  }
  return WordIteratorPtr(
      new WordIteratorImpl<DFSManagerIterator>(GetPrefixValueIterator()));
}

ExactMatchValueIterator* GenerationModel::GetExactMatchValueIterator() const {
  return new ExactMatchValueIterator(this);
}

GenerationModelInterface::BFSIteratorPtr GenerationModel::GetBFSTokenIterator(
    const BFSIteratorOptions& options) const {
  return BFSIteratorPtr(new BFSIteratorImpl(this, options, /*key_mode=*/true));
}

GenerationModelInterface::BFSIteratorPtr GenerationModel::GetBFSWordIterator(
    const BFSIteratorOptions& options) const {
  return BFSIteratorPtr(new BFSIteratorImpl(this, options, /*key_mode=*/false));
}

DFSManagerIterator* GenerationModel::GetPrefixValueIterator() const {
  return new DFSManagerIterator(this, DictionaryInterface::kPrefixMatch,
                                /*key_mode=*/false);
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
