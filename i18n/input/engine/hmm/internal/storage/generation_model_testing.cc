#include "i18n/input/engine/hmm/internal/storage/generation_model_testing.h"

#include <utility>

#include "i18n/input/engine/hmm/internal/storage/dictionary_interface.h"
#include "i18n/input/engine/hmm/internal/storage/static_dictionary_testing.h"
#include "i18n/input/engine/hmm/proto/generation_model_setting.pb.h"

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

WordModel::WordModel(proto::SettingType setting_type)
    : setting_type_(setting_type),
      model_(&data_manager_, &setting_manager_, "engine", "user",
             setting_type) {}

void WordModel::SetWords(
    const std::vector<std::pair<std::string, uint8_t>>& words) {
  std::vector<static_dictionary_testing::TestEntry> entries;
  static_dictionary_testing::TestDictionaryOptions options;
  for (const auto& [word, flags] : words) {
    entries.push_back({word, word});
    // Cost byte, lm word id, flag byte.
    std::string payload(8, '\0');
    payload[0] = 30;
    payload[4] = static_cast<char>(flags);
    options.value_payloads[word] = payload;
  }
  data_manager_.Add("words", static_dictionary_testing::
                                 MakeSingleTrieStaticDictionary(entries,
                                                                options));
  model_.OnSettingChanged(proto::GENERATION_MODEL_SETTING,
                          proto::GenerationModelSetting().SerializeAsString());
  model_.OnSettingChanged(
      setting_type_,
      DictionarySettingOf({{"words",
                            proto::DictionaryDataSetting::SYSTEM_DICTIONARY,
                            proto::SYSTEM_DICTIONARY}}));
  model_.UpdateInterpolationQuota();
}

float WordModel::WordScore(const std::string& word) const {
  auto iterator = model_.GetWordIterator(DictionaryInterface::kExactMatch);
  GenerationModelInterface::EntryData entry;
  if (iterator == nullptr || !iterator->PushWord(word) || iterator->Done() ||
      !iterator->GetEntryData(&entry)) {
    return GenerationModelInterface::EntryData::kInvalidScore;
  }
  return entry.word_score;
}

}  // namespace generation_model_testing
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
