#include "i18n/input/engine/hmm/internal/storage/single_trie_static_dictionary_builder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"
#include "absl/log/log.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_utils.h"
#include "i18n/input/engine/hmm/internal/storage/flat_vector.h"
#include "i18n/input/engine/hmm/internal/storage/single_trie_static_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/static_dictionary_builder_base.h"
#include "i18n/input/engine/lib/internal/bit_vector.h"
#include "i18n/input/engine/lib/internal/memory_chunk_utils.h"
#include "i18n/input/engine/lib/public/sparse_vector.h"

namespace i18n_input {
namespace engine {
namespace hmm {

namespace {

namespace builder_internal = static_dictionary_builder_internal;
using builder_internal::EntryMetaInfo;
using builder_internal::Range;
using builder_internal::TrieEntry;
using ValueToIndex = absl::flat_hash_map<absl::string_view, size_t>;

const auto kSingleTrieStaticDictionaryBuilderRegistration =
    RegisterDictionaryBuilder<SingleTrieStaticDictionaryBuilder>(
        SingleTrieStaticDictionaryBuilder::kClassName,
        SingleTrieStaticDictionary::kClassName, __FILE__);

bool IsIdentityEntry(const DictionaryBuilderInterface::Entry& entry) {
  return entry.key == entry.value;
}

// The data trie node of the key of working entry `index`.
uint32_t KeyNodeOfWorkingEntry(const std::vector<TrieEntry>& trie_entries,
                               const std::vector<EntryMetaInfo>& meta_infos,
                               size_t index) {
  return trie_entries[meta_infos[index].key_entry_index].node_id;
}

// Every value has a non-empty identity entry with a trie entry
// (AppendValueEntries), so the lookups below find one.
uint32_t IdentityNodeOfValue(const ValueToIndex& value_to_index,
                             const std::vector<TrieEntry>& trie_entries,
                             const std::vector<EntryMetaInfo>& meta_infos,
                             absl::string_view value) {
  return KeyNodeOfWorkingEntry(trie_entries, meta_infos,
                               value_to_index.at(value));
}

// The one-byte payload of a row: 0 for an empty payload; false for any
// other length.
bool RowPayloadByte(const MemoryChunk& payload, char* byte) {
  if (payload.GetSize() == 0) {
    *byte = 0;
    return true;
  }
  if (payload.GetSize() != 1) return false;
  *byte = payload.GetConstBasePointer()[0];
  return true;
}

// Whether a key of the compact form has no rows: a value whose only entry
// is itself with a zero payload.
bool StandsForItself(
    const std::vector<DictionaryBuilderInterface::Entry>& working_entries,
    const Range& range) {
  if (range.count != 1) return false;
  const DictionaryBuilderInterface::Entry& entry = working_entries[range.start];
  const MemoryChunk& payload = entry.key_value_payload;
  return IsIdentityEntry(entry) &&
         (payload.GetSize() == 0 ||
          (payload.GetSize() == 1 && payload.GetConstBasePointer()[0] == 0));
}

// A key without rows answers only to the id the dictionary gives it, with
// the index bits all set; index 0 would name a row it does not have.
void MarkEntriesWithoutRows(
    const std::vector<DictionaryBuilderInterface::Entry>& working_entries,
    const std::vector<Range>& ranges,
    const std::vector<TrieEntry>& trie_entries,
    std::vector<DictionaryBuilderInterface::Entry>* entries) {
  absl::flat_hash_set<uint32_t> nodes_without_rows;
  for (size_t i = 0; i < ranges.size(); ++i) {
    if (StandsForItself(working_entries, ranges[i])) {
      nodes_without_rows.insert(trie_entries[i].node_id);
    }
  }
  for (DictionaryBuilderInterface::Entry& entry : *entries) {
    const uint32_t node = DictionaryInterface::NodeOfEntryId(entry.entry_id);
    if (DictionaryInterface::IsKeyEntryId(entry.entry_id) &&
        nodes_without_rows.contains(node)) {
      entry.entry_id = DictionaryInterface::KeyEntryId(
          node, DictionaryInterface::kStandsForItself);
    }
  }
}

}  // namespace

class SingleTrieStaticDictionaryBuilder::BuilderBase {
 public:
  virtual ~BuilderBase() = default;
  virtual SingleTrieStaticDictionary* Build(const Options& options,
                                            std::vector<Entry>* entries) = 0;

 protected:
  // The caller's entries, each value's identity entry appended after them.
  static bool AppendValueEntries(const std::vector<Entry>& entries,
                                 std::vector<Entry>* working_entries);
  static ValueToIndex IndexValues(const std::vector<Entry>& working_entries);
  // The working entries; both lists sorted alike; each value's identity
  // entry. False when the entries cannot make a dictionary.
  static bool PrepareEntries(const Options& options,
                             std::vector<Entry>* entries,
                             std::vector<Entry>* working_entries,
                             ValueToIndex* value_to_index);
  // Null (logged) when no trie is built.
  static TrieInterface* BuildDataTrie(const Options& options, int value_size,
                                      std::vector<TrieEntry>* trie_entries);
  static void FillEntryId(const std::vector<TrieEntry>& trie_entries,
                          const ValueToIndex& value_to_index,
                          const std::vector<EntryMetaInfo>& meta_infos,
                          std::vector<Entry>* working_entries,
                          std::vector<Entry>* entries);
  static MemoryChunk BuildNodeFlagChunk(
      const std::vector<Entry>& working_entries,
      const std::vector<EntryMetaInfo>& meta_infos,
      const std::vector<TrieEntry>& trie_entries);
  static MemoryChunk BuildFingerprintChunk(
      const std::vector<Entry>& working_entries,
      const std::vector<EntryMetaInfo>& meta_infos,
      const std::vector<TrieEntry>& trie_entries);
  static MemoryChunk BuildValuePayloadChunk(
      const std::vector<Entry>& working_entries,
      const std::vector<EntryMetaInfo>& meta_infos,
      const std::vector<TrieEntry>& trie_entries);

  static SingleTrieStaticDictionary::MetaData MakeMetaData(
      const Options& options, bool compact, uint64_t size);
  // The value-side chunks, then the dictionary over everything; takes the
  // trie and the index.
  static SingleTrieStaticDictionary* Assemble(
      const Options& options, SingleTrieStaticDictionary::MetaData meta_data,
      std::unique_ptr<TrieInterface> trie,
      const std::vector<Entry>& working_entries,
      const std::vector<EntryMetaInfo>& meta_infos,
      const std::vector<TrieEntry>& trie_entries,
      const MemoryChunk& key_value_nodes, const MemoryChunk& key_value_payloads,
      std::unique_ptr<SingleTrieStaticDictionary::KeyValueTableIndex> index);
};

class SingleTrieStaticDictionaryBuilder::BasicBuilder : public BuilderBase {
 public:
  SingleTrieStaticDictionary* Build(const Options& options,
                                    std::vector<Entry>* entries) override;

 private:
  static bool GenerateTrieEntries(const Options& options,
                                  const std::vector<Entry>& working_entries,
                                  std::vector<EntryMetaInfo>* meta_infos,
                                  std::vector<TrieEntry>* trie_entries);
  static bool BuildKeyValueTable(const std::vector<Entry>& working_entries,
                                 const std::vector<TrieEntry>& trie_entries,
                                 const std::vector<EntryMetaInfo>& meta_infos,
                                 const ValueToIndex& value_to_index,
                                 MemoryChunk* node_chunk,
                                 MemoryChunk* payload_chunk);
};

class SingleTrieStaticDictionaryBuilder::CompactBuilder : public BuilderBase {
 public:
  SingleTrieStaticDictionary* Build(const Options& options,
                                    std::vector<Entry>* entries) override;

 private:
  static bool GenerateTrieEntries(const Options& options,
                                  const std::vector<Entry>& working_entries,
                                  std::vector<EntryMetaInfo>* meta_infos,
                                  std::vector<TrieEntry>* trie_entries,
                                  std::vector<Range>* ranges);
  static bool BuildKeyValueTableAndIndex(
      const std::vector<Entry>& working_entries,
      const std::vector<TrieEntry>& trie_entries,
      const std::vector<EntryMetaInfo>& meta_infos,
      const ValueToIndex& value_to_index, const std::vector<Range>& ranges,
      MemoryChunk* node_chunk, MemoryChunk* payload_chunk,
      SingleTrieStaticDictionary::KeyValueTableIndex** index);
};

DictionaryInterface* SingleTrieStaticDictionaryBuilder::Build(
    const Options& options, std::vector<Entry>* entries) {
  if (entries == nullptr || !PreCheck(options, *entries)) return nullptr;
  std::unique_ptr<BuilderBase> builder(GetBuilder(options));
  return builder->Build(options, entries);
}

bool SingleTrieStaticDictionaryBuilder::PreCheck(
    const Options& options, const std::vector<Entry>& entries) {
  return builder_internal::PreCheck(options, entries);
}

SingleTrieStaticDictionaryBuilder::BuilderBase*
SingleTrieStaticDictionaryBuilder::GetBuilder(const Options& options) {
  if (options.build_compact_dictionary) return new CompactBuilder;
  return new BasicBuilder;
}

bool SingleTrieStaticDictionaryBuilder::BuilderBase::AppendValueEntries(
    const std::vector<Entry>& entries, std::vector<Entry>* working_entries) {
  absl::flat_hash_map<absl::string_view, absl::flat_hash_set<absl::string_view>>
      key_value_set;
  working_entries->clear();
  working_entries->reserve(entries.size() * 2);
  for (const Entry& entry : entries) {
    // An empty value cannot be a key of the data trie, so it would have no
    // node.
    if (entry.value.empty()) {
      LOG(ERROR) << "Empty value detected: <" << entry.key << ", >.";
      return false;
    }
    if (!key_value_set[entry.key].insert(entry.value).second) {
      LOG(ERROR) << "Duplicated entry detected: <" << entry.key << ", "
                 << entry.value << ">.";
      return false;
    }
    working_entries->push_back(entry);
  }
  for (const Entry& entry : entries) {
    const auto found = key_value_set.find(entry.value);
    if (found != key_value_set.end()) {
      if (found->second.contains(entry.value)) continue;
      LOG(ERROR) << "<V, V> entry \"" << entry.value << ", " << entry.value
                 << "\" is conflict with existing entries.";
      return false;
    }
    working_entries->emplace_back(entry.value, entry.value, MemoryChunk(),
                                  entry.value_payload);
    key_value_set[entry.value].insert(entry.value);
  }
  return true;
}

ValueToIndex SingleTrieStaticDictionaryBuilder::BuilderBase::IndexValues(
    const std::vector<Entry>& working_entries) {
  ValueToIndex value_to_index;
  for (size_t i = 0; i < working_entries.size(); ++i) {
    if (IsIdentityEntry(working_entries[i])) {
      value_to_index.emplace(working_entries[i].value, i);
    }
  }
  return value_to_index;
}

bool SingleTrieStaticDictionaryBuilder::BuilderBase::PrepareEntries(
    const Options& options, std::vector<Entry>* entries,
    std::vector<Entry>* working_entries, ValueToIndex* value_to_index) {
  if (!AppendValueEntries(*entries, working_entries)) return false;
  builder_internal::SortEntries(options, /*stable=*/true, entries);
  builder_internal::SortEntries(options, /*stable=*/true, working_entries);
  *value_to_index = IndexValues(*working_entries);
  return true;
}

TrieInterface* SingleTrieStaticDictionaryBuilder::BuilderBase::BuildDataTrie(
    const Options& options, int value_size,
    std::vector<TrieEntry>* trie_entries) {
  TrieInterface* const trie = builder_internal::BuildTrie(
      options.key_set_options, value_size, trie_entries);
  if (trie == nullptr) LOG(ERROR) << "Failed to build data trie.";
  return trie;
}

void SingleTrieStaticDictionaryBuilder::BuilderBase::FillEntryId(
    const std::vector<TrieEntry>& trie_entries,
    const ValueToIndex& value_to_index,
    const std::vector<EntryMetaInfo>& meta_infos,
    std::vector<Entry>* working_entries, std::vector<Entry>* entries) {
  for (size_t i = 0; i < working_entries->size(); ++i) {
    Entry& entry = (*working_entries)[i];
    const EntryMetaInfo& meta_info = meta_infos[i];
    if (meta_info.key_entry_index < trie_entries.size()) {
      entry.entry_id = builder_internal::EntryIdOf(
          KeyNodeOfWorkingEntry(trie_entries, meta_infos, i),
          meta_info.index_in_key);
    }
    entry.value_node_id = IdentityNodeOfValue(value_to_index, trie_entries,
                                              meta_infos, entry.value);
  }
  // Both lists are sorted alike, the caller's being a sub-list.
  auto caller = entries->begin();
  for (const Entry& working : *working_entries) {
    if (caller == entries->end()) break;
    if (caller->key == working.key && caller->value == working.value) {
      caller->entry_id = working.entry_id;
      caller->value_node_id = working.value_node_id;
      ++caller;
    }
  }
}

MemoryChunk SingleTrieStaticDictionaryBuilder::BuilderBase::BuildNodeFlagChunk(
    const std::vector<Entry>& working_entries,
    const std::vector<EntryMetaInfo>& meta_infos,
    const std::vector<TrieEntry>& trie_entries) {
  // Sized by the largest node id: a "DATrie" numbers nodes by their cell.
  uint32_t largest_node = 0;
  for (const TrieEntry& trie_entry : trie_entries) {
    largest_node = std::max(largest_node, trie_entry.node_id);
  }
  std::vector<uint32_t> flags(
      trie_entries.empty() ? 0 : uint64_t{largest_node} + 1, 0);
  for (size_t i = 0; i < working_entries.size(); ++i) {
    if (IsIdentityEntry(working_entries[i])) {
      flags[KeyNodeOfWorkingEntry(trie_entries, meta_infos, i)] = 1;
    }
  }
  const FlatVector<32> vector(flags);
  return builder_internal::StoredChunkOf(&vector);
}

MemoryChunk
SingleTrieStaticDictionaryBuilder::BuilderBase::BuildFingerprintChunk(
    const std::vector<Entry>& working_entries,
    const std::vector<EntryMetaInfo>& meta_infos,
    const std::vector<TrieEntry>& trie_entries) {
  std::vector<std::pair<uint64_t, unsigned short>> fingerprints;
  for (size_t i = 0; i < working_entries.size(); ++i) {
    if (!IsIdentityEntry(working_entries[i])) continue;
    fingerprints.emplace_back(
        KeyNodeOfWorkingEntry(trie_entries, meta_infos, i),
        dictionary_utils::ValueFingerprint(working_entries[i].value));
  }
  return builder_internal::StoredChunkOf(
      SparseVector<unsigned short>::Build(fingerprints).get());
}

MemoryChunk
SingleTrieStaticDictionaryBuilder::BuilderBase::BuildValuePayloadChunk(
    const std::vector<Entry>& working_entries,
    const std::vector<EntryMetaInfo>& meta_infos,
    const std::vector<TrieEntry>& trie_entries) {
  const uint64_t length =
      builder_internal::DetectValuePayloadSize(working_entries);
  std::vector<std::pair<uint64_t, MemoryChunk>> payloads;
  for (size_t i = 0; i < working_entries.size(); ++i) {
    if (!IsIdentityEntry(working_entries[i])) continue;
    const MemoryChunk& payload = working_entries[i].value_payload;
    // A shorter payload stays empty, and the sparse vector refuses the set.
    payloads.emplace_back(
        KeyNodeOfWorkingEntry(trie_entries, meta_infos, i),
        payload.GetSize() < length
            ? MemoryChunk()
            : memory_chunk_utils::ToMemoryChunkOfSize(payload, length));
  }
  return builder_internal::StoredChunkOf(
      SparseVector<MemoryChunk>::Build(payloads).get());
}

SingleTrieStaticDictionary::MetaData
SingleTrieStaticDictionaryBuilder::BuilderBase::MakeMetaData(
    const Options& options, bool compact, uint64_t size) {
  SingleTrieStaticDictionary::MetaData meta_data;
  meta_data.trie_type = options.key_set_options.trie_type;
  meta_data.size = static_cast<int32_t>(size);
  meta_data.token_category =
      static_cast<int32_t>(options.supported_token_category);
  meta_data.has_key_value_index = compact;
  meta_data.build_value_only = options.build_value_only;
  meta_data.reserved_flag = options.reserved_flag;
  meta_data.values_are_full_words = options.values_are_full_words;
  return meta_data;
}

SingleTrieStaticDictionary*
SingleTrieStaticDictionaryBuilder::BuilderBase::Assemble(
    const Options& options, SingleTrieStaticDictionary::MetaData meta_data,
    std::unique_ptr<TrieInterface> trie,
    const std::vector<Entry>& working_entries,
    const std::vector<EntryMetaInfo>& meta_infos,
    const std::vector<TrieEntry>& trie_entries,
    const MemoryChunk& key_value_nodes, const MemoryChunk& key_value_payloads,
    std::unique_ptr<SingleTrieStaticDictionary::KeyValueTableIndex> index) {
  const MemoryChunk node_flags =
      BuildNodeFlagChunk(working_entries, meta_infos, trie_entries);
  const MemoryChunk fingerprints =
      options.enable_value_fingerprint
          ? BuildFingerprintChunk(working_entries, meta_infos, trie_entries)
          : MemoryChunk();
  meta_data.has_value_fingerprint = fingerprints.GetSize() > 0;
  const MemoryChunk value_payloads =
      BuildValuePayloadChunk(working_entries, meta_infos, trie_entries);
  if (node_flags.GetSize() == 0 ||
      (options.enable_value_fingerprint && fingerprints.GetSize() == 0) ||
      value_payloads.GetSize() == 0) {
    return nullptr;
  }
  auto dictionary = std::make_unique<SingleTrieStaticDictionary>(
      meta_data, trie.release(), node_flags, key_value_nodes,
      key_value_payloads, fingerprints, value_payloads, index.release());
  if (!dictionary->loaded()) return nullptr;
  return dictionary.release();
}

SingleTrieStaticDictionary*
SingleTrieStaticDictionaryBuilder::BasicBuilder::Build(
    const Options& options, std::vector<Entry>* entries) {
  std::vector<Entry> working_entries;
  ValueToIndex value_to_index;
  if (!PrepareEntries(options, entries, &working_entries, &value_to_index)) {
    return nullptr;
  }
  std::vector<EntryMetaInfo> meta_infos;
  std::vector<TrieEntry> trie_entries;
  if (!GenerateTrieEntries(options, working_entries, &meta_infos,
                           &trie_entries)) {
    return nullptr;
  }
  std::unique_ptr<TrieInterface> trie(
      BuildDataTrie(options, sizeof(uint32_t), &trie_entries));
  if (trie == nullptr) return nullptr;
  FillEntryId(trie_entries, value_to_index, meta_infos, &working_entries,
              entries);
  MemoryChunk nodes;
  MemoryChunk payloads;
  if (!BuildKeyValueTable(working_entries, trie_entries, meta_infos,
                          value_to_index, &nodes, &payloads)) {
    LOG(ERROR) << "Failed to build the key value table.";
    return nullptr;
  }
  return Assemble(
      options, MakeMetaData(options, /*compact=*/false, working_entries.size()),
      std::move(trie), working_entries, meta_infos, trie_entries, nodes,
      payloads, nullptr);
}

bool SingleTrieStaticDictionaryBuilder::BasicBuilder::GenerateTrieEntries(
    const Options& /*options*/, const std::vector<Entry>& working_entries,
    std::vector<EntryMetaInfo>* meta_infos,
    std::vector<TrieEntry>* trie_entries) {
  if (!builder_internal::EntryCountWithinLimit(working_entries.size())) {
    return false;
  }
  std::vector<Range> ranges;
  if (!builder_internal::GroupEntriesByKey(working_entries,
                                           /*check_values_per_key=*/true,
                                           &ranges, meta_infos)) {
    return false;
  }
  trie_entries->clear();
  trie_entries->reserve(ranges.size());
  for (const Range& range : ranges) {
    TrieEntry trie_entry;
    trie_entry.key = working_entries[range.start].key;
    trie_entry.values.push_back(
        builder_internal::PackedRangeChunk(range.start, range.count));
    trie_entries->push_back(std::move(trie_entry));
  }
  builder_internal::LogTotals(trie_entries->size(), working_entries.size());
  return true;
}

bool SingleTrieStaticDictionaryBuilder::BasicBuilder::BuildKeyValueTable(
    const std::vector<Entry>& working_entries,
    const std::vector<TrieEntry>& trie_entries,
    const std::vector<EntryMetaInfo>& meta_infos,
    const ValueToIndex& value_to_index, MemoryChunk* node_chunk,
    MemoryChunk* payload_chunk) {
  const uint64_t rows = working_entries.size();
  if (!builder_internal::AllocateZeroedChunk(
          rows * sizeof(uint32_t),
          "Failed to allocate space for key-value node table.", node_chunk) ||
      !builder_internal::AllocateZeroedChunk(
          rows, "Failed to allocate space for key-value payload table.",
          payload_chunk)) {
    return false;
  }
  char* const nodes = node_chunk->GetBasePointer();
  char* const payloads = payload_chunk->GetBasePointer();
  for (uint64_t i = 0; i < rows; ++i) {
    const uint32_t node = IdentityNodeOfValue(
        value_to_index, trie_entries, meta_infos, working_entries[i].value);
    std::memcpy(nodes + i * sizeof(node), &node, sizeof(node));
    if (!RowPayloadByte(working_entries[i].key_value_payload, &payloads[i])) {
      return false;
    }
  }
  return true;
}

SingleTrieStaticDictionary*
SingleTrieStaticDictionaryBuilder::CompactBuilder::Build(
    const Options& options, std::vector<Entry>* entries) {
  std::vector<Entry> working_entries;
  ValueToIndex value_to_index;
  if (!PrepareEntries(options, entries, &working_entries, &value_to_index)) {
    return nullptr;
  }
  std::vector<EntryMetaInfo> meta_infos;
  std::vector<TrieEntry> trie_entries;
  std::vector<Range> ranges;
  if (!GenerateTrieEntries(options, working_entries, &meta_infos, &trie_entries,
                           &ranges)) {
    return nullptr;
  }
  std::unique_ptr<TrieInterface> trie(BuildDataTrie(options, 0, &trie_entries));
  if (trie == nullptr) return nullptr;
  FillEntryId(trie_entries, value_to_index, meta_infos, &working_entries,
              entries);
  MemoryChunk nodes;
  MemoryChunk payloads;
  SingleTrieStaticDictionary::KeyValueTableIndex* raw_index = nullptr;
  const bool built = BuildKeyValueTableAndIndex(
      working_entries, trie_entries, meta_infos, value_to_index, ranges, &nodes,
      &payloads, &raw_index);
  std::unique_ptr<SingleTrieStaticDictionary::KeyValueTableIndex> index(
      raw_index);
  if (!built) {
    LOG(ERROR) << "Failed to build the key value table and index.";
    return nullptr;
  }
  MarkEntriesWithoutRows(working_entries, ranges, trie_entries, entries);
  return Assemble(options,
                  MakeMetaData(options, /*compact=*/true, payloads.GetSize()),
                  std::move(trie), working_entries, meta_infos, trie_entries,
                  nodes, payloads, std::move(index));
}

bool SingleTrieStaticDictionaryBuilder::CompactBuilder::GenerateTrieEntries(
    const Options& /*options*/, const std::vector<Entry>& working_entries,
    std::vector<EntryMetaInfo>* meta_infos,
    std::vector<TrieEntry>* trie_entries, std::vector<Range>* ranges) {
  if (!builder_internal::GroupEntriesByKey(working_entries,
                                           /*check_values_per_key=*/false,
                                           ranges, meta_infos)) {
    return false;
  }
  trie_entries->clear();
  trie_entries->reserve(ranges->size());
  for (const Range& range : *ranges) {
    TrieEntry trie_entry;
    trie_entry.key = working_entries[range.start].key;
    trie_entry.values.emplace_back();
    trie_entries->push_back(std::move(trie_entry));
  }
  builder_internal::LogTotals(trie_entries->size(), working_entries.size());
  return true;
}

bool SingleTrieStaticDictionaryBuilder::CompactBuilder::
    BuildKeyValueTableAndIndex(
        const std::vector<Entry>& working_entries,
        const std::vector<TrieEntry>& trie_entries,
        const std::vector<EntryMetaInfo>& meta_infos,
        const ValueToIndex& value_to_index, const std::vector<Range>& ranges,
        MemoryChunk* node_chunk, MemoryChunk* payload_chunk,
        SingleTrieStaticDictionary::KeyValueTableIndex** index) {
  std::vector<size_t> entry_of_node;
  if (!builder_internal::TrieEntriesByNodeId(trie_entries, &entry_of_node)) {
    return false;
  }
  if (!builder_internal::AllocateZeroedChunk(
          working_entries.size() + 1,
          "Failed to allocate space for key-value payload table.",
          payload_chunk)) {
    return false;
  }
  char* const payloads = payload_chunk->GetBasePointer();
  auto bits = std::make_unique<BitVector>();
  std::vector<uint32_t> row_nodes;
  for (const size_t trie_entry_index : entry_of_node) {
    bits->push_back(true);
    const Range& range = ranges[trie_entry_index];
    if (StandsForItself(working_entries, range)) continue;
    for (uint64_t i = range.start; i < range.start + range.count; ++i) {
      if (!RowPayloadByte(working_entries[i].key_value_payload,
                          &payloads[row_nodes.size()])) {
        return false;
      }
      row_nodes.push_back(IdentityNodeOfValue(
          value_to_index, trie_entries, meta_infos, working_entries[i].value));
      bits->push_back(false);
    }
  }
  bits->push_back(true);
  const FlatVector<32> rows(row_nodes);
  *node_chunk = builder_internal::StoredChunkOf(&rows);
  // Kept: one zero byte after the rows, read by keys without rows.
  if (!bits->build(false, true) ||
      !payload_chunk->Resize(row_nodes.size() + 1) ||
      node_chunk->GetSize() == 0) {
    return false;
  }
  *index = new SingleTrieStaticDictionary::KeyValueTableIndex(std::move(bits));
  return true;
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
