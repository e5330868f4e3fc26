#include "i18n/input/engine/hmm/internal/storage/generation_model_testing.h"

#include <utility>

namespace i18n_input {
namespace engine {
namespace hmm {
namespace generation_model_testing {

InMemoryDataManager::~InMemoryDataManager() {
  for (auto& entry : models_) entry.second->DecRef();
}

TaggedRefcountedPtr<DataModelInterface>* InMemoryDataManager::Add(
    const std::string& data_id, std::unique_ptr<DataModelInterface> model) {
  auto* handle = new TaggedRefcountedPtr<DataModelInterface>(model.release());
  auto inserted = models_.emplace(data_id, handle);
  if (!inserted.second) {
    inserted.first->second->DecRef();
    inserted.first->second = handle;
  }
  return handle;
}

TaggedRefcountedPtr<DataModelInterface>* InMemoryDataManager::RefAndGetDataModel(
    const std::string& data_id) {
  ++requests_;
  auto found = models_.find(data_id);
  if (found == models_.end()) return nullptr;
  found->second->IncRef();
  return found->second;
}

std::string DictionarySettingOf(const std::vector<DictionaryItem>& items) {
  proto::DictionaryDataSetting setting;
  for (const DictionaryItem& item : items) {
    auto* added = setting.add_item();
    added->set_data_id(item.data_id);
    added->set_dictionary_type(item.type);
    added->set_data_source_type(item.source);
  }
  return setting.SerializeAsString();
}

}  // namespace generation_model_testing
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
