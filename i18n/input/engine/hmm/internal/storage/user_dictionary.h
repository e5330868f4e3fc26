// The per-user dictionary of learned words over a mutable dictionary: a
// versioned, checksummed file, the dictionary count, six payload bytes per
// pair packing count, flags, key type and update day, the rules that
// insert, count, mark and remove pairs, scores computed from counts, and
// compaction.
//
// File, each section starting at a multiple of 8: the 16-byte version
// header; the metadata (major 3: a length-prefixed UserDictionaryMetaData;
// majors 0-2: count, sync time and, when major and minor are both non-zero,
// the property payload); the mutable dictionary in its image for that
// header.
//
// Registered as the data models "DoubleTrieUserDictionary" (over a
// MutableDictionary) and "SingleTrieUserDictionary" (over a
// SingleTrieMutableDictionary). Takes no lock of its own: the owner holds
// mutex() around every call, shared for const ones, which write nothing.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_USER_DICTIONARY_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_USER_DICTIONARY_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_builder_interface.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_interface.h"
#include "i18n/input/engine/hmm/internal/storage/mutable_dictionary_interface.h"
#include "i18n/input/engine/hmm/internal/storage/payload_encoder_interface.h"
#include "i18n/input/engine/hmm/internal/storage/quantizer.h"
#include "i18n/input/engine/hmm/proto/data_scheme.pb.h"
#include "i18n/input/engine/hmm/proto/user_dictionary_metadata.pb.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class UserDictionary : public DictionaryInterface {
 public:
  static constexpr uint32_t kCurrentMajorVersion = 3;
  static constexpr uint32_t kCurrentMinorVersion = 1;

  // One stored pair with its decoded payload.
  struct Entry {
    std::string key;
    std::string value;
    int32_t count = 0;
    bool modified = false;
    bool all_full_tokens = false;
    bool target_key = false;
    uint16_t update_day = 0;
    int32_t key_type = 0;
  };

  // The metadata of files below major version 3.
  struct LegacyMetaData {
    uint64_t dictionary_count = 0;
    uint64_t last_sync_time = 0;
    MemoryChunk property_payload;  // only with major and minor non-zero

    // The bytes used (without the last padding), 0 on failure.
    size_t Load(const MemoryChunk& chunk, const DataVersionHeader& header);
    size_t GetSerializedSizeInBytes(const DataVersionHeader& header) const;
    bool Persist(StoragePersisterInterface* persister,
                 const DataVersionHeader& header) const;
  };

  template <typename I>
  class IteratorBase;
  class DFSIteratorBase;
  class BFSIteratorBase;
  template <typename Base>
  class KeyIterator;
  template <typename Base>
  class ValueIterator;
  class TraverseByEntryValueIterator;
  class TraverseIterator;

  UserDictionary();
  ~UserDictionary() override;
  UserDictionary(const UserDictionary&) = delete;
  UserDictionary& operator=(const UserDictionary&) = delete;

  absl::Mutex* mutex() const { return &mutex_; }

  // Never fails: a chunk that does not load (logged at WARNING) gives an
  // empty dictionary with the option's token category.
  absl::StatusOr<size_t> LoadFromMemoryChunk(
      const MemoryChunk& chunk, const std::string& load_option) override;
  // Changes nothing on failure.
  absl::StatusOr<size_t> TryLoadFromMemoryChunk(const MemoryChunk& chunk);
  // An empty dictionary without version; false leaves the old one.
  bool Initialize(const proto::LoadOption& option);
  static void FillDefaultOptions(DictionaryBuilderInterface::Options* options);

  // In the layout of the header it writes: the dictionary's own, or 3.1.
  bool Persist(StoragePersisterInterface* persister) const override;
  size_t GetSerializedSizeInBytes() const override;
  using DictionaryInterface::GetSerializedSizeInBytes;

  // "major.minor", or empty without version.
  std::string GetVersion() const;
  // Once, and only majors 2 and 3 (the layouts a fresh dictionary writes);
  // "" sets 3.1.
  bool SetVersion(const std::string& version);

  size_t Size() const override;
  int32_t GetSupportedTokenCategory() const override;
  Iterator* GetKeyIterator(LookupType lookup_type) const override;
  Iterator* GetValueIterator(LookupType lookup_type) const override;
  BFSIterator* GetBFSKeyIterator(
      const BFSIteratorOptions& options) const override;
  // Pairs of the pushed value, count 0 skipped; its payload getters are
  // not to be called.
  Iterator* GetTraverseByEntryValueIterator(LookupType lookup_type) const;
  // Every pair, tombstones included; owned by the caller (Destroy).
  TraverseIterator* Traverse() const;
  bool GetKey(uint64_t entry_id, std::string* key) const override;
  bool GetValue(uint64_t entry_id, std::string* value) const override;
  // The one-byte score of the pair.
  bool GetKeyValuePayload(uint64_t entry_id,
                          MemoryChunk* payload) const override;
  // The four-byte score of a value (value-side id): its pairs' counts.
  bool GetValuePayload(uint64_t entry_id, MemoryChunk* payload) const override;
  bool GetValueFingerprint(uint64_t entry_id,
                           uint16_t* fingerprint) const override;
  // Null: changes go through the operations below.
  Editor* Edit() const override;
  bool GetPropertyPayload(MemoryChunk* payload) const override;
  keyboard::decoder::LexiconInterface* GetTraversableLexiconInterface(
      const std::string* config) const override;

  bool GetUserDictionaryData(absl::string_view key, absl::string_view value,
                             int* count, bool* modified, bool* all_full_tokens,
                             bool* target_key, uint16_t* update_day,
                             int* key_type) const;
  uint64_t GetDictionaryCount() const;
  // Added to the total count when counts become payload costs; negative
  // values (from outside settings) count as 0.
  void set_base_count(int32_t base_count) {
    base_count_ = base_count < 0 ? 0 : base_count;
  }
  int32_t base_count() const { return base_count_; }
  uint64_t GetLastSyncTime() const;
  void SetLastSyncTime(uint64_t time);
  void SetPropertyPayload(const MemoryChunk& payload);

  bool InsertOrUpdate(absl::string_view key, absl::string_view value,
                      int count, bool modified, bool all_full_tokens,
                      bool target_key, int key_type);
  bool AddCount(absl::string_view key, absl::string_view value, int count,
                bool all_full_tokens, bool target_key, int key_type);
  bool UpdateCount(absl::string_view key, absl::string_view value, int count,
                   bool relative, bool target_key, int key_type);
  // The unnamed flag is not used.
  bool DecreaseCount(absl::string_view key, absl::string_view value,
                     int count, bool, bool target_key, int key_type);
  bool MarkAsUnmodified(absl::string_view key, absl::string_view value);
  // Only when the stored count equals `count`.
  bool MarkAsUnmodified(absl::string_view key, absl::string_view value,
                        int count);
  // Leaves a tombstone.
  bool Remove(absl::string_view key, absl::string_view value);
  bool Remove(absl::string_view key, absl::string_view value, bool tombstone);
  bool Clear();
  // Keeps at most 0.9 * max_size pairs, recent ones (changed within 62
  // days) in the order of CompareEntry.
  bool Compact(size_t max_size);
  bool CompactInternal(size_t max_size, int oldest_recent_day);
  static bool CompareEntry(const Entry& a, const Entry& b);

  void ConvertLegacyMetaData(const LegacyMetaData& legacy,
                             proto::UserDictionaryMetaData* meta_data) const;
  bool ConvertKvCountToPayload(int count, MemoryChunk* payload) const;
  bool ConvertValueCountToPayload(int count, MemoryChunk* payload) const;

  // For the iterators.
  const PayloadEncoderInterface* payload_encoder() const {
    return payload_encoder_.get();
  }

  // A new, empty, unloaded mutable dictionary of the variant.
  virtual MutableDictionaryInterface* CreateUnderlyingMutableDictionary()
      const = 0;
  virtual std::string GetUnderlyingMutableDictionaryName() const = 0;
  virtual std::string GetClassName() const = 0;

 private:
  struct Parts;

  absl::StatusOr<size_t> InternalLoad(const MemoryChunk& chunk,
                                      Parts* parts) const;
  // The header Persist writes.
  DataVersionHeader HeaderToWrite() const;
  size_t SerializedSizeUnder(const DataVersionHeader& header) const;
  // Decodes the stored pair's payload into the non-null outputs.
  bool LookUp(absl::string_view key, absl::string_view value, int* count,
              bool* modified, bool* all_full_tokens, bool* target_key,
              uint16_t* update_day, int* key_type) const;
  // The quantised -ln(count / dictionary count); false for count 0 or an
  // empty dictionary count.
  bool ScoreLevel(int count, int* level) const;
  void AdjustDictionaryCount(int64_t delta);

  mutable absl::Mutex mutex_;
  bool loaded_ = false;
  int32_t base_count_ = 0;
  proto::UserDictionaryMetaData meta_data_;
  DataVersionHeader header_;
  std::unique_ptr<MutableDictionaryInterface> dictionary_;
  // Released with Destroy before the dictionary.
  Editor* editor_ = nullptr;
  Quantizer quantizer_;
  std::unique_ptr<PayloadEncoderInterface> payload_encoder_;
};

class DoubleTrieUserDictionary : public UserDictionary {
 public:
  static constexpr char kClassName[] = "DoubleTrieUserDictionary";

  MutableDictionaryInterface* CreateUnderlyingMutableDictionary()
      const override;
  std::string GetUnderlyingMutableDictionaryName() const override;
  std::string GetClassName() const override;
};

class SingleTrieUserDictionary : public UserDictionary {
 public:
  static constexpr char kClassName[] = "SingleTrieUserDictionary";

  MutableDictionaryInterface* CreateUnderlyingMutableDictionary()
      const override;
  std::string GetUnderlyingMutableDictionaryName() const override;
  std::string GetClassName() const override;
};

namespace user_dictionary_internal {

// Today as whole days since 1970-01-01 UTC, truncated to 16 bits.
uint16_t Today();
// The checksum of a header's two version words, as stored.
uint64_t VersionChecksum(uint32_t major_version, uint32_t minor_version);
// A new encoder of the payload layout of a major version (V10 below 2).
std::unique_ptr<PayloadEncoderInterface> NewPayloadEncoder(
    uint32_t major_version);

}  // namespace user_dictionary_internal

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_USER_DICTIONARY_H_
