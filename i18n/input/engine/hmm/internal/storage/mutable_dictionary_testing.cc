#include "i18n/input/engine/hmm/internal/storage/mutable_dictionary_testing.h"

#include <cstring>

#include "i18n/input/engine/hmm/internal/storage/mutable_dictionary_utils.h"
#include "i18n/input/engine/hmm/internal/storage/trie_builder_factory.h"
#include "i18n/input/engine/hmm/proto/dictionary_metadata.pb.h"
#include "i18n/input/engine/lib/internal/buffer_utils.h"
#include "i18n/input/engine/lib/internal/model_bytes_testing.h"
#include "i18n/input/engine/lib/internal/phrase_table.h"
#include "i18n/input/engine/lib/internal/range_table.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace mutable_dictionary_testing {
namespace {

std::unique_ptr<RangeTable> EmptyRangeTable() {
  auto table = std::make_unique<RangeTable>();
  if (!table->Initialize()) return nullptr;
  return table;
}

std::unique_ptr<PhraseTableInterface> EmptyPhraseTable(uint64_t length) {
  auto table = std::make_unique<FixedPhraseTable>(length);
  if (!table->Initialize()) return nullptr;
  return table;
}

proto::MutableDictionaryMetaData MetaDataOf(
    const EmptyDictionaryOptions& options) {
  proto::MutableDictionaryMetaData meta_data;
  meta_data.set_bytes_per_key_value_payload(options.key_value_payload_bytes);
  meta_data.set_bytes_per_value_payload(options.value_payload_bytes);
  meta_data.set_key_fingerprint_enabled(options.key_fingerprints);
  meta_data.set_value_fingerprint_enabled(options.value_fingerprints);
  meta_data.set_num_entries(0);
  meta_data.set_supported_token_category(options.token_category);
  return meta_data;
}

}  // namespace

std::unique_ptr<TrieInterface> MakeEmptyTrie(int32_t value_length,
                                             bool variable_length) {
  TrieBuilderInterface::Options trie_options;
  std::string type = "DATrie";
  if (value_length != 4 || variable_length) {
    type = "VariableValueLengthTrie";
    trie_options.inner_trie_type = "DATrie";
    trie_options.value_length = value_length;
  }
  std::unique_ptr<TrieBuilderInterface> builder(
      TrieBuilderFactory::CreateBuilderByTrieName(type));
  if (builder == nullptr) return nullptr;
  std::vector<TrieBuilderInterface::Entry> entries;
  return std::unique_ptr<TrieInterface>(builder->Build(trie_options, &entries));
}

std::unique_ptr<MutableDictionary> MakeEmptyMutableDictionary(
    const EmptyDictionaryOptions& options) {
  std::unique_ptr<TrieInterface> key_trie = MakeEmptyTrie(
      options.key_fingerprints ? 6 : 4, options.variable_length_tries);
  std::unique_ptr<TrieInterface> value_trie =
      MakeEmptyTrie((options.value_fingerprints ? 6 : 4) +
                        options.value_payload_bytes,
                    options.variable_length_tries);
  std::unique_ptr<RangeTable> key_value_ranges = EmptyRangeTable();
  std::unique_ptr<RangeTable> value_key_ranges = EmptyRangeTable();
  std::unique_ptr<PhraseTableInterface> key_value_phrases =
      EmptyPhraseTable(4 + options.key_value_payload_bytes);
  std::unique_ptr<PhraseTableInterface> value_key_phrases =
      EmptyPhraseTable(4);
  if (key_trie == nullptr || value_trie == nullptr ||
      key_value_ranges == nullptr || value_key_ranges == nullptr ||
      key_value_phrases == nullptr || value_key_phrases == nullptr) {
    return nullptr;
  }
  return std::make_unique<MutableDictionary>(
      MetaDataOf(options), key_trie.release(), value_trie.release(),
      key_value_ranges.release(), value_key_ranges.release(),
      key_value_phrases.release(), value_key_phrases.release());
}

std::unique_ptr<SingleTrieMutableDictionary>
MakeEmptySingleTrieMutableDictionary(const EmptyDictionaryOptions& options) {
  std::unique_ptr<TrieInterface> trie = MakeEmptyTrie(
      options.value_fingerprints ? 6 : 4, options.variable_length_tries);
  std::unique_ptr<RangeTable> ranges = EmptyRangeTable();
  std::unique_ptr<PhraseTableInterface> phrases =
      EmptyPhraseTable(8 + options.key_value_payload_bytes);
  if (trie == nullptr || ranges == nullptr || phrases == nullptr) {
    return nullptr;
  }
  return std::make_unique<SingleTrieMutableDictionary>(
      MetaDataOf(options), trie.release(), ranges.release(),
      phrases.release());
}

MemoryChunk CountPayload(uint32_t count) {
  MemoryChunk chunk;
  chunk.Resize(4);
  std::memcpy(chunk.GetBasePointer(), &count, 4);
  return chunk;
}

uint32_t CountOfPayload(const MemoryChunk& payload) {
  uint32_t count = 0;
  if (payload.GetSize() >= 4) {
    std::memcpy(&count, payload.GetConstBasePointer(), 4);
  }
  return count;
}

MemoryChunk BytesPayload(size_t size, uint8_t seed) {
  MemoryChunk chunk;
  if (size == 0 || !chunk.Resize(size)) return chunk;
  for (size_t i = 0; i < size; ++i) {
    chunk.GetBasePointer()[i] = static_cast<char>(seed + i);
  }
  return chunk;
}

bool CountPayloadEncoder::WriteToPayload(int count, bool /*flag*/,
                                         bool /*second_flag*/,
                                         bool /*third_flag*/,
                                         uint16_t /*fingerprint*/,
                                         int /*state*/,
                                         MemoryChunk* payload) const {
  *payload = CountPayload(static_cast<uint32_t>(count));
  return true;
}

bool CountPayloadEncoder::FromPayload(const MemoryChunk& payload, int* count,
                                      bool* /*flag*/, bool* /*second_flag*/,
                                      bool* /*third_flag*/,
                                      uint16_t* /*fingerprint*/,
                                      int* /*state*/) const {
  if (payload.GetSize() < 4) return false;
  if (count != nullptr) *count = static_cast<int>(CountOfPayload(payload));
  return true;
}

DataVersionHeader VersionHeader(uint32_t major_version) {
  DataVersionHeader header;
  header.major_version = major_version;
  header.minor_version = 1;
  return header;
}

std::string PersistedImage(const MutableDictionaryInterface& dictionary) {
  return engine_testing::StoredBytes(dictionary);
}

std::string ToLegacyImage(const std::string& image) {
  return WithMetaData(image, VersionHeader(2), nullptr);
}

std::string WithMetaData(
    const std::string& image, const DataVersionHeader& header,
    const std::function<void(proto::MutableDictionaryMetaData*)>& change) {
  uint64_t position = 0;
  std::string bytes;
  proto::MutableDictionaryMetaData meta_data;
  if (!buffer_utils::ReadStringFromPtrWithLengthHeaderAligned(
          image.data(), image.size(), 8, &position, &bytes) ||
      position > image.size() || !meta_data.ParseFromString(bytes)) {
    return "";
  }
  if (change) change(&meta_data);
  MemoryChunk chunk;
  MemoryChunkStoragePersister persister(&chunk);
  if (!mutable_dictionary_internal::PersistMetaData(meta_data, header,
                                                    &persister)) {
    return "";
  }
  return std::string(chunk.GetConstBasePointer(), chunk.GetSize()) +
         image.substr(position);
}

std::string DescribeEntryId(const DictionaryInterface& dictionary,
                            uint64_t entry_id) {
  std::string key = "?";
  std::string value = "?";
  std::string count = "?";
  MemoryChunk payload;
  if (!dictionary.GetKey(entry_id, &key)) key = "?";
  if (!dictionary.GetValue(entry_id, &value)) value = "?";
  if (dictionary.GetKeyValuePayload(entry_id, &payload)) {
    count = std::to_string(CountOfPayload(payload));
  }
  return key + "=" + value + "#" + count;
}

std::vector<std::string> AllEntries(const DictionaryInterface& dictionary) {
  std::vector<std::string> entries;
  DictionaryInterface::Iterator* iterator =
      dictionary.GetKeyIterator(DictionaryInterface::kPrefixMatch);
  if (iterator == nullptr) return entries;
  if (iterator->Push("")) {
    for (; !iterator->Done(); iterator->Next()) {
      std::string key;
      std::string value;
      if (iterator->GetKey(&key) && iterator->GetValue(&value)) {
        entries.push_back(key + "=" + value);
      }
    }
  }
  iterator->Destroy();
  return entries;
}

}  // namespace mutable_dictionary_testing
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
