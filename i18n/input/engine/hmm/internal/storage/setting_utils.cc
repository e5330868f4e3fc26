#include "i18n/input/engine/hmm/internal/storage/setting_utils.h"

#include <climits>
#include <cstddef>
#include <string>
#include <vector>

#include "i18n/input/engine/hmm/proto/setting_type.pb.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace setting_utils {

bool ParseDataIds(absl::string_view data_id_list,
                  std::vector<std::string>* ids) {
  ids->clear();
  proto::DataIdList parsed;
  if (data_id_list.size() > static_cast<size_t>(INT_MAX) ||
      !parsed.ParseFromArray(data_id_list.data(),
                             static_cast<int>(data_id_list.size()))) {
    return false;
  }
  ids->assign(parsed.data_id().begin(), parsed.data_id().end());
  return true;
}

bool InsertDictionaryDataSettingItem(
    proto::DictionaryDataSetting_DictionaryType type, absl::string_view data_id,
    proto::DictionaryDataSetting* setting) {
  for (const proto::DictionaryDataSetting::Item& item : setting->item()) {
    if (item.dictionary_type() == type && item.data_id() == data_id) {
      return false;
    }
  }
  proto::DictionaryDataSetting::Item* const item = setting->add_item();
  item->set_dictionary_type(type);
  item->set_data_id(std::string(data_id));
  return true;
}

}  // namespace setting_utils
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
