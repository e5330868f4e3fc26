#include "i18n/input/engine/hmm/internal/storage/user_dictionary.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "absl/log/log.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "absl/time/clock.h"
#include "absl/time/time.h"
#include "i18n/input/engine/hmm/internal/storage/mutable_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/single_trie_mutable_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/user_dictionary_iterators.h"
#include "i18n/input/engine/hmm/public/data_model_interface.h"
#include "i18n/input/engine/lib/internal/buffer_utils.h"
#include "i18n/input/engine/lib/internal/checksummer.h"
#include "i18n/input/engine/lib/internal/fast_math.h"
#include "i18n/input/engine/lib/internal/memory_chunk_utils.h"
#include "i18n/input/engine/lib/internal/storage_utils.h"

namespace i18n_input {
namespace engine {
namespace hmm {

namespace {

const auto kDoubleTrieUserDictionaryRegistration =
    RegisterDataModel<DoubleTrieUserDictionary>(
        DoubleTrieUserDictionary::kClassName,
        {DoubleTrieUserDictionary::kClassName}, __FILE__);
const auto kSingleTrieUserDictionaryRegistration =
    RegisterDataModel<SingleTrieUserDictionary>(
        SingleTrieUserDictionary::kClassName,
        {SingleTrieUserDictionary::kClassName}, __FILE__);

constexpr uint64_t kUserDictionaryAlignment = 8;
constexpr uint64_t kVersionHeaderBytes = sizeof(DataVersionHeader);
constexpr uint64_t kLegacyCountsBytes = 16;
constexpr int kWeakestKeyType = 2;
constexpr int kExpectedKeyValuePayloadBytes = 6;
constexpr int kCompactionRecentDays = 62;
// Beyond this many removals compaction rebuilds instead.
constexpr size_t kMaxRemovalsInPlace = 40000;
constexpr uint32_t kPayloadModifiedBit = 1u << 31;
constexpr uint32_t kPayloadAllFullTokensBit = 1u << 30;

// Both layouts: a little-endian word, then the uint16 update day.
class UserDictionaryPayloadEncoder : public PayloadEncoderInterface {
 public:
  bool WriteToPayload(int count, bool modified, bool all_full_tokens,
                      bool target_key, uint16_t update_day, int key_type,
                      MemoryChunk* payload) const override {
    if (payload == nullptr) return false;
    if (payload->GetSize() != kExpectedKeyValuePayloadBytes &&
        !payload->Resize(kExpectedKeyValuePayloadBytes)) {
      return false;
    }
    char* const bytes = payload->GetBasePointer();
    if (bytes == nullptr) return false;
    uint32_t word = Pack(count < 0 ? 0u : static_cast<uint32_t>(count),
                         target_key, key_type);
    if (all_full_tokens) word |= kPayloadAllFullTokensBit;
    if (modified) word |= kPayloadModifiedBit;
    std::memcpy(bytes, &word, sizeof(word));
    std::memcpy(bytes + sizeof(word), &update_day, sizeof(update_day));
    return true;
  }

  bool FromPayload(const MemoryChunk& payload, int* count, bool* modified,
                   bool* all_full_tokens, bool* target_key,
                   uint16_t* update_day, int* key_type) const override {
    const char* const bytes = payload.GetConstBasePointer();
    uint32_t word = 0;
    if (bytes == nullptr || payload.GetSize() < sizeof(word)) return false;
    std::memcpy(&word, bytes, sizeof(word));
    if (update_day != nullptr) {
      if (payload.GetSize() < sizeof(word) + sizeof(*update_day)) return false;
      std::memcpy(update_day, bytes + sizeof(word), sizeof(*update_day));
    }
    const bool all_full = (word & kPayloadAllFullTokensBit) != 0;
    if (modified != nullptr) *modified = (word & kPayloadModifiedBit) != 0;
    if (all_full_tokens != nullptr) *all_full_tokens = all_full;
    Unpack(word, all_full, count, target_key, key_type);
    return true;
  }

 private:
  // The low 30 bits from the count, target-key flag and key type.
  virtual uint32_t Pack(uint32_t count, bool target_key,
                        int key_type) const = 0;
  virtual void Unpack(uint32_t word, bool all_full_tokens, int* count,
                      bool* target_key, int* key_type) const = 0;
};

// Majors 2 and 3 and every new dictionary: count in bits 0-26, target-key
// flag in 27, key type in 28-29.
class PayloadEncoderV21 : public UserDictionaryPayloadEncoder {
  static constexpr uint32_t kMaxCount = 0x7FFFFFF;

  uint32_t Pack(uint32_t count, bool target_key, int key_type) const override {
    return std::min(count, kMaxCount) | (target_key ? 1u << 27 : 0u) |
           ((static_cast<uint32_t>(key_type) & 3u) << 28);
  }
  void Unpack(uint32_t word, bool all_full_tokens, int* count,
              bool* target_key, int* key_type) const override {
    if (count != nullptr) *count = static_cast<int>(word & kMaxCount);
    if (target_key != nullptr) *target_key = (word & (1u << 27)) != 0;
    if (key_type != nullptr) *key_type = static_cast<int>((word >> 28) & 3u);
  }
};

// Majors 0 and 1: a 30-bit count; no target-key flag, and the key type
// follows the all-full-tokens flag.
class PayloadEncoderV10 : public UserDictionaryPayloadEncoder {
  static constexpr uint32_t kMaxCount = 0x3FFFFFFF;

  uint32_t Pack(uint32_t count, bool target_key, int key_type) const override {
    return std::min(count, kMaxCount);
  }
  void Unpack(uint32_t word, bool all_full_tokens, int* count,
              bool* target_key, int* key_type) const override {
    if (count != nullptr) *count = static_cast<int>(word & kMaxCount);
    if (target_key != nullptr) *target_key = false;
    if (key_type != nullptr) *key_type = all_full_tokens ? 0 : kWeakestKeyType;
  }
};

bool HeaderHasVersion(const DataVersionHeader& header) {
  return header.checksum != 0;
}

bool IsLegacyUserDictionaryMajor(uint32_t major_version) {
  return major_version < UserDictionary::kCurrentMajorVersion;
}

DataVersionHeader MakeVersionHeader(uint32_t major_version, uint32_t minor_version) {
  DataVersionHeader header;
  header.major_version = major_version;
  header.minor_version = minor_version;
  header.checksum =
      user_dictionary_internal::VersionChecksum(major_version, minor_version);
  return header;
}

// Text of the refused versions.
void LogUnsupportedVersionFormat(const std::string& version) {
  LOG(ERROR) << "Unsupported version format. Expect '[major version].[minor "
                "version]' but get "
             << version;
}

bool ParseVersionNumber(absl::string_view text, uint32_t* number) {
  if (text.empty() || text.size() > 10) return false;
  uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (value > std::numeric_limits<uint32_t>::max()) return false;
  *number = static_cast<uint32_t>(value);
  return true;
}

// A private copy of the bytes; empty for none.
MemoryChunk CopyOfBytes(const std::string& bytes) {
  MemoryChunk chunk;
  if (!bytes.empty() && chunk.Resize(bytes.size()) &&
      chunk.GetBasePointer() != nullptr) {
    std::memcpy(chunk.GetBasePointer(), bytes.data(), bytes.size());
  }
  return chunk;
}

absl::Status UserDictionaryLoadFailure(absl::string_view message) {
  return absl::InternalError(message);
}

}  // namespace

namespace user_dictionary_internal {

uint16_t Today() {
  return static_cast<uint16_t>(absl::ToUnixSeconds(absl::Now()) / 86400);
}

uint64_t VersionChecksum(uint32_t major_version, uint32_t minor_version) {
  char words[8];
  std::memcpy(words, &major_version, 4);
  std::memcpy(words + 4, &minor_version, 4);
  Checksummer checksummer(32);
  checksummer.Extend(words, sizeof(words));
  return checksummer.Value();
}

std::unique_ptr<PayloadEncoderInterface> NewPayloadEncoder(
    uint32_t major_version) {
  if (major_version < 2) return std::make_unique<PayloadEncoderV10>();
  return std::make_unique<PayloadEncoderV21>();
}

}  // namespace user_dictionary_internal

using user_dictionary_internal::Today;

// What a load makes before it is installed.
struct UserDictionary::Parts {
  ~Parts() {
    if (editor != nullptr) editor->Destroy();
  }

  proto::UserDictionaryMetaData meta_data;
  DataVersionHeader header;
  std::unique_ptr<PayloadEncoderInterface> encoder;
  // Declared after the encoder it may point at.
  std::unique_ptr<MutableDictionaryInterface> dictionary;
  Editor* editor = nullptr;
};

size_t UserDictionary::LegacyMetaData::Load(const MemoryChunk& chunk,
                                            const DataVersionHeader& header) {
  const char* const bytes = chunk.GetConstBasePointer();
  if (bytes == nullptr || chunk.GetSize() < kLegacyCountsBytes) {
    LOG(ERROR) << "Failed to load meta data for user dictionary.";
    return 0;
  }
  std::memcpy(&dictionary_count, bytes, 8);
  std::memcpy(&last_sync_time, bytes + 8, 8);
  property_payload = MemoryChunk();
  if (header.major_version == 0 || header.minor_version == 0) {
    return kLegacyCountsBytes;
  }
  uint64_t position = kLegacyCountsBytes;
  MemoryChunk payload;
  if (!buffer_utils::GetSubMemoryChunkWithLengthHeaderAligned(
          chunk, kUserDictionaryAlignment, &position, &payload)) {
    LOG(ERROR) << "Failed to load property payload for user dictionary.";
    return 0;
  }
  property_payload = payload;
  // The padding counts, present or not: the caller checks that it fits.
  return kLegacyCountsBytes + 8 +
         buffer_utils::PaddedSize(payload.GetSize(), kUserDictionaryAlignment);
}

size_t UserDictionary::LegacyMetaData::GetSerializedSizeInBytes(
    const DataVersionHeader& header) const {
  if (header.major_version == 0 || header.minor_version == 0) {
    return kLegacyCountsBytes;
  }
  return kLegacyCountsBytes + 8 +
         buffer_utils::PaddedSize(property_payload.GetSize(),
                                  kUserDictionaryAlignment);
}

bool UserDictionary::LegacyMetaData::Persist(
    StoragePersisterInterface* persister,
    const DataVersionHeader& header) const {
  if (persister == nullptr || !persister->Append(&dictionary_count, 8) ||
      !persister->Append(&last_sync_time, 8)) {
    return false;
  }
  if (header.major_version == 0 || header.minor_version == 0) return true;
  return buffer_utils::PersistMemoryChunkWith8BytesLengthHeaderAligned(
      property_payload, kUserDictionaryAlignment, persister);
}

UserDictionary::UserDictionary()
    : payload_encoder_(user_dictionary_internal::NewPayloadEncoder(
          kCurrentMajorVersion)) {}

UserDictionary::~UserDictionary() {
  if (editor_ != nullptr) editor_->Destroy();
}

absl::StatusOr<size_t> UserDictionary::LoadFromMemoryChunk(
    const MemoryChunk& chunk, const std::string& load_option) {
  const absl::StatusOr<size_t> loaded = TryLoadFromMemoryChunk(chunk);
  if (loaded.ok()) return loaded;
  // A damaged user file must not be replaced silently.
  LOG(WARNING) << "Starting an empty user dictionary: " << loaded.status();
  proto::LoadOption option;
  option.ParseFromString(load_option);
  if (!option.has_token_category()) {
    LOG(WARNING) << "Using default token category "
                 << option.token_category();
  }
  if (!Initialize(option)) return size_t{0};
  return GetSerializedSizeInBytes();
}

absl::StatusOr<size_t> UserDictionary::TryLoadFromMemoryChunk(
    const MemoryChunk& chunk) {
  if (chunk.GetSize() == 0) return UserDictionaryLoadFailure("Empty chunk.");
  Parts parts;
  const absl::StatusOr<size_t> used = InternalLoad(chunk, &parts);
  if (!used.ok()) return used;
  if (editor_ != nullptr) editor_->Destroy();
  editor_ = parts.editor;
  parts.editor = nullptr;
  dictionary_ = std::move(parts.dictionary);
  payload_encoder_ = std::move(parts.encoder);
  meta_data_ = std::move(parts.meta_data);
  header_ = parts.header;
  loaded_ = true;
  return used;
}

absl::StatusOr<size_t> UserDictionary::InternalLoad(const MemoryChunk& chunk,
                                                    Parts* parts) const {
  const char* const bytes = chunk.GetConstBasePointer();
  if (bytes == nullptr || chunk.GetSize() < kVersionHeaderBytes) {
    LOG(ERROR) << "Failed to read header.";
    return UserDictionaryLoadFailure("Failed to read header.");
  }
  DataVersionHeader& header = parts->header;
  std::memcpy(&header.checksum, bytes, 8);
  std::memcpy(&header.major_version, bytes + 8, 4);
  std::memcpy(&header.minor_version, bytes + 12, 4);
  uint64_t position = kVersionHeaderBytes;
  const uint64_t expected = user_dictionary_internal::VersionChecksum(
      header.major_version, header.minor_version);
  if (expected != header.checksum ||
      header.major_version > kCurrentMajorVersion) {
    LOG(ERROR) << "The header versions are unsupported."
               << "major: " << header.major_version
               << " vs. latest supported: " << kCurrentMajorVersion
               << ", checksum: " << header.checksum
               << " vs. expected: " << expected;
    return UserDictionaryLoadFailure("Unsupported header version.");
  }
  parts->encoder =
      user_dictionary_internal::NewPayloadEncoder(header.major_version);

  if (IsLegacyUserDictionaryMajor(header.major_version)) {
    LegacyMetaData legacy;
    if (storage_utils::LoadModelWithVersionFromMemoryChunkAligned(
            chunk, header, kUserDictionaryAlignment, &position, &legacy) ==
        0) {
      return UserDictionaryLoadFailure("Failed to read meta_data.");
    }
    ConvertLegacyMetaData(legacy, &parts->meta_data);
  } else {
    std::string serialized;
    if (!buffer_utils::ReadStringFromPtrWithLengthHeaderAligned(
            bytes, chunk.GetSize(), kUserDictionaryAlignment, &position,
            &serialized) ||
        !parts->meta_data.ParseFromString(serialized)) {
      return UserDictionaryLoadFailure("Failed to read meta_data.");
    }
  }

  parts->dictionary.reset(CreateUnderlyingMutableDictionary());
  if (parts->dictionary == nullptr) {
    return UserDictionaryLoadFailure("Failed to load mutable dictionary.");
  }
  if (parts->meta_data.use_payload_encoder()) {
    parts->dictionary->SetPayloadEncoder(parts->encoder.get());
  }
  if (storage_utils::LoadModelWithVersionFromMemoryChunkAligned(
          chunk, header, kUserDictionaryAlignment, &position,
          parts->dictionary.get()) == 0) {
    return UserDictionaryLoadFailure("Failed to load mutable dictionary.");
  }
  if (parts->dictionary->GetBytesPerKeyValuePayload() !=
      kExpectedKeyValuePayloadBytes) {
    return UserDictionaryLoadFailure("Key-value payload size check failure.");
  }
  parts->editor = parts->dictionary->Edit();
  if (parts->editor == nullptr) {
    return UserDictionaryLoadFailure("Failed to create editor.");
  }
  return static_cast<size_t>(position);
}

bool UserDictionary::Initialize(const proto::LoadOption& option) {
  DictionaryBuilderInterface::Options options;
  options.supported_token_category =
      static_cast<uint32_t>(option.token_category());
  FillDefaultOptions(&options);
  std::vector<DictionaryBuilderInterface::Entry> no_entries;
  std::unique_ptr<DictionaryInterface> built(
      dictionary_builder_utils::BuildDictionary(
          GetUnderlyingMutableDictionaryName(), options, &no_entries));
  auto* const mutable_dictionary =
      dynamic_cast<MutableDictionaryInterface*>(built.get());
  if (mutable_dictionary == nullptr) return false;
  std::unique_ptr<MutableDictionaryInterface> dictionary(mutable_dictionary);
  built.release();
  // Installed only with the dictionary: the old dictionary may point at the
  // old encoder.
  std::unique_ptr<PayloadEncoderInterface> encoder =
      user_dictionary_internal::NewPayloadEncoder(kCurrentMajorVersion);
  if (option.use_payload_encoder()) {
    dictionary->SetPayloadEncoder(encoder.get());
  }
  Editor* const editor = dictionary->Edit();
  if (editor == nullptr) return false;
  if (editor_ != nullptr) editor_->Destroy();
  editor_ = editor;
  dictionary_ = std::move(dictionary);
  payload_encoder_ = std::move(encoder);
  meta_data_.set_dictionary_count(0);
  meta_data_.set_last_sync_time(0);
  meta_data_.set_use_payload_encoder(option.use_payload_encoder());
  header_ = DataVersionHeader();
  loaded_ = true;
  return true;
}

void UserDictionary::FillDefaultOptions(
    DictionaryBuilderInterface::Options* options) {
  for (auto* set : {&options->key_set_options, &options->value_set_options}) {
    set->trie_type = "VariableValueLengthTrie";
    set->underlying_trie_type = "DATrie";
  }
  options->key_set_options.reserved_char = 255;
  options->key_value_payload_size = kExpectedKeyValuePayloadBytes;
  options->value_payload_size = 0;
  options->enable_value_fingerprint = true;
}

DataVersionHeader UserDictionary::HeaderToWrite() const {
  return HeaderHasVersion(header_)
             ? header_
             : MakeVersionHeader(kCurrentMajorVersion, kCurrentMinorVersion);
}

bool UserDictionary::Persist(StoragePersisterInterface* persister) const {
  if (persister == nullptr || !loaded_) return false;
  const DataVersionHeader header = HeaderToWrite();
  if (!persister->Append(&header.checksum, 8) ||
      !persister->Append(&header.major_version, 4) ||
      !persister->Append(&header.minor_version, 4)) {
    return false;
  }
  if (IsLegacyUserDictionaryMajor(header.major_version)) {
    LegacyMetaData legacy;
    legacy.dictionary_count = meta_data_.dictionary_count();
    legacy.last_sync_time = meta_data_.last_sync_time();
    legacy.property_payload = CopyOfBytes(meta_data_.property_payload());
    if (!legacy.Persist(persister, header)) return false;
  } else if (!buffer_utils::PersistStringAligned(meta_data_.SerializeAsString(),
                                                 kUserDictionaryAlignment,
                                                 persister)) {
    return false;
  }
  return dictionary_->Persist(persister, header) &&
         buffer_utils::internal::AppendPadding(
             dictionary_->GetSerializedSizeInBytes(header),
             kUserDictionaryAlignment, persister);
}

size_t UserDictionary::GetSerializedSizeInBytes() const {
  if (!loaded_) return 0;
  return SerializedSizeUnder(HeaderToWrite());
}

size_t UserDictionary::SerializedSizeUnder(
    const DataVersionHeader& header) const {
  size_t meta_data_size = 0;
  if (IsLegacyUserDictionaryMajor(header.major_version)) {
    LegacyMetaData legacy;
    legacy.property_payload = CopyOfBytes(meta_data_.property_payload());
    meta_data_size = legacy.GetSerializedSizeInBytes(header);
  } else {
    meta_data_size = buffer_utils::PaddedSize(4 + meta_data_.ByteSizeLong(),
                                              kUserDictionaryAlignment);
  }
  return kVersionHeaderBytes + meta_data_size +
         buffer_utils::PaddedSize(dictionary_->GetSerializedSizeInBytes(header),
                                  kUserDictionaryAlignment);
}

std::string UserDictionary::GetVersion() const {
  if (!HeaderHasVersion(header_)) return "";
  return absl::StrCat(header_.major_version, ".", header_.minor_version);
}

bool UserDictionary::SetVersion(const std::string& version) {
  if (HeaderHasVersion(header_)) return false;
  if (version.empty()) {
    header_ = MakeVersionHeader(kCurrentMajorVersion, kCurrentMinorVersion);
    return true;
  }
  const std::vector<absl::string_view> parts = absl::StrSplit(version, '.');
  uint32_t major_version = 0;
  uint32_t minor_version = 0;
  // A fresh or cleared dictionary holds V21 payloads, which majors 0 and 1
  // would read as V10; majors above 3 do not load at all.
  if (parts.size() != 2 || !ParseVersionNumber(parts[0], &major_version) ||
      !ParseVersionNumber(parts[1], &minor_version) || major_version < 2 ||
      major_version > kCurrentMajorVersion) {
    LogUnsupportedVersionFormat(version);
    return false;
  }
  header_ = MakeVersionHeader(major_version, minor_version);
  return true;
}

size_t UserDictionary::Size() const {
  return loaded_ ? dictionary_->Size() : 0;
}

int32_t UserDictionary::GetSupportedTokenCategory() const {
  return loaded_ ? dictionary_->GetSupportedTokenCategory() : 0;
}

DictionaryInterface::Iterator* UserDictionary::GetKeyIterator(
    LookupType lookup_type) const {
  if (!loaded_) return nullptr;
  Iterator* const wrapped = dictionary_->GetKeyIterator(lookup_type);
  if (wrapped == nullptr) return nullptr;
  return new KeyIterator<DFSIteratorBase>(this, wrapped);
}

DictionaryInterface::Iterator* UserDictionary::GetValueIterator(
    LookupType lookup_type) const {
  if (!loaded_) return nullptr;
  Iterator* const wrapped = dictionary_->GetValueIterator(lookup_type);
  if (wrapped == nullptr) return nullptr;
  return new ValueIterator<DFSIteratorBase>(this, wrapped);
}

DictionaryInterface::BFSIterator* UserDictionary::GetBFSKeyIterator(
    const BFSIteratorOptions& options) const {
  if (!loaded_) return nullptr;
  BFSIterator* const wrapped = dictionary_->GetBFSKeyIterator(options);
  if (wrapped == nullptr) return nullptr;
  return new KeyIterator<BFSIteratorBase>(this, wrapped);
}

DictionaryInterface::Iterator* UserDictionary::GetTraverseByEntryValueIterator(
    LookupType lookup_type) const {
  if (!loaded_) return nullptr;
  Iterator* const wrapped = dictionary_->GetValueIterator(lookup_type);
  if (wrapped == nullptr) return nullptr;
  return new TraverseByEntryValueIterator(this, wrapped);
}

UserDictionary::TraverseIterator* UserDictionary::Traverse() const {
  if (!loaded_) return nullptr;
  Iterator* const wrapped = dictionary_->GetKeyIterator(kPrefixMatch);
  if (wrapped == nullptr) return nullptr;
  return new TraverseIterator(this, wrapped);
}

bool UserDictionary::GetKey(uint64_t entry_id, std::string* key) const {
  return loaded_ && dictionary_->GetKey(entry_id, key);
}

bool UserDictionary::GetValue(uint64_t entry_id, std::string* value) const {
  return loaded_ && dictionary_->GetValue(entry_id, value);
}

bool UserDictionary::GetValueFingerprint(uint64_t entry_id,
                                         uint16_t* fingerprint) const {
  return loaded_ && dictionary_->GetValueFingerprint(entry_id, fingerprint);
}

bool UserDictionary::GetKeyValuePayload(uint64_t entry_id,
                                        MemoryChunk* payload) const {
  int count = 0;
  MemoryChunk stored;
  return loaded_ && dictionary_->GetKeyValuePayload(entry_id, &stored) &&
         payload_encoder_->FromPayload(stored, &count, nullptr, nullptr,
                                       nullptr, nullptr, nullptr) &&
         ConvertKvCountToPayload(count, payload);
}

bool UserDictionary::GetValuePayload(uint64_t entry_id,
                                     MemoryChunk* payload) const {
  if (!loaded_ || IsKeyEntryId(entry_id)) return false;
  const int pairs = dictionary_->GetCorrespondingSize(entry_id);
  int64_t total = 0;
  MemoryChunk stored;
  for (int k = 0; k < pairs; ++k) {
    const uint64_t pair_id =
        (static_cast<uint64_t>(static_cast<uint32_t>(k) & 0x1FFu) << 32) |
        NodeOfEntryId(entry_id);
    int count = 0;
    int key_type = 0;
    if (!dictionary_->GetKeyValuePayload(pair_id, &stored) ||
        !payload_encoder_->FromPayload(stored, &count, nullptr, nullptr,
                                       nullptr, nullptr, &key_type) ||
        key_type == kWeakestKeyType) {
      return false;
    }
    total += count;
  }
  return ConvertValueCountToPayload(
      static_cast<int>(
          std::min<int64_t>(total, std::numeric_limits<int>::max())),
      payload);
}

DictionaryInterface::Editor* UserDictionary::Edit() const { return nullptr; }

bool UserDictionary::GetPropertyPayload(MemoryChunk* payload) const {
  if (payload == nullptr) return true;
  const std::string& stored = meta_data_.property_payload();
  if (meta_data_.has_property_payload() && !stored.empty()) {
    *payload = CopyOfBytes(stored);
  } else if (payload->GetSize() > 0 && payload->GetBasePointer() != nullptr) {
    std::memset(payload->GetBasePointer(), 0, payload->GetSize());
  }
  return true;
}

void UserDictionary::SetPropertyPayload(const MemoryChunk& payload) {
  if (!loaded_) return;
  const char* const bytes = payload.GetConstBasePointer();
  meta_data_.set_property_payload(
      bytes == nullptr ? std::string() : std::string(bytes, payload.GetSize()));
}

keyboard::decoder::LexiconInterface*
UserDictionary::GetTraversableLexiconInterface(
    const std::string* config) const {
  return loaded_ ? dictionary_->GetTraversableLexiconInterface(config)
                 : nullptr;
}

bool UserDictionary::LookUp(absl::string_view key, absl::string_view value,
                            int* count, bool* modified, bool* all_full_tokens,
                            bool* target_key, uint16_t* update_day,
                            int* key_type) const {
  MemoryChunk stored;
  return loaded_ &&
         dictionary_->GetKeyValuePayloadByString(key, value, &stored) &&
         payload_encoder_->FromPayload(stored, count, modified,
                                       all_full_tokens, target_key, update_day,
                                       key_type);
}

bool UserDictionary::GetUserDictionaryData(
    absl::string_view key, absl::string_view value, int* count,
    bool* modified, bool* all_full_tokens, bool* target_key,
    uint16_t* update_day, int* key_type) const {
  return LookUp(key, value, count, modified, all_full_tokens, target_key,
                update_day, key_type);
}

uint64_t UserDictionary::GetDictionaryCount() const {
  return loaded_ ? meta_data_.dictionary_count() : 0;
}

uint64_t UserDictionary::GetLastSyncTime() const {
  return loaded_ ? meta_data_.last_sync_time() : 0;
}

void UserDictionary::SetLastSyncTime(uint64_t time) {
  if (loaded_) meta_data_.set_last_sync_time(time);
}

void UserDictionary::AdjustDictionaryCount(int64_t delta) {
  const uint64_t current = meta_data_.dictionary_count();
  uint64_t next = current;
  if (delta < 0) {
    const uint64_t decrease = static_cast<uint64_t>(-(delta + 1)) + 1;
    next = decrease >= current ? 0 : current - decrease;
  } else {
    next = current + static_cast<uint64_t>(delta);
  }
  meta_data_.set_dictionary_count(next);
}

bool UserDictionary::InsertOrUpdate(absl::string_view key,
                                    absl::string_view value, int count,
                                    bool modified, bool all_full_tokens,
                                    bool target_key, int key_type) {
  if (count < 0 || !loaded_ || (count == 0 && modified)) return false;
  // An absent pair counts as the weakest type with count 0.
  int old_count = 0;
  int old_key_type = kWeakestKeyType;
  const bool present = LookUp(key, value, &old_count, nullptr, nullptr,
                              nullptr, nullptr, &old_key_type);
  if (!present) {
    old_count = 0;
    old_key_type = kWeakestKeyType;
  } else if (old_key_type < key_type) {
    return true;  // a stronger pair stays
  }
  if (count == 0) return Remove(key, value, /*tombstone=*/false);
  if (present && old_key_type == key_type && old_count >= count) return true;
  const int new_count = key_type == kWeakestKeyType ? 1 : count;
  MemoryChunk payload;
  if (!payload_encoder_->WriteToPayload(new_count, modified, all_full_tokens,
                                        target_key, Today(), key_type,
                                        &payload) ||
      !editor_->Add(key, value, payload, MemoryChunk())) {
    return false;
  }
  if (key_type != kWeakestKeyType) {
    AdjustDictionaryCount(int64_t{new_count} -
                          (old_key_type == kWeakestKeyType ? 0 : old_count));
  }
  return true;
}

bool UserDictionary::UpdateCount(absl::string_view key,
                                 absl::string_view value, int count,
                                 bool relative, bool target_key,
                                 int key_type) {
  int old_count = 0;
  bool all_full_tokens = false;
  int old_key_type = 0;
  if (!LookUp(key, value, &old_count, nullptr, &all_full_tokens, nullptr,
              nullptr, &old_key_type)) {
    return false;
  }
  if (old_key_type < key_type && !(key_type == 1 && old_key_type == 0)) {
    return true;
  }
  int64_t new_count = count;
  if (relative && (key_type == kWeakestKeyType ||
                   old_key_type != kWeakestKeyType)) {
    new_count += old_count;
  }
  new_count = std::max<int64_t>(
      0, std::min<int64_t>(new_count, std::numeric_limits<int>::max()));
  if (key_type == kWeakestKeyType) new_count = new_count > 0 ? 1 : 0;
  const int new_key_type = std::min(old_key_type, key_type);
  if (new_key_type >= old_key_type && new_count == old_count) return true;
  MemoryChunk payload;
  if (!payload_encoder_->WriteToPayload(static_cast<int>(new_count), true,
                                        all_full_tokens, target_key, Today(),
                                        new_key_type, &payload) ||
      !editor_->UpdateKeyValuePayload(key, value, payload)) {
    return false;
  }
  if (new_key_type != kWeakestKeyType) {
    AdjustDictionaryCount(
        new_count - (old_key_type == kWeakestKeyType ? 0 : old_count));
  }
  return true;
}

bool UserDictionary::AddCount(absl::string_view key, absl::string_view value,
                              int count, bool all_full_tokens,
                              bool target_key, int key_type) {
  if (count < 1 || !loaded_) return false;
  if (UpdateCount(key, value, count, /*relative=*/true, target_key,
                  key_type)) {
    return true;
  }
  return InsertOrUpdate(key, value, count, /*modified=*/true, all_full_tokens,
                        target_key, key_type);
}

bool UserDictionary::DecreaseCount(absl::string_view key,
                                   absl::string_view value, int count, bool,
                                   bool target_key, int key_type) {
  if (count < 1 || !loaded_) return false;
  return UpdateCount(key, value, -count, /*relative=*/true, target_key,
                     key_type);
}

bool UserDictionary::Remove(absl::string_view key, absl::string_view value) {
  return loaded_ && Remove(key, value, /*tombstone=*/true);
}

bool UserDictionary::Remove(absl::string_view key, absl::string_view value,
                            bool tombstone) {
  int count = 0;
  bool all_full_tokens = false;
  bool target_key = false;
  int key_type = 0;
  if (!LookUp(key, value, &count, nullptr, &all_full_tokens, &target_key,
              nullptr, &key_type)) {
    return false;
  }
  if (tombstone) {
    MemoryChunk payload;
    if (count == 0 ||
        !payload_encoder_->WriteToPayload(0, true, all_full_tokens, target_key,
                                          Today(), key_type, &payload) ||
        !editor_->UpdateKeyValuePayload(key, value, payload)) {
      return false;
    }
  } else if (!editor_->Remove(key, value)) {
    return false;
  }
  if (key_type != kWeakestKeyType) AdjustDictionaryCount(-int64_t{count});
  return true;
}

bool UserDictionary::MarkAsUnmodified(absl::string_view key,
                                      absl::string_view value) {
  int count = 0;
  bool modified = false;
  bool all_full_tokens = false;
  bool target_key = false;
  uint16_t update_day = 0;
  int key_type = 0;
  if (!LookUp(key, value, &count, &modified, &all_full_tokens, &target_key,
              &update_day, &key_type)) {
    return false;
  }
  if (count == 0) return Remove(key, value, /*tombstone=*/false);
  if (!modified) return true;
  MemoryChunk payload;
  return payload_encoder_->WriteToPayload(count, false, all_full_tokens,
                                          target_key, update_day, key_type,
                                          &payload) &&
         editor_->UpdateKeyValuePayload(key, value, payload);
}

bool UserDictionary::MarkAsUnmodified(absl::string_view key,
                                      absl::string_view value, int count) {
  int stored_count = 0;
  if (!LookUp(key, value, &stored_count, nullptr, nullptr, nullptr, nullptr,
              nullptr) ||
      stored_count != count) {
    return false;
  }
  return MarkAsUnmodified(key, value);
}

bool UserDictionary::Clear() {
  if (!loaded_) return false;
  proto::LoadOption option;
  option.set_token_category(GetSupportedTokenCategory());
  option.set_use_payload_encoder(meta_data_.use_payload_encoder());
  loaded_ = false;
  return Initialize(option);
}

bool UserDictionary::Compact(size_t max_size) {
  return CompactInternal(max_size, static_cast<int>(Today()) - kCompactionRecentDays);
}

bool UserDictionary::CompareEntry(const Entry& a, const Entry& b) {
  if (a.count == 0 && !a.modified) return false;
  if (b.count == 0 && !b.modified) return true;
  if (a.update_day != b.update_day) return a.update_day > b.update_day;
  if (a.all_full_tokens != b.all_full_tokens) return a.all_full_tokens;
  return a.count > b.count;
}

bool UserDictionary::CompactInternal(size_t max_size, int oldest_recent_day) {
  if (!loaded_) return false;
  std::unique_ptr<TraverseIterator, void (*)(TraverseIterator*)> traverse(
      Traverse(), [](TraverseIterator* iterator) {
        if (iterator != nullptr) iterator->Destroy();
      });
  if (traverse == nullptr) return false;
  const size_t size = Size();
  const size_t target = std::min(
      static_cast<size_t>(static_cast<float>(max_size) * 0.9f), size);
  std::vector<Entry> entries;
  size_t recent = 0;
  for (; !traverse->Done(); traverse->Next()) {
    Entry entry;
    if (!traverse->GetEntry(&entry)) continue;
    if ((entry.count > 0 || entry.modified) &&
        static_cast<int>(entry.update_day) >= oldest_recent_day) {
      ++recent;
    }
    entries.push_back(std::move(entry));
  }
  traverse.reset();
  if (target == size && recent == size) return true;
  std::stable_sort(entries.begin(), entries.end(), &CompareEntry);
  const size_t keep = std::min({recent, target, entries.size()});
  if (entries.size() - keep <= kMaxRemovalsInPlace) {
    for (size_t i = keep; i < entries.size(); ++i) {
      Remove(entries[i].key, entries[i].value, /*tombstone=*/false);
    }
    return true;
  }
  // The rebuilt dictionary keeps the version when the layout it writes is
  // that version's, and counts what it keeps.
  const DataVersionHeader header = header_;
  if (!Clear()) return false;
  if (HeaderHasVersion(header) && header.major_version >= 2) header_ = header;
  uint64_t dictionary_count = 0;
  MemoryChunk payload;
  for (size_t i = 0; i < keep; ++i) {
    const Entry& entry = entries[i];
    if (!payload_encoder_->WriteToPayload(
            entry.count, entry.modified, entry.all_full_tokens,
            entry.target_key, entry.update_day, entry.key_type, &payload) ||
        !editor_->Add(entry.key, entry.value, payload, MemoryChunk())) {
      continue;
    }
    if (entry.key_type == 0 || entry.key_type == 1) {
      dictionary_count += static_cast<uint64_t>(entry.count);
    }
  }
  meta_data_.set_dictionary_count(dictionary_count);
  return true;
}

void UserDictionary::ConvertLegacyMetaData(
    const LegacyMetaData& legacy,
    proto::UserDictionaryMetaData* meta_data) const {
  meta_data->set_dictionary_count(legacy.dictionary_count);
  meta_data->set_last_sync_time(legacy.last_sync_time);
  const char* const bytes = legacy.property_payload.GetConstBasePointer();
  if (bytes != nullptr && legacy.property_payload.GetSize() > 0) {
    meta_data->set_property_payload(
        std::string(bytes, legacy.property_payload.GetSize()));
  }
}

bool UserDictionary::ScoreLevel(int count, int* level) const {
  const uint64_t dictionary_count =
      meta_data_.dictionary_count() + static_cast<uint64_t>(base_count_);
  if (count <= 0 || dictionary_count == 0) return false;
  const float probability = static_cast<float>(
      static_cast<double>(count) / static_cast<double>(dictionary_count));
  const float cost = -0.6931472f * FastMathClass().FastLog2(probability);
  *level = quantizer_.Encode(cost);
  return true;
}

bool UserDictionary::ConvertKvCountToPayload(int count,
                                             MemoryChunk* payload) const {
  int level = 0;
  return payload != nullptr && ScoreLevel(count, &level) &&
         memory_chunk_utils::ResizeAndCopy(static_cast<unsigned char>(level),
                                           payload);
}

bool UserDictionary::ConvertValueCountToPayload(int count,
                                                MemoryChunk* payload) const {
  int level = 0;
  return payload != nullptr && ScoreLevel(count, &level) &&
         memory_chunk_utils::ResizeAndCopy(level, payload);
}

MutableDictionaryInterface*
DoubleTrieUserDictionary::CreateUnderlyingMutableDictionary() const {
  return new MutableDictionary();
}

std::string DoubleTrieUserDictionary::GetUnderlyingMutableDictionaryName()
    const {
  return MutableDictionary::kClassName;
}

std::string DoubleTrieUserDictionary::GetClassName() const {
  return kClassName;
}

MutableDictionaryInterface*
SingleTrieUserDictionary::CreateUnderlyingMutableDictionary() const {
  return new SingleTrieMutableDictionary();
}

std::string SingleTrieUserDictionary::GetUnderlyingMutableDictionaryName()
    const {
  return SingleTrieMutableDictionary::kClassName;
}

std::string SingleTrieUserDictionary::GetClassName() const {
  return kClassName;
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
