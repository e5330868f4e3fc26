// A component's subscription to its settings: the current strings of the
// setting types it cares about, re-read on request, with the changes told
// to its delegate. Used by one thread at a time, its owner's.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_SETTING_CLIENT_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_SETTING_CLIENT_H_

#include <string>
#include <utility>
#include <vector>

#include "i18n/input/engine/hmm/internal/storage/setting_manager_interface.h"
#include "i18n/input/engine/hmm/internal/storage/tagged_refcounted_ptr.h"
#include "i18n/input/engine/hmm/proto/setting_type.pb.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class SettingDelegate {
 public:
  virtual ~SettingDelegate() = default;
  // A setting that disappeared is reported with the empty string.
  virtual void OnSettingChanged(proto::SettingType type,
                                const std::string& setting) = 0;
  // Once after the changes of one refresh.
  virtual void AfterSettingsChanged() {}
};

class SettingClient {
 public:
  // Neither the manager nor the delegate is owned. Nothing is read before
  // the first refresh.
  SettingClient(SettingManagerInterface* setting_manager,
                const std::string& engine_id, const std::string& user_id,
                const proto::SettingType* types, int type_count,
                SettingDelegate* delegate);
  SettingClient(SettingManagerInterface* setting_manager,
                const std::string& engine_id, const std::string& user_id,
                const std::string& version, const proto::SettingType* types,
                int type_count, SettingDelegate* delegate);
  SettingClient(const SettingClient&) = delete;
  SettingClient& operator=(const SettingClient&) = delete;
  virtual ~SettingClient();

  // Re-reads every subscription, changed user or not.
  virtual bool ResetUserId(const std::string& user_id);
  // Re-reads the subscriptions without a current string; true when a text
  // changed.
  virtual bool RefreshSetting();

  // Null when the type is not subscribed or has no setting.
  const std::string* GetSetting(proto::SettingType type) const;
  TaggedRefcountedPtr<std::string>* FindSettingPtr(
      proto::SettingType type) const;

 private:
  bool InternalRefreshSetting(bool force);

  SettingManagerInterface* const setting_manager_;
  const std::string versioned_engine_id_;
  std::string user_id_;
  // Each handle holds one reference, or is null.
  std::vector<std::pair<proto::SettingType, TaggedRefcountedPtr<std::string>*>>
      subscriptions_;
  SettingDelegate* const delegate_;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_SETTING_CLIENT_H_
