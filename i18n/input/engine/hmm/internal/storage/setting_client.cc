#include "i18n/input/engine/hmm/internal/storage/setting_client.h"

#include <string>

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

const std::string& TextOf(const TaggedRefcountedPtr<std::string>* handle) {
  static const std::string* const kNoSetting = new std::string;
  return handle == nullptr || handle->get() == nullptr ? *kNoSetting
                                                       : *handle->get();
}

}  // namespace

SettingClient::SettingClient(SettingManagerInterface* setting_manager,
                             const std::string& engine_id,
                             const std::string& user_id,
                             const proto::SettingType* types, int type_count,
                             SettingDelegate* delegate)
    : SettingClient(setting_manager, engine_id, user_id, std::string(), types,
                    type_count, delegate) {}

SettingClient::SettingClient(SettingManagerInterface* setting_manager,
                             const std::string& engine_id,
                             const std::string& user_id,
                             const std::string& version,
                             const proto::SettingType* types, int type_count,
                             SettingDelegate* delegate)
    : setting_manager_(setting_manager),
      versioned_engine_id_(
          SettingManagerInterface::GetVersionedEngineID(engine_id, version)),
      user_id_(user_id),
      delegate_(delegate) {
  for (int i = 0; i < type_count; ++i) {
    subscriptions_.emplace_back(types[i], nullptr);
  }
}

SettingClient::~SettingClient() {
  for (auto& subscription : subscriptions_) {
    if (subscription.second != nullptr) subscription.second->DecRef();
  }
}

bool SettingClient::ResetUserId(const std::string& user_id) {
  if (user_id != user_id_) user_id_ = user_id;
  return InternalRefreshSetting(true);
}

bool SettingClient::RefreshSetting() { return InternalRefreshSetting(false); }

bool SettingClient::InternalRefreshSetting(bool force) {
  bool changed = false;
  for (auto& subscription : subscriptions_) {
    TaggedRefcountedPtr<std::string>* const old = subscription.second;
    if (!force && old != nullptr && !old->IsObsolete()) continue;
    TaggedRefcountedPtr<std::string>* const current =
        setting_manager_->RefAndGetSetting(versioned_engine_id_, user_id_,
                                           subscription.first);
    const bool differs = TextOf(current) != TextOf(old);
    subscription.second = current;
    if (differs && delegate_ != nullptr) {
      delegate_->OnSettingChanged(subscription.first, TextOf(current));
    }
    if (old != nullptr) old->DecRef();
    changed |= differs;
  }
  if (changed && delegate_ != nullptr) delegate_->AfterSettingsChanged();
  return changed;
}

const std::string* SettingClient::GetSetting(proto::SettingType type) const {
  const TaggedRefcountedPtr<std::string>* const handle = FindSettingPtr(type);
  return handle == nullptr ? nullptr : handle->get();
}

TaggedRefcountedPtr<std::string>* SettingClient::FindSettingPtr(
    proto::SettingType type) const {
  for (const auto& subscription : subscriptions_) {
    if (subscription.first == type) return subscription.second;
  }
  return nullptr;
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
