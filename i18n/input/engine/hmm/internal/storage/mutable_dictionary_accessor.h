// The engine's one door to a user's learned words: the user dictionary of
// one engine and user, either the data manager's model of a data id or a
// private one made empty or copied here. Words become keys through the key
// generator over the accessor's own token dictionary and expander managers;
// the configuration comes from MUTABLE_DICTIONARY_ACCESSOR_SETTING.
//
// Locks: the accessor mutex first (shared for Export, Persist and the
// getters, exclusive otherwise), then the user dictionary's own mutex,
// which serialises accessors sharing one model; it is released first.
// Every refresh of the setting client runs under the accessor mutex, so
// OnSettingChanged never races an operation.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_MUTABLE_DICTIONARY_ACCESSOR_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_MUTABLE_DICTIONARY_ACCESSOR_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/base/thread_annotations.h"
#include "absl/synchronization/mutex.h"
#include "i18n/input/engine/hmm/internal/storage/data_manager.h"
#include "i18n/input/engine/hmm/internal/storage/key_generator.h"
#include "i18n/input/engine/hmm/internal/storage/mutable_dictionary_accessor_interface.h"
#include "i18n/input/engine/hmm/internal/storage/setting_client.h"
#include "i18n/input/engine/hmm/internal/storage/setting_manager.h"
#include "i18n/input/engine/hmm/internal/storage/tagged_refcounted_ptr.h"
#include "i18n/input/engine/hmm/internal/storage/token_dictionary_manager.h"
#include "i18n/input/engine/hmm/internal/storage/token_expander_manager.h"
#include "i18n/input/engine/hmm/internal/storage/user_dictionary.h"
#include "i18n/input/engine/hmm/proto/dictionary_property.pb.h"
#include "i18n/input/engine/hmm/proto/setting_type.pb.h"
#include "i18n/input/engine/hmm/public/data_model_interface.h"

namespace i18n_input {
namespace engine {
namespace hmm {

inline constexpr proto::SettingType kMutableDictionaryAccessorSettingTypes[] = {
    proto::MUTABLE_DICTIONARY_ACCESSOR_SETTING};

class MutableDictionaryAccessor : public MutableDictionaryAccessorInterface,
                                  public SettingDelegate {
 public:
  // The language of every source token of the overloads without languages.
  static constexpr int kDefaultLanguageId = 26;  // UNKNOWN_LANGUAGE

  // Over the data manager's model of `data_id`. Neither manager is owned.
  MutableDictionaryAccessor(const std::string& engine_id,
                            const std::string& user_id,
                            const std::string& data_id,
                            DataManager* data_manager,
                            SettingManager* setting_manager);
  // Over a private, new, empty dictionary of `version` (the version setting's
  // when empty).
  MutableDictionaryAccessor(const std::string& engine_id,
                            const std::string& user_id,
                            DataManager* data_manager,
                            SettingManager* setting_manager,
                            const std::string& version);
  MutableDictionaryAccessor(const MutableDictionaryAccessor&) = delete;
  MutableDictionaryAccessor& operator=(const MutableDictionaryAccessor&) =
      delete;
  ~MutableDictionaryAccessor() override;

  void RefreshData() override;
  void ResetUser(const std::string& user_id,
                 const std::string& data_id) override;
  bool Export(unsigned int filter,
              std::vector<MutableDictionaryEntry>* entries) const override;
  bool Persist(StoragePersisterInterface* persister) const override;
  bool Compact(unsigned long max_size) override;
  size_t GetDictionarySize() const override;
  size_t GetDictionaryCount() const override;
  uint64_t GetLastSyncTime() const override;
  void SetLastSyncTime(uint64_t time) override;
  bool InsertOrUpdate(const std::vector<std::string>& source_tokens,
                      const std::vector<int>& language_ids,
                      const std::string& value, int count, bool modified,
                      bool whole_value) override;
  bool InsertOrUpdate(const std::vector<std::string>& source_tokens,
                      const std::string& value, int count,
                      bool modified) override;
  bool InsertOrUpdate(const std::string& value, int count,
                      bool modified) override;
  bool AddCount(const std::vector<std::string>& source_tokens,
                const std::vector<int>& language_ids, const std::string& value,
                int count, bool whole_value) override;
  bool AddCount(const std::vector<std::string>& source_tokens,
                const std::string& value, int count) override;
  bool DecreaseCount(const std::vector<std::string>& source_tokens,
                     const std::vector<int>& language_ids,
                     const std::string& value, int count) override;
  bool DecreaseCount(const std::vector<std::string>& source_tokens,
                     const std::string& value, int count) override;
  bool MarkAsUnmodified(const std::vector<std::string>& source_tokens,
                        const std::vector<int>& language_ids,
                        const std::string& value) override;
  bool MarkAsUnmodified(const std::vector<std::string>& source_tokens,
                        const std::string& value) override;
  bool MarkAsUnmodified(const std::vector<std::string>& source_tokens,
                        const std::vector<int>& language_ids,
                        const std::string& value, int expected_count) override;
  bool MarkAsUnmodified(const std::vector<std::string>& source_tokens,
                        const std::string& value, int expected_count) override;
  bool Remove(const std::vector<std::string>& source_tokens,
              const std::vector<int>& language_ids,
              const std::string& value) override;
  bool Remove(const std::vector<std::string>& source_tokens,
              const std::string& value) override;
  bool Remove(const std::string& value) override;
  bool Clear() override;
  bool DuplicateDictionary() override;
  bool NewEmptyDictionary() override;
  std::string GetSettingVersion() override;

  // Called by the setting client, which runs under the accessor mutex.
  void OnSettingChanged(proto::SettingType type,
                        const std::string& setting) override;

 private:
  using DictionaryHandle = TaggedRefcountedPtr<DataModelInterface>;

  // The setting client, the managers and the first refresh.
  void Initialize(const std::string& user_id, const std::string& version,
                  SettingManager* setting_manager)
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_);
  // The held user dictionary, or null.
  UserDictionary* dictionary() const ABSL_SHARED_LOCKS_REQUIRED(mutex_);
  // Refreshes the managers and the setting, keeps a dictionary attached and
  // the key generator current.
  void InternalRefreshData() ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_);
  void RefreshMutableDictionaryIfObsoleted()
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_);
  void ReloadMutableDictionary(const std::string& data_id)
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_);
  void RefreshDictionaryProperties() ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_);
  // The default property with the setting's key order.
  internal::proto::DictionaryPropertyProto GetPropertyFromSetting()
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_);
  std::string GetUserDictionaryClassNameFromSetting()
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_);
  bool InternalNewEmptyDictionary() ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_);
  // A new user dictionary loaded from the persisted held one, or null.
  std::unique_ptr<UserDictionary> CopyMutableDictionary() const
      ABSL_SHARED_LOCKS_REQUIRED(mutex_);
  // Holds `dictionary` through a new handle of its own.
  void HoldPrivateDictionary(std::unique_ptr<UserDictionary> dictionary)
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_);
  void ReleaseDictionaryHandle() ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_);

  // Admission of value operations: ready, and the value below the length
  // limit.
  bool AdmitsValue(const std::string& value) const
      ABSL_SHARED_LOCKS_REQUIRED(mutex_);
  // The key of the value's own characters, unstripped.
  std::string TargetKey(const std::string& value) const
      ABSL_SHARED_LOCKS_REQUIRED(mutex_);
  std::string KeyString(const KeyGenerator::ScoredKey& key) const
      ABSL_SHARED_LOCKS_REQUIRED(mutex_);
  // Whether any of the inserts succeeded; every key is tried.
  bool InsertKeysLocked(const std::vector<KeyGenerator::ScoredKey>& keys,
                        const std::string& value, int count, bool modified)
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_);
  bool MarkAsUnmodifiedLocked(const std::vector<std::string>& source_tokens,
                              const std::vector<int>& language_ids,
                              const std::string& value,
                              const int* expected_count)
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_);
  bool RemoveLocked(const std::string& value)
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_);
  // Fills `entry` from the traversal's current pair; false when it cannot
  // be read or its key decoded.
  bool GetMutableDictionaryEntry(const UserDictionary::TraverseIterator& it,
                                 MutableDictionaryEntry* entry) const
      ABSL_SHARED_LOCKS_REQUIRED(mutex_);

  bool ready_ ABSL_GUARDED_BY(mutex_) = false;
  bool owns_dictionary_ ABSL_GUARDED_BY(mutex_) = false;
  bool add_target_key_ ABSL_GUARDED_BY(mutex_) = false;
  mutable absl::Mutex mutex_;
  const std::string engine_id_;
  std::string data_id_ ABSL_GUARDED_BY(mutex_);
  // Written by the constructors only.
  std::string version_;
  DataManager* const data_manager_;
  std::unique_ptr<SettingClient> setting_client_;
  internal::proto::DictionaryPropertyProto property_ ABSL_GUARDED_BY(mutex_);
  std::unique_ptr<TokenDictionaryManager> token_dictionary_manager_;
  // Holds one reference, or null.
  DictionaryHandle* dictionary_handle_ ABSL_GUARDED_BY(mutex_) = nullptr;
  // The handle's model, which is a user dictionary; null without a handle.
  UserDictionary* user_dictionary_ ABSL_GUARDED_BY(mutex_) = nullptr;
  std::unique_ptr<TokenExpanderManager> token_expander_manager_;
  std::unique_ptr<KeyGenerator> key_generator_ ABSL_GUARDED_BY(mutex_);
  std::string negligible_target_chars_ ABSL_GUARDED_BY(mutex_);
  bool skip_reverse_initial_expansion_ ABSL_GUARDED_BY(mutex_) = false;
  int32_t max_value_length_ ABSL_GUARDED_BY(mutex_) = 0;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_MUTABLE_DICTIONARY_ACCESSOR_H_
