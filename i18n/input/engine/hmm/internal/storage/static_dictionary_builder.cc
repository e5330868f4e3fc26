#include "i18n/input/engine/hmm/internal/storage/static_dictionary_builder.h"

#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "absl/log/log.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_utils.h"
#include "i18n/input/engine/hmm/internal/storage/flat_vector.h"
#include "i18n/input/engine/hmm/internal/storage/static_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/static_dictionary_builder_base.h"
#include "i18n/input/engine/lib/internal/memory_chunk_utils.h"

namespace i18n_input {
namespace engine {
namespace hmm {

namespace {

namespace builder_internal = static_dictionary_builder_internal;
using builder_internal::EntryMetaInfo;
using builder_internal::Range;
using builder_internal::TrieEntry;

const auto kStaticDictionaryBuilderRegistration =
    RegisterDictionaryBuilder<StaticDictionaryBuilder>(
        StaticDictionaryBuilder::kClassName, StaticDictionary::kClassName,
        __FILE__);

constexpr char kFingerprintTrieType[] = "MarisaTrie";

// The pair payload of a row: exactly one byte.
bool OneBytePayload(const MemoryChunk& payload, char* byte) {
  if (payload.GetSize() != 1) return false;
  *byte = payload.GetConstBasePointer()[0];
  return true;
}

}  // namespace

class StaticDictionaryBuilder::BuilderBase {
 public:
  virtual ~BuilderBase() = default;
  virtual StaticDictionary* Build(const Options& options,
                                  std::vector<Entry>* entries) = 0;

 protected:
  static TrieInterface* BuildTrie(
      const DictionaryBuilderInterface::KeySetOptions& options, int value_size,
      std::vector<TrieEntry>* trie_entries) {
    return builder_internal::BuildTrie(options, value_size, trie_entries);
  }
  static void FillEntryId(const std::vector<TrieEntry>& key_trie_entries,
                          const std::vector<TrieEntry>& value_trie_entries,
                          const std::vector<EntryMetaInfo>& meta_infos,
                          bool has_key_trie, std::vector<Entry>* entries);
  static bool BuildFingerprintChunk(
      uint64_t value_trie_size,
      const std::vector<TrieEntry>& value_trie_entries,
      StaticDictionary::MetaData* meta_data, MemoryChunk* chunk);
  static int DetectValuePayloadSize(const std::vector<Entry>& entries) {
    return builder_internal::DetectValuePayloadSize(entries);
  }

  // The walk shared by both forms: meta infos, key ranges and one value
  // trie entry per entry, its payload brought to the common length.
  static bool WalkEntries(const std::vector<Entry>& entries,
                          bool check_values_per_key,
                          std::vector<EntryMetaInfo>* meta_infos,
                          std::vector<Range>* ranges,
                          std::vector<TrieEntry>* value_trie_entries);
  static StaticDictionary::MetaData MakeMetaData(const Options& options,
                                                 bool compact, uint64_t size);
  // The value trie, the ids and the fingerprints, then the dictionary over
  // everything; takes the tries and the index.
  static StaticDictionary* Assemble(
      const Options& options, StaticDictionary::MetaData meta_data,
      std::unique_ptr<TrieInterface> key_trie,
      std::unique_ptr<TrieInterface> value_trie,
      const std::vector<TrieEntry>& value_trie_entries,
      const MemoryChunk& key_value_nodes, const MemoryChunk& key_value_payloads,
      std::unique_ptr<StaticDictionary::KeyValueTableIndex> index);
};

class StaticDictionaryBuilder::BasicBuilder : public BuilderBase {
 public:
  StaticDictionary* Build(const Options& options,
                          std::vector<Entry>* entries) override;

 private:
  static bool GenerateTrieEntries(const Options& options,
                                  const std::vector<Entry>& entries,
                                  std::vector<EntryMetaInfo>* meta_infos,
                                  std::vector<TrieEntry>* key_trie_entries,
                                  std::vector<TrieEntry>* value_trie_entries);
  static bool BuildKeyValueTable(
      const std::vector<Entry>& entries,
      const std::vector<TrieEntry>& value_trie_entries, MemoryChunk* node_chunk,
      MemoryChunk* payload_chunk);
};

class StaticDictionaryBuilder::CompactBuilder : public BuilderBase {
 public:
  StaticDictionary* Build(const Options& options,
                          std::vector<Entry>* entries) override;

 private:
  static bool GenerateTrieEntries(const Options& options,
                                  const std::vector<Entry>& entries,
                                  std::vector<EntryMetaInfo>* meta_infos,
                                  std::vector<TrieEntry>* key_trie_entries,
                                  std::vector<Range>* ranges,
                                  std::vector<TrieEntry>* value_trie_entries);
  static bool BuildKeyValueTableAndIndex(
      const std::vector<Entry>& entries,
      const std::vector<TrieEntry>& key_trie_entries,
      const std::vector<TrieEntry>& value_trie_entries,
      const std::vector<Range>& ranges, MemoryChunk* node_chunk,
      MemoryChunk* payload_chunk, StaticDictionary::KeyValueTableIndex** index);
};

DictionaryInterface* StaticDictionaryBuilder::Build(
    const Options& options, std::vector<Entry>* entries) {
  if (entries == nullptr || !PreCheck(options, *entries)) return nullptr;
  std::unique_ptr<BuilderBase> builder(GetBuilder(options));
  return builder->Build(options, entries);
}

bool StaticDictionaryBuilder::PreCheck(const Options& options,
                                       const std::vector<Entry>& entries) {
  return builder_internal::PreCheck(options, entries);
}

StaticDictionaryBuilder::BuilderBase* StaticDictionaryBuilder::GetBuilder(
    const Options& options) {
  if (options.build_compact_dictionary && !options.build_value_only) {
    return new CompactBuilder;
  }
  return new BasicBuilder;
}

bool StaticDictionaryBuilder::BuilderBase::WalkEntries(
    const std::vector<Entry>& entries, bool check_values_per_key,
    std::vector<EntryMetaInfo>* meta_infos, std::vector<Range>* ranges,
    std::vector<TrieEntry>* value_trie_entries) {
  const uint64_t length = DetectValuePayloadSize(entries);
  if (!builder_internal::GroupEntriesByKey(entries, check_values_per_key,
                                           ranges, meta_infos)) {
    return false;
  }
  value_trie_entries->clear();
  value_trie_entries->reserve(entries.size());
  for (const Entry& entry : entries) {
    TrieEntry trie_entry;
    trie_entry.key = entry.value;
    trie_entry.values.push_back(
        memory_chunk_utils::ToMemoryChunkOfSize(entry.value_payload, length));
    value_trie_entries->push_back(std::move(trie_entry));
  }
  return true;
}

void StaticDictionaryBuilder::BuilderBase::FillEntryId(
    const std::vector<TrieEntry>& key_trie_entries,
    const std::vector<TrieEntry>& value_trie_entries,
    const std::vector<EntryMetaInfo>& meta_infos, bool has_key_trie,
    std::vector<Entry>* entries) {
  for (size_t i = 0; i < entries->size(); ++i) {
    const EntryMetaInfo& meta_info = meta_infos[i];
    Entry& entry = (*entries)[i];
    if (meta_info.key_entry_index < key_trie_entries.size()) {
      // Without a key trie (values only) the key node ids read as 0.
      const uint32_t key_node =
          has_key_trie ? key_trie_entries[meta_info.key_entry_index].node_id
                       : 0;
      entry.entry_id =
          builder_internal::EntryIdOf(key_node, meta_info.index_in_key);
    }
    entry.value_node_id = value_trie_entries[meta_info.entry_index].node_id;
  }
}

bool StaticDictionaryBuilder::BuilderBase::BuildFingerprintChunk(
    uint64_t value_trie_size, const std::vector<TrieEntry>& value_trie_entries,
    StaticDictionary::MetaData* meta_data, MemoryChunk* chunk) {
  if (meta_data->value_trie_type != kFingerprintTrieType) return false;
  meta_data->has_value_fingerprint = true;
  if (!builder_internal::AllocateZeroedChunk(
          value_trie_size * sizeof(uint16_t),
          "Failed to allocate space for fingerprint table.", chunk)) {
    return false;
  }
  char* const fingerprints = chunk->GetBasePointer();
  for (const TrieEntry& trie_entry : value_trie_entries) {
    if (trie_entry.node_id >= value_trie_size) return false;
    const uint16_t fingerprint =
        dictionary_utils::ValueFingerprint(trie_entry.key);
    std::memcpy(fingerprints + trie_entry.node_id * sizeof(fingerprint),
                &fingerprint, sizeof(fingerprint));
  }
  return true;
}

StaticDictionary::MetaData StaticDictionaryBuilder::BuilderBase::MakeMetaData(
    const Options& options, bool compact, uint64_t size) {
  StaticDictionary::MetaData meta_data;
  meta_data.key_trie_type = options.key_set_options.trie_type;
  meta_data.value_trie_type = options.value_set_options.trie_type;
  meta_data.size = static_cast<int32_t>(size);
  meta_data.token_category =
      static_cast<int32_t>(options.supported_token_category);
  meta_data.has_key_value_index = compact;
  meta_data.build_value_only = !compact && options.build_value_only;
  meta_data.reserved_flag = options.reserved_flag;
  meta_data.values_are_full_words = options.values_are_full_words;
  return meta_data;
}

StaticDictionary* StaticDictionaryBuilder::BuilderBase::Assemble(
    const Options& /*options*/, StaticDictionary::MetaData meta_data,
    std::unique_ptr<TrieInterface> key_trie,
    std::unique_ptr<TrieInterface> value_trie,
    const std::vector<TrieEntry>& value_trie_entries,
    const MemoryChunk& key_value_nodes, const MemoryChunk& key_value_payloads,
    std::unique_ptr<StaticDictionary::KeyValueTableIndex> index) {
  MemoryChunk fingerprints;
  if (!BuildFingerprintChunk(value_trie->Size(), value_trie_entries, &meta_data,
                             &fingerprints)) {
    LOG(ERROR) << "Failed to build the fingerprint table.";
    return nullptr;
  }
  auto dictionary = std::make_unique<StaticDictionary>(
      meta_data, key_trie.release(), value_trie.release(), key_value_nodes,
      key_value_payloads, fingerprints, index.release());
  if (!dictionary->loaded()) return nullptr;
  return dictionary.release();
}

StaticDictionary* StaticDictionaryBuilder::BasicBuilder::Build(
    const Options& options, std::vector<Entry>* entries) {
  builder_internal::SortEntries(options, /*stable=*/true, entries);
  std::vector<EntryMetaInfo> meta_infos;
  std::vector<TrieEntry> key_trie_entries;
  std::vector<TrieEntry> value_trie_entries;
  if (!GenerateTrieEntries(options, *entries, &meta_infos, &key_trie_entries,
                           &value_trie_entries)) {
    return nullptr;
  }
  std::unique_ptr<TrieInterface> key_trie;
  if (!options.build_value_only) {
    key_trie.reset(BuildTrie(options.key_set_options, sizeof(uint32_t),
                             &key_trie_entries));
    if (key_trie == nullptr) {
      LOG(ERROR) << "Failed to build the trie for key set.";
      return nullptr;
    }
  }
  std::unique_ptr<TrieInterface> value_trie(BuildTrie(
      options.value_set_options, sizeof(uint32_t), &value_trie_entries));
  if (value_trie == nullptr) {
    LOG(ERROR) << "Failed to build the trie for value set.";
    return nullptr;
  }
  FillEntryId(key_trie_entries, value_trie_entries, meta_infos,
              key_trie != nullptr, entries);
  MemoryChunk nodes;
  MemoryChunk payloads;
  if (!options.build_value_only &&
      !BuildKeyValueTable(*entries, value_trie_entries, &nodes, &payloads)) {
    LOG(ERROR) << "Failed to build the key value table.";
    return nullptr;
  }
  return Assemble(options,
                  MakeMetaData(options, /*compact=*/false, entries->size()),
                  std::move(key_trie), std::move(value_trie),
                  value_trie_entries, nodes, payloads, nullptr);
}

bool StaticDictionaryBuilder::BasicBuilder::GenerateTrieEntries(
    const Options& options, const std::vector<Entry>& entries,
    std::vector<EntryMetaInfo>* meta_infos,
    std::vector<TrieEntry>* key_trie_entries,
    std::vector<TrieEntry>* value_trie_entries) {
  if (!options.build_value_only &&
      !builder_internal::EntryCountWithinLimit(entries.size())) {
    return false;
  }
  std::vector<Range> ranges;
  if (!WalkEntries(entries, /*check_values_per_key=*/!options.build_value_only,
                   meta_infos, &ranges, value_trie_entries)) {
    return false;
  }
  key_trie_entries->clear();
  key_trie_entries->reserve(ranges.size());
  for (const Range& range : ranges) {
    TrieEntry trie_entry;
    trie_entry.key = entries[range.start].key;
    trie_entry.values.push_back(
        builder_internal::PackedRangeChunk(range.start, range.count));
    key_trie_entries->push_back(std::move(trie_entry));
  }
  builder_internal::LogTotals(key_trie_entries->size(),
                              value_trie_entries->size());
  return true;
}

bool StaticDictionaryBuilder::BasicBuilder::BuildKeyValueTable(
    const std::vector<Entry>& entries,
    const std::vector<TrieEntry>& value_trie_entries, MemoryChunk* node_chunk,
    MemoryChunk* payload_chunk) {
  const uint64_t rows = entries.size();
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
    const uint32_t node = value_trie_entries[i].node_id;
    std::memcpy(nodes + i * sizeof(node), &node, sizeof(node));
    if (!OneBytePayload(entries[i].key_value_payload, &payloads[i])) {
      return false;
    }
  }
  return true;
}

StaticDictionary* StaticDictionaryBuilder::CompactBuilder::Build(
    const Options& options, std::vector<Entry>* entries) {
  builder_internal::SortEntries(options, /*stable=*/false, entries);
  std::vector<EntryMetaInfo> meta_infos;
  std::vector<TrieEntry> key_trie_entries;
  std::vector<Range> ranges;
  std::vector<TrieEntry> value_trie_entries;
  if (!GenerateTrieEntries(options, *entries, &meta_infos, &key_trie_entries,
                           &ranges, &value_trie_entries)) {
    return nullptr;
  }
  std::unique_ptr<TrieInterface> key_trie(
      BuildTrie(options.key_set_options, 0, &key_trie_entries));
  if (key_trie == nullptr) {
    LOG(ERROR) << "Failed to build the trie for key set.";
    return nullptr;
  }
  std::unique_ptr<TrieInterface> value_trie(BuildTrie(
      options.value_set_options,
      static_cast<int>(value_trie_entries.front().values[0].GetSize()),
      &value_trie_entries));
  if (value_trie == nullptr) {
    LOG(ERROR) << "Failed to build the trie for value set.";
    return nullptr;
  }
  FillEntryId(key_trie_entries, value_trie_entries, meta_infos,
              /*has_key_trie=*/true, entries);
  MemoryChunk nodes;
  MemoryChunk payloads;
  StaticDictionary::KeyValueTableIndex* raw_index = nullptr;
  const bool built =
      BuildKeyValueTableAndIndex(*entries, key_trie_entries, value_trie_entries,
                                 ranges, &nodes, &payloads, &raw_index);
  std::unique_ptr<StaticDictionary::KeyValueTableIndex> index(raw_index);
  if (!built) {
    LOG(ERROR) << "Failed to build the key value table and index.";
    return nullptr;
  }
  return Assemble(options,
                  MakeMetaData(options, /*compact=*/true, entries->size()),
                  std::move(key_trie), std::move(value_trie),
                  value_trie_entries, nodes, payloads, std::move(index));
}

bool StaticDictionaryBuilder::CompactBuilder::GenerateTrieEntries(
    const Options& /*options*/, const std::vector<Entry>& entries,
    std::vector<EntryMetaInfo>* meta_infos,
    std::vector<TrieEntry>* key_trie_entries, std::vector<Range>* ranges,
    std::vector<TrieEntry>* value_trie_entries) {
  if (!WalkEntries(entries, /*check_values_per_key=*/false, meta_infos, ranges,
                   value_trie_entries)) {
    return false;
  }
  key_trie_entries->clear();
  key_trie_entries->reserve(ranges->size());
  for (const Range& range : *ranges) {
    TrieEntry trie_entry;
    trie_entry.key = entries[range.start].key;
    trie_entry.values.emplace_back();
    key_trie_entries->push_back(std::move(trie_entry));
  }
  builder_internal::LogTotals(key_trie_entries->size(),
                              value_trie_entries->size());
  return true;
}

bool StaticDictionaryBuilder::CompactBuilder::BuildKeyValueTableAndIndex(
    const std::vector<Entry>& entries,
    const std::vector<TrieEntry>& key_trie_entries,
    const std::vector<TrieEntry>& value_trie_entries,
    const std::vector<Range>& ranges, MemoryChunk* node_chunk,
    MemoryChunk* payload_chunk, StaticDictionary::KeyValueTableIndex** index) {
  std::vector<size_t> entry_of_node;
  if (!builder_internal::TrieEntriesByNodeId(key_trie_entries,
                                             &entry_of_node) ||
      !builder_internal::AllocateZeroedChunk(
          entries.size(),
          "Failed to allocate space for key-value payload table.",
          payload_chunk)) {
    return false;
  }
  char* const payloads = payload_chunk->GetBasePointer();
  std::vector<uint32_t> row_nodes;
  std::vector<uint32_t> multi_row_nodes;
  std::vector<uint32_t> multi_row_starts;
  for (uint32_t node = 0; node < entry_of_node.size(); ++node) {
    const Range& range = ranges[entry_of_node[node]];
    if (range.count >= 2) {
      multi_row_nodes.push_back(node);
      multi_row_starts.push_back(static_cast<uint32_t>(row_nodes.size()));
    }
    for (uint64_t i = range.start; i < range.start + range.count; ++i) {
      if (!OneBytePayload(entries[i].key_value_payload,
                          &payloads[row_nodes.size()])) {
        return false;
      }
      row_nodes.push_back(value_trie_entries[i].node_id);
    }
  }
  multi_row_nodes.push_back(static_cast<uint32_t>(entry_of_node.size()));
  multi_row_starts.push_back(static_cast<uint32_t>(row_nodes.size()));
  const FlatVector<32> rows(row_nodes);
  *node_chunk = builder_internal::StoredChunkOf(&rows);
  if (node_chunk->GetSize() == 0) return false;
  *index = new StaticDictionary::KeyValueTableIndex(multi_row_nodes,
                                                    multi_row_starts);
  return true;
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
