#include "i18n/input/engine/hmm/internal/storage/static_dictionary_testing.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

#include "i18n/input/engine/hmm/internal/storage/dictionary_utils.h"
#include "i18n/input/engine/hmm/internal/storage/flat_vector.h"
#include "i18n/input/engine/hmm/internal/storage/trie_builder_factory.h"
#include "i18n/input/engine/lib/internal/bit_vector.h"
#include "i18n/input/engine/lib/internal/model_bytes_testing.h"
#include "i18n/input/engine/lib/public/sparse_vector.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace static_dictionary_testing {
namespace {

using engine_testing::ChunkOfBytes;
using engine_testing::StoredBytes;

constexpr char kTestTrieType[] = "MarisaTrie";
constexpr uint32_t kMaxBasicRows = 511;

using KeyRows = std::vector<std::pair<std::string, uint8_t>>;

// A marisa trie of the keys, key i holding values[i] (all of one length);
// node_ids[i] becomes key i's node id.
std::unique_ptr<TrieInterface> BuildTestTrie(
    const std::vector<std::string>& keys,
    const std::vector<MemoryChunk>& values, std::vector<uint32_t>* node_ids) {
  std::unique_ptr<TrieBuilderInterface> builder(
      TrieBuilderFactory::CreateBuilderByTrieName(kTestTrieType));
  std::vector<TrieBuilderInterface::Entry> entries(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    entries[i].key = keys[i];
    entries[i].values = {values[i]};
  }
  std::unique_ptr<TrieInterface> trie(
      builder->Build(TrieBuilderInterface::Options(), &entries));
  node_ids->clear();
  for (const auto& entry : entries) node_ids->push_back(entry.node_id);
  return trie;
}

// Node ids without values, to order rows before the values are known.
std::vector<uint32_t> NodeIdsOfKeys(const std::vector<std::string>& keys) {
  std::vector<uint32_t> node_ids;
  BuildTestTrie(keys, std::vector<MemoryChunk>(keys.size()), &node_ids);
  return node_ids;
}

MemoryChunk PackedRange(uint32_t start, uint32_t count) {
  const uint32_t packed = start << 9 | count;
  return ChunkOfBytes(std::string(reinterpret_cast<const char*>(&packed), 4));
}

std::string Uint32Bytes(const std::vector<uint32_t>& values) {
  std::string bytes(values.size() * 4, '\0');
  if (!values.empty()) std::memcpy(&bytes[0], values.data(), bytes.size());
  return bytes;
}

// Each value's payload zero-filled to the longest one.
std::map<std::string, std::string> PaddedPayloads(
    const std::set<std::string>& values,
    const std::map<std::string, std::string>& payloads) {
  size_t longest = 0;
  for (const auto& payload : payloads) {
    longest = std::max(longest, payload.second.size());
  }
  std::map<std::string, std::string> padded;
  for (const std::string& value : values) {
    const auto found = payloads.find(value);
    std::string payload = found == payloads.end() ? "" : found->second;
    payload.resize(longest, '\0');
    padded[value] = payload;
  }
  return padded;
}

// Keys with their rows in key node-id order.
std::vector<std::pair<std::string, const KeyRows*>> InNodeOrder(
    const std::map<std::string, KeyRows>& rows_of_key,
    const std::vector<std::string>& keys,
    const std::vector<uint32_t>& node_ids) {
  std::vector<std::pair<uint32_t, std::string>> ordered;
  for (size_t i = 0; i < keys.size(); ++i) {
    ordered.emplace_back(node_ids[i], keys[i]);
  }
  std::sort(ordered.begin(), ordered.end());
  std::vector<std::pair<std::string, const KeyRows*>> result;
  for (const auto& node_and_key : ordered) {
    const auto found = rows_of_key.find(node_and_key.second);
    result.emplace_back(node_and_key.second,
                        found == rows_of_key.end() ? nullptr : &found->second);
  }
  return result;
}

}  // namespace

std::unique_ptr<SingleTrieStaticDictionary> MakeSingleTrieStaticDictionary(
    const std::vector<TestEntry>& entries,
    const TestDictionaryOptions& options) {
  if (entries.empty()) return nullptr;
  std::map<std::string, KeyRows> rows_of_key;
  std::set<std::string> values;
  for (const TestEntry& entry : entries) {
    values.insert(entry.value);
    if (!options.build_value_only) {
      rows_of_key[entry.key].emplace_back(entry.value, entry.key_value_payload);
    }
  }
  std::vector<std::string> trie_keys(values.begin(), values.end());
  if (!options.build_value_only) {
    for (const std::string& value : values) {
      KeyRows& rows = rows_of_key[value];
      const bool has_identity =
          std::any_of(rows.begin(), rows.end(),
                      [&value](const std::pair<std::string, uint8_t>& row) {
                        return row.first == value;
                      });
      if (!has_identity) rows.emplace_back(value, 0);
    }
    trie_keys.clear();
    for (const auto& key_rows : rows_of_key)
      trie_keys.push_back(key_rows.first);
  }
  const std::vector<uint32_t> first_ids = NodeIdsOfKeys(trie_keys);
  std::map<std::string, uint32_t> node_of_key;
  for (size_t i = 0; i < trie_keys.size(); ++i) {
    node_of_key[trie_keys[i]] = first_ids[i];
  }

  // Rows in node order; the compact form leaves out bare identity entries.
  std::vector<uint32_t> row_nodes;
  std::string row_payloads;
  std::map<std::string, std::pair<uint32_t, uint32_t>> range_of_key;
  auto index_bits = std::make_unique<BitVector>();
  for (const auto& key_and_rows :
       InNodeOrder(rows_of_key, trie_keys, first_ids)) {
    const std::string& key = key_and_rows.first;
    const KeyRows* rows = key_and_rows.second;
    const bool stores_rows =
        rows != nullptr && !(options.compact && rows->size() == 1 &&
                             (*rows)[0].first == key && (*rows)[0].second == 0);
    const uint32_t start = static_cast<uint32_t>(row_nodes.size());
    if (stores_rows) {
      for (const auto& row : *rows) {
        row_nodes.push_back(node_of_key[row.first]);
        row_payloads.push_back(static_cast<char>(row.second));
      }
    }
    const uint32_t count = static_cast<uint32_t>(row_nodes.size()) - start;
    if (!options.compact && count > kMaxBasicRows) return nullptr;
    range_of_key[key] = {start, count};
    index_bits->push_back(true);
    for (uint32_t i = 0; i < count; ++i) index_bits->push_back(false);
  }
  index_bits->push_back(true);
  index_bits->build(false, true);

  std::vector<MemoryChunk> trie_values(trie_keys.size());
  if (!options.compact && !options.build_value_only) {
    for (size_t i = 0; i < trie_keys.size(); ++i) {
      const auto& range = range_of_key[trie_keys[i]];
      trie_values[i] = PackedRange(range.first, range.second);
    }
  }
  std::vector<uint32_t> node_ids;
  std::unique_ptr<TrieInterface> trie =
      BuildTestTrie(trie_keys, trie_values, &node_ids);
  if (trie == nullptr || node_ids != first_ids) return nullptr;

  std::vector<uint32_t> node_flags(trie->Size(), 0);
  std::vector<std::pair<uint64_t, unsigned short>> fingerprints;
  std::vector<std::pair<uint64_t, MemoryChunk>> payloads;
  for (const auto& value_and_payload :
       PaddedPayloads(values, options.value_payloads)) {
    const uint32_t node = node_of_key[value_and_payload.first];
    node_flags[node] = 1;
    fingerprints.emplace_back(node, dictionary_utils::ValueFingerprint(value_and_payload.first));
    payloads.emplace_back(node, ChunkOfBytes(value_and_payload.second));
  }

  SingleTrieStaticDictionary::MetaData meta_data;
  meta_data.trie_type = kTestTrieType;
  meta_data.token_category = options.token_category;
  meta_data.has_value_fingerprint = options.fingerprints;
  meta_data.has_key_value_index = options.compact;
  meta_data.build_value_only = options.build_value_only;
  meta_data.values_are_full_words = options.values_are_full_words;
  MemoryChunk key_value_nodes;
  MemoryChunk key_value_payloads;
  SingleTrieStaticDictionary::KeyValueTableIndex* index = nullptr;
  if (!options.build_value_only) {
    if (options.compact) {
      // The zero byte a bare identity entry reads, after the stored rows.
      row_payloads.push_back('\0');
      key_value_nodes = ChunkOfBytes(StoredBytes(FlatVector<32>(row_nodes)));
      index = new SingleTrieStaticDictionary::KeyValueTableIndex(
          std::move(index_bits));
    } else {
      key_value_nodes = ChunkOfBytes(Uint32Bytes(row_nodes));
    }
    key_value_payloads = ChunkOfBytes(row_payloads);
    meta_data.size = static_cast<int32_t>(row_payloads.size());
  }
  const auto fingerprint_vector =
      SparseVector<unsigned short>::Build(fingerprints);
  const auto payload_vector = SparseVector<MemoryChunk>::Build(payloads);
  if (fingerprint_vector == nullptr || payload_vector == nullptr) {
    delete index;
    return nullptr;
  }
  auto dictionary = std::make_unique<SingleTrieStaticDictionary>(
      meta_data, trie.release(),
      ChunkOfBytes(StoredBytes(FlatVector<32>(node_flags))), key_value_nodes,
      key_value_payloads,
      options.fingerprints ? ChunkOfBytes(StoredBytes(*fingerprint_vector))
                           : MemoryChunk(),
      ChunkOfBytes(StoredBytes(*payload_vector)), index);
  if (!dictionary->loaded()) return nullptr;
  return dictionary;
}

std::unique_ptr<StaticDictionary> MakeStaticDictionary(
    const std::vector<TestEntry>& entries,
    const TestDictionaryOptions& options) {
  if (entries.empty()) return nullptr;
  std::map<std::string, KeyRows> rows_of_key;
  std::set<std::string> values;
  for (const TestEntry& entry : entries) {
    values.insert(entry.value);
    rows_of_key[entry.key].emplace_back(entry.value, entry.key_value_payload);
  }

  // The value trie holds each value's payload.
  std::vector<std::string> value_keys;
  std::vector<MemoryChunk> value_payloads;
  for (const auto& value_and_payload :
       PaddedPayloads(values, options.value_payloads)) {
    value_keys.push_back(value_and_payload.first);
    value_payloads.push_back(ChunkOfBytes(value_and_payload.second));
  }
  std::vector<uint32_t> value_nodes;
  std::unique_ptr<TrieInterface> value_trie =
      BuildTestTrie(value_keys, value_payloads, &value_nodes);
  if (value_trie == nullptr) return nullptr;
  std::map<std::string, uint32_t> node_of_value;
  std::string fingerprints(value_trie->Size() * 2, '\0');
  for (size_t i = 0; i < value_keys.size(); ++i) {
    node_of_value[value_keys[i]] = value_nodes[i];
    const uint16_t fingerprint = dictionary_utils::ValueFingerprint(value_keys[i]);
    std::memcpy(&fingerprints[value_nodes[i] * 2], &fingerprint, 2);
  }

  StaticDictionary::MetaData meta_data;
  meta_data.key_trie_type = kTestTrieType;
  meta_data.value_trie_type = kTestTrieType;
  meta_data.token_category = options.token_category;
  meta_data.has_value_fingerprint = options.fingerprints;
  meta_data.has_key_value_index = options.compact;
  meta_data.build_value_only = options.build_value_only;
  meta_data.values_are_full_words = options.values_are_full_words;
  const MemoryChunk fingerprint_chunk =
      options.fingerprints ? ChunkOfBytes(fingerprints) : MemoryChunk();
  if (options.build_value_only) {
    auto dictionary = std::make_unique<StaticDictionary>(
        meta_data, nullptr, value_trie.release(), MemoryChunk(), MemoryChunk(),
        fingerprint_chunk, nullptr);
    if (!dictionary->loaded()) return nullptr;
    return dictionary;
  }

  std::vector<std::string> keys;
  for (const auto& key_rows : rows_of_key) keys.push_back(key_rows.first);
  const std::vector<uint32_t> first_ids = NodeIdsOfKeys(keys);
  std::vector<uint32_t> row_nodes;
  std::string row_payloads;
  std::vector<uint32_t> exception_nodes;
  std::vector<uint32_t> exception_starts;
  std::map<std::string, std::pair<uint32_t, uint32_t>> range_of_key;
  std::map<std::string, uint32_t> node_of_key;
  for (size_t i = 0; i < keys.size(); ++i) node_of_key[keys[i]] = first_ids[i];
  for (const auto& key_and_rows : InNodeOrder(rows_of_key, keys, first_ids)) {
    const uint32_t start = static_cast<uint32_t>(row_nodes.size());
    for (const auto& row : *key_and_rows.second) {
      row_nodes.push_back(node_of_value[row.first]);
      row_payloads.push_back(static_cast<char>(row.second));
    }
    const uint32_t count = static_cast<uint32_t>(row_nodes.size()) - start;
    if (!options.compact && count > kMaxBasicRows) return nullptr;
    if (count > 1) {
      exception_nodes.push_back(node_of_key[key_and_rows.first]);
      exception_starts.push_back(start);
    }
    range_of_key[key_and_rows.first] = {start, count};
  }
  // The sentinel: the number of key nodes.
  exception_nodes.push_back(static_cast<uint32_t>(keys.size()));
  exception_starts.push_back(static_cast<uint32_t>(row_nodes.size()));

  std::vector<MemoryChunk> key_values(keys.size());
  if (!options.compact) {
    for (size_t i = 0; i < keys.size(); ++i) {
      const auto& range = range_of_key[keys[i]];
      key_values[i] = PackedRange(range.first, range.second);
    }
  }
  std::vector<uint32_t> key_nodes;
  std::unique_ptr<TrieInterface> key_trie =
      BuildTestTrie(keys, key_values, &key_nodes);
  if (key_trie == nullptr || key_nodes != first_ids) return nullptr;

  meta_data.size = static_cast<int32_t>(row_nodes.size());
  auto dictionary = std::make_unique<StaticDictionary>(
      meta_data, key_trie.release(), value_trie.release(),
      ChunkOfBytes(options.compact ? StoredBytes(FlatVector<32>(row_nodes))
                                   : Uint32Bytes(row_nodes)),
      ChunkOfBytes(row_payloads), fingerprint_chunk,
      options.compact ? new StaticDictionary::KeyValueTableIndex(
                            exception_nodes, exception_starts)
                      : nullptr);
  if (!dictionary->loaded()) return nullptr;
  return dictionary;
}

namespace {

// "key=value@offset#payload" from what the accessors answer.
template <typename Iterator>
std::string DescribeCurrentEntry(const Iterator& iterator) {
  std::string key;
  std::string value;
  uint64_t entry_id = 0;
  MemoryChunk payload;
  if (!iterator.GetKey(&key)) key.clear();
  if (!iterator.GetValue(&value)) value = "<none>";
  std::string offset = "-";
  if (iterator.GetEntryId(&entry_id)) {
    offset =
        DictionaryInterface::IsKeyEntryId(entry_id)
            ? std::to_string(DictionaryInterface::OffsetOfEntryId(entry_id))
            : "v";
  }
  const std::string payload_text =
      iterator.GetKeyValuePayload(&payload) && payload.GetSize() == 1
          ? std::to_string(
                static_cast<unsigned char>(payload.GetConstBasePointer()[0]))
          : "-";
  return key + "=" + value + "@" + offset + "#" + payload_text;
}

std::vector<std::string> EntriesOfQuery(DictionaryInterface::Iterator* raw,
                                        absl::string_view query) {
  DictionaryIteratorPtr iterator(raw);
  if (iterator == nullptr || !iterator->Push(query)) return {};
  return DescribeEntries(iterator.get());
}

}  // namespace

std::vector<std::string> DescribeEntries(
    DictionaryInterface::Iterator* iterator) {
  std::vector<std::string> entries;
  for (; !iterator->Done(); iterator->Next()) {
    entries.push_back(DescribeCurrentEntry(*iterator));
  }
  return entries;
}

std::vector<std::string> KeyEntries(const DictionaryInterface& dictionary,
                                    DictionaryInterface::LookupType lookup_type,
                                    absl::string_view query) {
  return EntriesOfQuery(dictionary.GetKeyIterator(lookup_type), query);
}

std::vector<std::string> ValueEntries(
    const DictionaryInterface& dictionary,
    DictionaryInterface::LookupType lookup_type, absl::string_view query) {
  return EntriesOfQuery(dictionary.GetValueIterator(lookup_type), query);
}

std::string DescribeBFSEntry(const DictionaryInterface::BFSIterator& iterator) {
  return DescribeCurrentEntry(iterator);
}

}  // namespace static_dictionary_testing
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
