#include "i18n/input/engine/hmm/internal/storage/word_id_table.h"

#include <algorithm>
#include <cstring>

#include "absl/log/log.h"
#include "absl/status/status.h"
#include "absl/strings/match.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "i18n/input/engine/hmm/internal/storage/marisa_trie.h"
#include "i18n/input/engine/hmm/internal/storage/trie_builder_factory.h"
#include "i18n/input/engine/lib/internal/buffer_utils.h"
#include "i18n/input/engine/lib/internal/storage_utils.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

const auto kWordIdTableRegistration =
    RegisterDataModel<WordIDTable>("WordIDTable", {"WordIDTable"}, __FILE__);

constexpr uint64_t kWordIdTableAlignment = 8;

absl::Status WordIdTableError(absl::string_view message) {
  return absl::InternalError(absl::StrCat("[WordIDTable] ", message));
}

// Special ids, all unset.
MemoryChunk UnsetSpecialIds(size_t bytes) {
  MemoryChunk chunk;
  if (chunk.Resize(bytes)) {
    std::memset(chunk.GetBasePointer(), 0xFF, bytes);
  }
  return chunk;
}

}  // namespace

WordIDTable::WordIDTable() : WordIDTable(false) {}

WordIDTable::WordIDTable(bool with_class_ids)
    : special_id_chunk_size_(with_class_ids
                                 ? kSpecialWordIdChunkSize
                                 : kSpecialWordIdChunkSizeWithNoClassIds),
      word_id_table_(new FlatVector<32>),
      trie_id_table_(new FlatVector<32>) {
  special_ids_ = UnsetSpecialIds(special_id_chunk_size_);
}

WordIDTable::~WordIDTable() = default;

absl::StatusOr<size_t> WordIDTable::LoadFromMemoryChunk(
    const MemoryChunk& chunk, const std::string& load_option) {
  word_trie_.reset();
  word_id_table_.reset(new FlatVector<32>);
  trie_id_table_.reset(new FlatVector<32>);
  has_word_trie_ = false;
  word_id_policy_ = 0;

  const char* const bytes = chunk.GetConstBasePointer();
  const uint64_t size = chunk.GetSize();
  if (size < special_id_chunk_size_) {
    return WordIdTableError("chunk doesn't have enough data.");
  }
  special_ids_ = chunk.GetSubChunk(0, special_id_chunk_size_);
  uint64_t position = special_id_chunk_size_;
  uint32_t has_word_trie = 0;
  if (!buffer_utils::ReadFromPtr(bytes, size, sizeof(has_word_trie), &position,
                                 &has_word_trie)) {
    return WordIdTableError("Failed to read in the has_word_trie flag.");
  }
  has_word_trie_ = has_word_trie != 0;
  if (!buffer_utils::ReadFromPtr(bytes, size, sizeof(word_id_policy_),
                                 &position, &word_id_policy_)) {
    return WordIdTableError("Failed to read in the word_id_policy.");
  }
  if (!has_word_trie_) return position;

  if (!buffer_utils::ReadFromPtr(bytes, size, sizeof(starting_word_id_),
                                 &position, &starting_word_id_)) {
    return WordIdTableError("Failed to read in the starting_word_id.");
  }
  std::unique_ptr<MarisaTrie> trie(new MarisaTrie);
  if (engine::storage_utils::LoadModelFromMemoryChunkAligned(
          chunk, kWordIdTableAlignment, &position, trie.get()) == 0) {
    return WordIdTableError("Failed to load the word string trie.");
  }
  word_trie_ = std::move(trie);
  if (word_id_policy_ == 0) return position;
  if (engine::storage_utils::LoadModelFromMemoryChunkAligned(
          chunk, kWordIdTableAlignment, &position, word_id_table_.get()) == 0) {
    return WordIdTableError("Failed to load word id table.");
  }
  if (engine::storage_utils::LoadModelFromMemoryChunkAligned(
          chunk, kWordIdTableAlignment, &position, trie_id_table_.get()) == 0) {
    return WordIdTableError("Failed to load trie id table.");
  }
  return position;
}

bool WordIDTable::Persist(StoragePersisterInterface* persister) const {
  if (persister == nullptr || (has_word_trie_ && word_trie_ == nullptr)) {
    return false;
  }
  for (size_t slot = 0; slot < NumSpecialIds(); ++slot) {
    if (GetSpecialWordID(static_cast<SpecialWordIDType>(slot)) == kUnsetId) {
      LOG(WARNING) << "Invalid ID for special id type: " << slot;
    }
  }
  const uint32_t flags[2] = {has_word_trie_ ? 1u : 0u, word_id_policy_};
  if (!persister->Append(special_ids_.GetConstBasePointer(),
                         special_ids_.GetSize()) ||
      !persister->Append(flags, sizeof(flags))) {
    return false;
  }
  if (!has_word_trie_) return true;
  // The 32-bit starting id, sign-extended as stored tables have it.
  const int64_t starting_word_id =
      static_cast<int32_t>(static_cast<uint32_t>(starting_word_id_));
  if (!persister->Append(&starting_word_id, sizeof(starting_word_id)) ||
      !engine::storage_utils::PersistModelAligned(
          *word_trie_, kWordIdTableAlignment, persister)) {
    return false;
  }
  return word_id_policy_ == 0 ||
         (engine::storage_utils::PersistModelAligned(
              *word_id_table_, kWordIdTableAlignment, persister) &&
          engine::storage_utils::PersistModelAligned(
              *trie_id_table_, kWordIdTableAlignment, persister));
}

size_t WordIDTable::GetSerializedSizeInBytes() const {
  size_t size = special_ids_.GetSize() + 8;
  if (!has_word_trie_ || word_trie_ == nullptr) return size;
  size += buffer_utils::PaddedSize(word_trie_->GetSerializedSizeInBytes(),
                                   kWordIdTableAlignment) +
          8;
  if (word_id_policy_ != 0) {
    size += buffer_utils::PaddedSize(word_id_table_->GetSerializedSizeInBytes(),
                                     kWordIdTableAlignment) +
            buffer_utils::PaddedSize(trie_id_table_->GetSerializedSizeInBytes(),
                                     kWordIdTableAlignment);
  }
  return size;
}

bool WordIDTable::SetSpecialWordID(SpecialWordIDType type, uint32_t id) {
  if (type < 0 || static_cast<size_t>(type) >= NumSpecialIds()) return false;
  char* const slots = special_ids_.GetBasePointer();
  if (slots == nullptr) return false;
  std::memcpy(slots + 4 * type, &id, sizeof(id));
  return true;
}

uint32_t WordIDTable::GetSpecialWordID(SpecialWordIDType type) const {
  uint32_t id = kUnsetId;
  if (type >= 0 && static_cast<size_t>(type) < NumSpecialIds()) {
    std::memcpy(&id, special_ids_.GetConstBasePointer() + 4 * type, sizeof(id));
  }
  return id;
}

bool WordIDTable::IsSpecialWordID(uint32_t id) const {
  if (id == kUnsetId) return false;
  for (size_t slot = 0; slot < NumSpecialIds(); ++slot) {
    if (GetSpecialWordID(static_cast<SpecialWordIDType>(slot)) == id) {
      return true;
    }
  }
  return false;
}

bool WordIDTable::ClassRange(uint32_t* first, uint32_t* last) const {
  if (NumSpecialIds() <= kLastClassId) return false;
  *first = GetSpecialWordID(kFirstClassId);
  *last = GetSpecialWordID(kLastClassId);
  // Unset ends make no range: "...-0-0" would otherwise be the id -1.
  return *first != kUnsetId && *last != kUnsetId && *first <= *last;
}

std::unique_ptr<TrieInterface> WordIDTable::BuildWordTrie(
    const std::vector<absl::string_view>& words,
    std::vector<uint32_t>* key_ids) {
  std::vector<TrieBuilderInterface::Entry> entries(words.size());
  for (size_t i = 0; i < words.size(); ++i) {
    entries[i].key = words[i];
    entries[i].values.emplace_back();
  }
  const std::unique_ptr<TrieBuilderInterface> builder(
      TrieBuilderFactory::CreateBuilderByTrieName("MarisaTrie"));
  if (builder == nullptr) return nullptr;
  std::unique_ptr<TrieInterface> trie(
      builder->Build(TrieBuilderInterface::Options(), &entries));
  if (trie == nullptr) return nullptr;
  key_ids->clear();
  for (const TrieBuilderInterface::Entry& entry : entries) {
    key_ids->push_back(entry.node_id);
  }
  return trie;
}

bool WordIDTable::SetWords(uint32_t starting_id,
                           const std::vector<std::string>& words) {
  std::vector<uint32_t> key_ids;
  std::unique_ptr<TrieInterface> trie = BuildWordTrie(
      std::vector<absl::string_view>(words.begin(), words.end()), &key_ids);
  if (trie == nullptr) return false;
  word_trie_ = std::move(trie);
  word_id_table_.reset(new FlatVector<32>);
  trie_id_table_.reset(new FlatVector<32>);
  word_id_policy_ = 0;
  starting_word_id_ = starting_id;
  has_word_trie_ = true;
  return true;
}

bool WordIDTable::SetWordsWithID(
    const std::vector<std::pair<std::string, uint32_t>>& words) {
  std::vector<absl::string_view> keys;
  uint64_t largest_id = 0;
  for (const auto& word : words) {
    if (IsSpecialWordID(word.second)) return false;
    keys.push_back(word.first);
    largest_id = std::max<uint64_t>(largest_id, word.second);
  }
  if (largest_id > kMaxTableWordId) return false;
  std::vector<uint32_t> key_ids;
  std::unique_ptr<TrieInterface> trie = BuildWordTrie(keys, &key_ids);
  if (trie == nullptr) return false;
  std::vector<uint32_t> word_ids(words.size(), 0);
  std::vector<uint32_t> trie_ids(largest_id + 1, 0);
  for (size_t i = 0; i < words.size(); ++i) {
    word_ids[key_ids[i]] = words[i].second;
    trie_ids[words[i].second] = key_ids[i];
  }
  std::unique_ptr<FlatVector<32>> word_id_table(new FlatVector<32>);
  std::unique_ptr<FlatVector<32>> trie_id_table(new FlatVector<32>);
  if (!word_id_table->Build(word_ids) || !trie_id_table->Build(trie_ids)) {
    return false;
  }
  word_trie_ = std::move(trie);
  word_id_table_ = std::move(word_id_table);
  trie_id_table_ = std::move(trie_id_table);
  word_id_policy_ = 1;
  has_word_trie_ = true;
  return true;
}

bool WordIDTable::TrieKeyId(absl::string_view word, uint32_t* key_id) const {
  TrieInterface::Iterator* iterator =
      word_trie_->GetKeyIterator(TrieInterface::kExactMatch);
  if (iterator == nullptr) return false;
  const bool found =
      iterator->Push(word) && !iterator->Done() && iterator->GetNodeId(key_id);
  iterator->Destroy();
  return found;
}

uint32_t WordIDTable::GetWordId(absl::string_view word) const {
  uint32_t first = 0;
  uint32_t last = 0;
  const absl::string_view prefix = kWordClassPrefix;
  int32_t class_index = 0;
  if (ClassRange(&first, &last) && absl::StartsWith(word, prefix) &&
      absl::SimpleAtoi(word.substr(prefix.size()), &class_index) &&
      class_index >= 0 && static_cast<uint32_t>(class_index) <= last - first) {
    return first + static_cast<uint32_t>(class_index);
  }
  uint32_t key_id = 0;
  if (has_word_trie_ && word_trie_ != nullptr && TrieKeyId(word, &key_id)) {
    if (word_id_policy_ == 0) {
      return static_cast<uint32_t>(starting_word_id_) + key_id;
    }
    // A key id past the table is unknown rather than a fatal read.
    if (word_id_policy_ == 1 && key_id < word_id_table_->size()) {
      return word_id_table_->at(key_id);
    }
  }
  return GetSpecialWordID(kUnknownWordId);
}

bool WordIDTable::GetWordString(uint32_t id, std::string* word) const {
  if (word == nullptr) return false;
  uint32_t first = 0;
  uint32_t last = 0;
  if (ClassRange(&first, &last) && first < last && first <= id && id <= last) {
    *word = absl::StrCat(kWordClassPrefix, id - first);
    return true;
  }
  if (!has_word_trie_ || word_trie_ == nullptr) return false;
  if (word_id_policy_ == 1) {
    if (IsSpecialWordID(id) || id >= trie_id_table_->size()) return false;
    return word_trie_->GetKey(trie_id_table_->at(id), word);
  }
  if (word_id_policy_ == 0) {
    // Stored starting ids are 32-bit values, sign-extended.
    const uint32_t starting_id = static_cast<uint32_t>(starting_word_id_);
    if (id < starting_id) return false;
    return word_trie_->GetKey(id - starting_id, word);
  }
  return false;
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
