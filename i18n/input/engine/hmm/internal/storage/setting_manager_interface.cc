#include "i18n/input/engine/hmm/internal/storage/setting_manager_interface.h"

#include <string>

#include "absl/strings/str_cat.h"

namespace i18n_input {
namespace engine {
namespace hmm {

std::string SettingManagerInterface::GetVersionedEngineID(
    const std::string& engine_id, const std::string& version) {
  return version.empty() ? engine_id : absl::StrCat(engine_id, "#", version);
}

bool SettingManagerInterface::IsSettingVersionEnrolled(
    const std::string& engine_id, const std::string& user_id,
    const std::string& version, int type) {
  return IsSettingEnrolled(GetVersionedEngineID(engine_id, version), user_id,
                           type);
}

bool SettingManagerInterface::WithdrawSettingVersion(
    const std::string& engine_id, const std::string& user_id,
    const std::string& version, int type) {
  return WithdrawSetting(GetVersionedEngineID(engine_id, version), user_id,
                         type);
}

TaggedRefcountedPtr<std::string>* SettingManagerInterface::RefAndGetSettingVersion(
    const std::string& engine_id, const std::string& user_id,
    const std::string& version, int type) {
  return RefAndGetSetting(GetVersionedEngineID(engine_id, version), user_id,
                          type);
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
