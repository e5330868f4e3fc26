#include "i18n/input/engine/hmm/internal/storage/static_dictionary_builder_base.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

#include "absl/log/log.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_utils.h"
#include "i18n/input/engine/hmm/internal/storage/trie_factory.h"
#include "i18n/input/engine/lib/internal/memory_chunk_utils.h"
#include "util/bits/bits.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace static_dictionary_builder_internal {

namespace {

// Entry ids and basic trie values keep a key's value index in this many
// low bits below the 32-bit trie value.
using TrieValueType = uint32_t;

bool KeyIsNonEmptyBeforeEmpty(const Entry& a, const Entry& b) {
  return !a.key.empty() && b.key.empty();
}

}  // namespace

bool PreCheck(const Options& options, const std::vector<Entry>& entries) {
  if (entries.empty()) {
    LOG(WARNING) << "There is no input entries.";
    return false;
  }
  if (!TrieFactory::IsValidTypeName(options.key_set_options.trie_type)) {
    LOG(ERROR) << "Invalid underlying trie type for keys: "
               << options.key_set_options.trie_type;
    return false;
  }
  if (!TrieFactory::IsValidTypeName(options.value_set_options.trie_type)) {
    LOG(ERROR) << "Invalid underlying trie type for values: "
               << options.value_set_options.trie_type;
    return false;
  }
  // The compact forms index rows by key node id, which must run from 0 to
  // the number of keys - 1.
  if (options.build_compact_dictionary &&
      options.key_set_options.trie_type != "MarisaTrie" &&
      options.key_set_options.trie_type != "DartsCloneTrie") {
    LOG(ERROR) << "Invalid underlying trie type for compacted dictionary.";
    return false;
  }
  return true;
}

void SortEntries(const Options& options, bool stable,
                 std::vector<Entry>* entries) {
  if (stable) {
    std::stable_sort(entries->begin(), entries->end(),
                     options.entry_compare_func);
  } else {
    std::sort(entries->begin(), entries->end(), options.entry_compare_func);
  }
  std::stable_sort(entries->begin(), entries->end(), KeyIsNonEmptyBeforeEmpty);
}

// The sizes are checked before they are narrowed to the 32-bit argument.
bool EntryCountWithinLimit(size_t entries) {
  constexpr int kEntryBits =
      sizeof(TrieValueType) * 8 - dictionary_utils::kNumValuesPerKeyBits;
  if (entries >= (uint64_t{1} << kEntryBits) ||
      Bits::Log2Ceiling(static_cast<uint32_t>(entries) + 1) > kEntryBits) {
    LOG(ERROR) << "Check failed: Bits::Log2Ceiling(entries.size() + 1) <= "
                  "sizeof(TrieValueType) * 8 - "
                  "dictionary_utils::kNumValuesPerKeyBits";
    return false;
  }
  return true;
}

bool ValuesPerKeyWithinLimit(size_t values) {
  if (values >= (uint64_t{1} << dictionary_utils::kNumValuesPerKeyBits) ||
      Bits::Log2Ceiling(static_cast<uint32_t>(values) + 1) >
          dictionary_utils::kNumValuesPerKeyBits) {
    LOG(ERROR) << "Check failed: Bits::Log2Ceiling(kv_size + 1) <= "
                  "dictionary_utils::kNumValuesPerKeyBits";
    return false;
  }
  return true;
}

bool GroupEntriesByKey(const std::vector<Entry>& entries,
                       bool check_values_per_key, std::vector<Range>* ranges,
                       std::vector<EntryMetaInfo>* meta_infos) {
  ranges->clear();
  meta_infos->clear();
  meta_infos->reserve(entries.size());
  Range current;
  for (size_t i = 0; i < entries.size(); ++i) {
    const absl::string_view key = entries[i].key;
    if (i > 0 && key != entries[i - 1].key) {
      const absl::string_view previous = entries[i - 1].key;
      if (!key.empty() && key < previous) {
        LOG(ERROR) << "The input entries should be sorted by using key string "
                   << "as the primary key. Error is " << key << " after "
                   << previous;
        return false;
      }
      if (!previous.empty()) {
        if (check_values_per_key && !ValuesPerKeyWithinLimit(current.count)) {
          return false;
        }
        ranges->push_back(current);
      }
      current.start = i;
      current.count = 0;
    }
    EntryMetaInfo meta_info;
    meta_info.key_entry_index = ranges->size();
    meta_info.entry_index = i;
    meta_info.index_in_key = current.count;
    meta_infos->push_back(meta_info);
    ++current.count;
  }
  if (!entries.empty() && !entries.back().key.empty()) {
    if (check_values_per_key && !ValuesPerKeyWithinLimit(current.count)) {
      return false;
    }
    ranges->push_back(current);
  }
  return true;
}

void LogTotals(size_t keys, size_t pairs) {
  LOG(INFO) << "totally " << keys << " keys with " << pairs
            << " key-value pairs.";
}

TrieInterface* BuildTrie(
    const DictionaryBuilderInterface::KeySetOptions& options, int value_size,
    std::vector<TrieEntry>* entries) {
  TrieBuilderInterface::Options trie_options;
  trie_options.alphabet = options.alphabet;
  trie_options.wildcard = options.reserved_char;
  trie_options.value_length = value_size;
  std::unique_ptr<TrieBuilderInterface> builder(
      TrieBuilderFactory::CreateBuilderByTrieName(options.trie_type));
  if (builder == nullptr) return nullptr;
  return builder->Build(trie_options, entries);
}

int DetectValuePayloadSize(const std::vector<Entry>& entries) {
  uint64_t longest = 0;
  for (const Entry& entry : entries) {
    const char* const bytes = entry.value_payload.GetConstBasePointer();
    uint64_t size = bytes == nullptr ? 0 : entry.value_payload.GetSize();
    while (size > 0 && bytes[size - 1] == '\0') --size;
    longest = std::max(longest, size);
  }
  return static_cast<int>(
      std::min<uint64_t>(longest, std::numeric_limits<int32_t>::max()));
}

bool TrieEntriesByNodeId(const std::vector<TrieEntry>& trie_entries,
                         std::vector<size_t>* entry_of_node) {
  constexpr size_t kNone = ~size_t{0};
  entry_of_node->assign(trie_entries.size(), kNone);
  for (size_t i = 0; i < trie_entries.size(); ++i) {
    const uint32_t node = trie_entries[i].node_id;
    if (node >= trie_entries.size() || (*entry_of_node)[node] != kNone) {
      LOG(ERROR) << "Key node ids do not run from 0 to the number of keys: "
                 << node;
      return false;
    }
    (*entry_of_node)[node] = i;
  }
  return true;
}

bool AllocateZeroedChunk(uint64_t size, const char* failure,
                         MemoryChunk* chunk) {
  *chunk = MemoryChunk();
  if (size > 0 &&
      (!chunk->Resize(size) || chunk->GetBasePointer() == nullptr)) {
    LOG(ERROR) << failure;
    return false;
  }
  return true;
}

MemoryChunk PackedRangeChunk(uint64_t start, uint64_t count) {
  const TrieValueType packed = static_cast<TrieValueType>(
      start << dictionary_utils::kNumValuesPerKeyBits | count);
  return memory_chunk_utils::ToMemoryChunk(packed);
}

uint64_t EntryIdOf(uint32_t key_node, uint64_t index_in_key) {
  if (index_in_key > DictionaryInterface::kMaxEntryIdOffset) return 0;
  return DictionaryInterface::KeyEntryId(key_node,
                                         static_cast<uint32_t>(index_in_key));
}

}  // namespace static_dictionary_builder_internal
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
