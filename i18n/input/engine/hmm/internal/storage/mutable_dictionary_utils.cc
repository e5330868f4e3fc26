#include "i18n/input/engine/hmm/internal/storage/mutable_dictionary_utils.h"

#include <cstring>
#include <limits>

#include "absl/log/log.h"
#include "absl/strings/str_cat.h"
#include "i18n/input/engine/hmm/internal/storage/da_trie.h"
#include "i18n/input/engine/hmm/internal/storage/trie_factory.h"
#include "i18n/input/engine/hmm/internal/storage/variable_value_length_trie.h"
#include "i18n/input/engine/lib/internal/buffer_utils.h"
#include "i18n/input/engine/lib/internal/storage_utils.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace mutable_dictionary_internal {

bool ReadUint32At(const void* bytes, uint64_t length, uint64_t offset,
                  uint32_t* out) {
  if (bytes == nullptr || length < 4 || offset > length - 4) return false;
  std::memcpy(out, static_cast<const char*>(bytes) + offset, 4);
  return true;
}

bool ReadRange(const MemoryChunk& trie_value, RangeTable::Range* range) {
  uint32_t word = 0;
  if (!ReadUint32At(trie_value.GetConstBasePointer(), trie_value.GetSize(), 0,
                    &word)) {
    return false;
  }
  *range = UnpackRangeWord(word);
  return true;
}

bool ReadFingerprint(const MemoryChunk& trie_value, uint16_t* fingerprint) {
  if (trie_value.GetSize() < kRangeWordBytes + kFingerprintBytes) return false;
  std::memcpy(fingerprint, trie_value.GetConstBasePointer() + kRangeWordBytes,
              kFingerprintBytes);
  return true;
}

bool WriteToTrieValue(const RangeTable::Range* range, bool has_fingerprint,
                      const uint16_t* fingerprint, const MemoryChunk* payload,
                      MemoryChunk* trie_value) {
  const uint64_t size = trie_value->GetSize();
  char* const bytes = size == 0 ? nullptr : trie_value->GetBasePointer();
  if (range != nullptr) {
    if (bytes == nullptr || size < kRangeWordBytes) return false;
    const uint32_t word = PackRangeWord(*range);
    std::memcpy(bytes, &word, kRangeWordBytes);
  }
  if (fingerprint != nullptr && has_fingerprint) {
    if (bytes == nullptr || size < kRangeWordBytes + kFingerprintBytes) {
      return false;
    }
    std::memcpy(bytes + kRangeWordBytes, fingerprint, kFingerprintBytes);
  }
  if (payload != nullptr && payload->GetSize() > 0) {
    const uint64_t offset =
        kRangeWordBytes + (has_fingerprint ? kFingerprintBytes : 0);
    if (bytes == nullptr || offset > size ||
        payload->GetSize() > size - offset) {
      return false;
    }
    std::memcpy(bytes + offset, payload->GetConstBasePointer(),
                payload->GetSize());
  }
  return true;
}

bool GetPhraseByRangeTablePosition(const RangeTable& range_table,
                                   const PhraseTableInterface& phrase_table,
                                   int64_t slot, uint64_t* phrase_id,
                                   const char** phrase, uint64_t* length) {
  if (slot < 0) return false;
  const int32_t id = range_table.GetValue(static_cast<uint64_t>(slot));
  if (id < 0) return false;
  const void* data = nullptr;
  uint64_t size = 0;
  if (!phrase_table.GetPhrase(static_cast<uint64_t>(id), &data, &size)) {
    return false;
  }
  if (phrase_id != nullptr) *phrase_id = static_cast<uint64_t>(id);
  *phrase = static_cast<const char*>(data);
  *length = size;
  return true;
}

bool LookupNodeIdInPhraseTable(const RangeTable& range_table,
                               const PhraseTableInterface& phrase_table,
                               const RangeTable::Range& range, uint32_t node,
                               int32_t* position, uint64_t* phrase_id) {
  for (int32_t i = 0; i < range.length; ++i) {
    const char* phrase = nullptr;
    uint64_t length = 0;
    uint64_t id = 0;
    uint32_t named = 0;
    if (!GetPhraseByRangeTablePosition(range_table, phrase_table,
                                       int64_t{range.start} + i, &id, &phrase,
                                       &length) ||
        !ReadUint32At(phrase, length, 0, &named)) {
      return false;
    }
    if (named == node) {
      if (position != nullptr) *position = i;
      if (phrase_id != nullptr) *phrase_id = id;
      return true;
    }
  }
  return false;
}

bool GetCorrespondingPhrase(const TrieInterface& trie,
                            const RangeTable& range_table,
                            const PhraseTableInterface& phrase_table,
                            uint32_t owner, uint32_t node,
                            const char** phrase, uint64_t* length) {
  RangeTable::Range range;
  int32_t position = 0;
  uint64_t phrase_id = 0;
  return GetRangeOfNode(trie, owner, &range) &&
         LookupNodeIdInPhraseTable(range_table, phrase_table, range, node,
                                   &position, &phrase_id) &&
         GetPhraseByRangeTablePosition(range_table, phrase_table,
                                       int64_t{range.start} + position,
                                       nullptr, phrase, length);
}

bool GetTrieValue(const TrieInterface& trie, uint32_t node,
                  MemoryChunk* trie_value) {
  return trie.GetValue(node, 0, trie_value);
}

bool GetRangeOfNode(const TrieInterface& trie, uint32_t node,
                    RangeTable::Range* range) {
  MemoryChunk value;
  return GetTrieValue(trie, node, &value) && ReadRange(value, range);
}

bool CopyPhraseTail(const char* phrase, uint64_t length, uint64_t offset,
                    MemoryChunk* payload) {
  if (phrase == nullptr || length < offset) return false;
  if (payload == nullptr) return true;
  const uint64_t size = length - offset;
  if (!payload->Resize(size)) return false;
  if (size > 0) {
    char* const bytes = payload->GetBasePointer();
    if (bytes == nullptr) return false;
    std::memcpy(bytes, phrase + offset, size);
  }
  return true;
}

uint64_t LegacyMetaData::Load(const MemoryChunk& chunk) {
  if (chunk.GetSize() < kLegacyMetaDataBytes) {
    LOG(ERROR) << "Failed to load meta data for user dictionary.";
    return 0;
  }
  std::memcpy(words, chunk.GetConstBasePointer(), kLegacyMetaDataBytes);
  return kLegacyMetaDataBytes;
}

void ConvertLegacyMetaData(const LegacyMetaData& legacy,
                           proto::MutableDictionaryMetaData* meta_data) {
  meta_data->set_bytes_per_key_value_payload(
      static_cast<int32_t>(legacy.words[1]));
  meta_data->set_bytes_per_value_payload(static_cast<int32_t>(legacy.words[2]));
  meta_data->set_key_fingerprint_enabled(legacy.words[3] != 0);
  meta_data->set_value_fingerprint_enabled(legacy.words[4] != 0);
  meta_data->set_num_entries(static_cast<int32_t>(legacy.words[5]));
  meta_data->set_supported_token_category(0);
}

bool IsLegacyHeader(const DataVersionHeader& header) {
  return header.major_version < kFirstMessageMetaDataVersion;
}

DataVersionHeader CurrentVersionHeader() {
  DataVersionHeader header;
  header.checksum = 0;
  header.major_version = 3;
  header.minor_version = 1;
  return header;
}

absl::Status LoadError(absl::string_view class_name,
                       absl::string_view message) {
  return absl::InternalError(absl::StrCat("[", class_name, "] ", message));
}

absl::Status ReadMetaData(const MemoryChunk& chunk,
                          const DataVersionHeader& header,
                          absl::string_view class_name, uint64_t* position,
                          proto::MutableDictionaryMetaData* meta_data) {
  const uint64_t size = chunk.GetSize();
  if (IsLegacyHeader(header)) {
    LegacyMetaData legacy;
    if (*position > size ||
        legacy.Load(chunk.GetSubChunk(*position, size - *position)) == 0) {
      return LoadError(class_name, "Failed to read in the meta data.");
    }
    proto::MutableDictionaryMetaData converted;
    ConvertLegacyMetaData(legacy, &converted);
    *meta_data = converted;
    *position += kLegacyMetaDataBytes;
    return absl::OkStatus();
  }
  uint64_t next = *position;
  std::string bytes;
  proto::MutableDictionaryMetaData parsed;
  // The padding must be there too, or the next part would start past the
  // chunk's end.
  if (!buffer_utils::ReadStringFromPtrWithLengthHeaderAligned(
          chunk.GetConstBasePointer(), size, kAlignment, &next, &bytes) ||
      next > size || bytes.size() > std::numeric_limits<int>::max() ||
      !parsed.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
    return LoadError(class_name, "Failed to read in the meta_data.");
  }
  *meta_data = parsed;
  *position = next;
  return absl::OkStatus();
}

bool PersistMetaData(const proto::MutableDictionaryMetaData& meta_data,
                     const DataVersionHeader& header,
                     StoragePersisterInterface* persister) {
  if (IsLegacyHeader(header)) {
    const uint32_t words[6] = {
        0,
        static_cast<uint32_t>(meta_data.bytes_per_key_value_payload()),
        static_cast<uint32_t>(meta_data.bytes_per_value_payload()),
        meta_data.key_fingerprint_enabled() ? 1u : 0u,
        meta_data.value_fingerprint_enabled() ? 1u : 0u,
        static_cast<uint32_t>(meta_data.num_entries())};
    return persister->Append(words, sizeof(words));
  }
  return buffer_utils::PersistStringAligned(meta_data.SerializeAsString(),
                                            kAlignment, persister);
}

uint64_t MetaDataSize(const proto::MutableDictionaryMetaData& meta_data,
                      const DataVersionHeader& header) {
  if (IsLegacyHeader(header)) return kLegacyMetaDataBytes;
  return buffer_utils::PaddedSize(4 + meta_data.ByteSizeLong(), kAlignment);
}

std::unique_ptr<TrieInterface> LoadNamedTrie(const MemoryChunk& chunk,
                                             uint64_t* position) {
  return storage_utils::CreateModelWithNameHeaderAligned<TrieInterface,
                                                         TrieFactory>(
      chunk, kAlignment, position);
}

std::unique_ptr<RangeTable> LoadRangeTable(const MemoryChunk& chunk,
                                           uint64_t* position) {
  auto table = std::make_unique<RangeTable>();
  uint64_t next = *position;
  if (storage_utils::LoadModelFromMemoryChunkAligned(chunk, kAlignment, &next,
                                                     table.get()) == 0) {
    return nullptr;
  }
  *position = next;
  return table;
}

std::unique_ptr<PhraseTableInterface> LoadNamedPhraseTable(
    const MemoryChunk& chunk, uint64_t phrase_length, uint64_t* position) {
  uint64_t next = *position;
  std::unique_ptr<PhraseTableInterface> table =
      storage_utils::CreateModelWithNameHeaderAligned<PhraseTableInterface,
                                                      PhraseTableFactory>(
          chunk, kAlignment, &next);
  const auto* fixed = dynamic_cast<const FixedPhraseTable*>(table.get());
  if (fixed == nullptr || fixed->phrase_length() != phrase_length) {
    return nullptr;
  }
  *position = next;
  return table;
}

uint64_t PhraseLengthWithPayload(uint64_t header_bytes,
                                 int32_t payload_bytes) {
  return header_bytes +
         (payload_bytes > 0 ? static_cast<uint64_t>(payload_bytes) : 0);
}

bool StoresTrieValuesOf(const TrieInterface& trie, uint64_t header_bytes,
                        int32_t payload_bytes) {
  if (const auto* variable =
          dynamic_cast<const VariableValueLengthTrie*>(&trie)) {
    return variable->value_length() ==
           PhraseLengthWithPayload(header_bytes, payload_bytes);
  }
  // Double-array values hold the range word alone (a fingerprint is cut
  // off); no payload fits.
  if (dynamic_cast<const DATrie*>(&trie) != nullptr) return payload_bytes <= 0;
  return true;
}

bool PersistNamedTrie(const TrieInterface& trie,
                      StoragePersisterInterface* persister) {
  return storage_utils::PersistModelWithNameHeader8BytesAligned(trie,
                                                                persister);
}

bool PersistRangeTable(const RangeTable& table,
                       StoragePersisterInterface* persister) {
  return storage_utils::PersistModelAligned(table, kAlignment, persister);
}

bool PersistNamedPhraseTable(const PhraseTableInterface& table,
                             StoragePersisterInterface* persister) {
  return storage_utils::PersistModelWithNameHeader8BytesAligned(table,
                                                                persister);
}

namespace {

uint64_t NamedModelSize(const std::string& name, uint64_t model_size) {
  return buffer_utils::PaddedSize(4 + name.size(), kAlignment) +
         buffer_utils::PaddedSize(model_size, kAlignment);
}

}  // namespace

uint64_t NamedTrieSize(const TrieInterface& trie) {
  return NamedModelSize(trie.GetClassName(), trie.GetSerializedSizeInBytes());
}

uint64_t RangeTableSize(const RangeTable& table) {
  return buffer_utils::PaddedSize(table.GetSerializedSizeInBytes(),
                                  kAlignment);
}

uint64_t NamedPhraseTableSize(const PhraseTableInterface& table) {
  return NamedModelSize(table.GetClassName(),
                        table.GetSerializedSizeInBytes());
}

}  // namespace mutable_dictionary_internal
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
