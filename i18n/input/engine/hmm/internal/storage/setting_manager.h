// The setting manager: every setting string under (versioned engine id,
// user id, setting type), one mutex over all of them. Replacing or
// withdrawing a string marks its handle obsolete; clients holding it keep
// the old text until they refresh.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_SETTING_MANAGER_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_SETTING_MANAGER_H_

#include <string>
#include <utility>

#include "absl/base/thread_annotations.h"
#include "absl/container/btree_set.h"
#include "absl/container/node_hash_map.h"
#include "absl/synchronization/mutex.h"
#include "i18n/input/engine/hmm/internal/storage/setting_manager_interface.h"
#include "i18n/input/engine/hmm/internal/storage/tagged_refcounted_ptr.h"

namespace i18n_input {
namespace engine {
namespace hmm {

namespace proto {
class SettingScheme;
}  // namespace proto

class SettingManager : public SettingManagerInterface {
 public:
  SettingManager() = default;
  SettingManager(const SettingManager&) = delete;
  SettingManager& operator=(const SettingManager&) = delete;
  // Strings still held by clients outlive the manager.
  ~SettingManager() override;

  // Type 0 is never stored.
  bool EnrollSetting(const std::string& engine_id, const std::string& user_id,
                     int type, const std::string& setting) override;
  bool EnrollSettingScheme(const std::string& engine_id,
                           const std::string& user_id,
                           const std::string& scheme) override;
  // No fall-back to the default user.
  bool IsSettingEnrolled(const std::string& engine_id,
                         const std::string& user_id, int type) override;
  // True also when nothing was stored.
  bool WithdrawSetting(const std::string& engine_id, const std::string& user_id,
                       int type) override;
  // A user without the setting gets the default user's.
  TaggedRefcountedPtr<std::string>* RefAndGetSetting(
      const std::string& engine_id, const std::string& user_id,
      int type) override;
  absl::btree_set<std::string> GetEnrolledEngineIds() const override;

 private:
  struct SettingKey {
    std::string engine_id;  // versioned
    std::string user_id;
    int type;

    bool operator==(const SettingKey& other) const {
      return type == other.type && engine_id == other.engine_id &&
             user_id == other.user_id;
    }
    template <typename H>
    friend H AbslHashValue(H state, const SettingKey& key) {
      return H::combine(std::move(state), key.engine_id, key.user_id,
                        key.type);
    }
  };

  void StoreSettingLocked(SettingKey key, const std::string& setting)
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_);
  void RemoveSettingLocked(const SettingKey& key)
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_);
  // Stores each setting of the scheme and removes every type it lacks.
  void ApplySchemeLocked(const std::string& versioned_engine_id,
                         const std::string& user_id,
                         const proto::SettingScheme& scheme)
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_);

  mutable absl::Mutex mutex_;
  // One reference per handle.
  absl::node_hash_map<SettingKey, TaggedRefcountedPtr<std::string>*> settings_
      ABSL_GUARDED_BY(mutex_);
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_SETTING_MANAGER_H_
