// Reading and editing the settings that list data ids.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_SETTING_UTILS_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_SETTING_UTILS_H_

#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/proto/data_setting.pb.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace setting_utils {

// The data ids of a serialized DataIdList, in order; false, `ids` empty,
// when the bytes do not parse.
bool ParseDataIds(absl::string_view data_id_list, std::vector<std::string>* ids);

// Appends an item of this dictionary type and data id unless the setting
// has one already (false then).
bool InsertDictionaryDataSettingItem(
    proto::DictionaryDataSetting_DictionaryType type, absl::string_view data_id,
    proto::DictionaryDataSetting* setting);

}  // namespace setting_utils
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_SETTING_UTILS_H_
