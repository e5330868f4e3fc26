#include "i18n/input/engine/hmm/internal/storage/generation_model.h"

#include <cmath>
#include <utility>

#include "absl/base/casts.h"
#include "absl/log/log.h"
#include "i18n/input/engine/hmm/internal/storage/user_dictionary.h"
#include "i18n/input/engine/lib/internal/fast_math.h"

namespace i18n_input {
namespace engine {
namespace hmm {

float FastLogSpaceAdd(float a, float b, float c) {
  static const FastMathClass fast_math;
  float max = c;
  float d1 = a - c;
  float d2 = b - c;
  if (a > b) {
    if (a > c) {
      max = a;
      d1 = b - a;
      d2 = c - a;
    }
  } else if (b > c) {
    max = b;
    d1 = a - b;
    d2 = c - b;
  }
  const float sum = 1.0f + FastNaturalExp(d1) + FastNaturalExp(d2);
  return max + fast_math.FastLog2(sum) * 0.6931472f;
}

uint32_t ConvertDataSourceTypeToMask(int32_t data_source_type) {
  switch (data_source_type) {
    case proto::SYSTEM_DICTIONARY:
      return 2;
    case proto::USER_DICTIONARY:
      return 8;
    case proto::CONTACT_DICTIONARY:
      return 4;
    case proto::PERSONAL_DICTIONARY:
      return 16;
    default:
      return 1;
  }
}

WordScoreInterpolator::WordScoreInterpolator() { ComputeWeights(); }

void WordScoreInterpolator::UpdateQuota(uint64_t quota) {
  if (quota == quota_) return;
  quota_ = quota == 0 ? 1 : quota;
  ComputeWeights();
}

void WordScoreInterpolator::ForceUpdateQuota() { ComputeWeights(); }

void WordScoreInterpolator::set_expected_prob_to_beat(float probability) {
  if (probability == expected_prob_to_beat_) return;
  expected_prob_to_beat_ = probability;
  ComputeWeights();
}

void WordScoreInterpolator::ComputeWeights() {
  const float scaled = expected_prob_to_beat_ * static_cast<float>(quota_);
  const float beta = scaled / (scaled + 3.0f);
  log_user_weight_ = std::log(beta);
  const float log_rest = std::log(1.0f - beta);
  log_system_weight_ = log_system_base_weight_ + log_rest;
  log_optional_weight_ = log_optional_base_weight_ + log_rest;
}

void WordScoreInterpolator::InterpolateWordScore(
    GenerationModelInterface::EntryData* entry) const {
  using EntryData = GenerationModelInterface::EntryData;
  auto present = [](float score) {
    return score == EntryData::kInvalidScore ? kMissingTermScore : score;
  };
  const float user = entry->user_score == EntryData::kInvalidScore
                         ? kMissingTermScore
                         : entry->user_score + log_dictionary_share_;
  entry->word_score =
      FastLogSpaceAdd(present(entry->value_score) + log_system_weight_,
                      present(entry->optional_score) + log_optional_weight_,
                      user + log_user_weight_);
}

GenerationModel::GenerationModel(DataManagerInterface* data_manager,
                                 SettingManagerInterface* setting_manager,
                                 const std::string& engine_id,
                                 const std::string& user_id,
                                 proto::SettingType setting_type)
    : engine_id_(engine_id),
      user_id_(user_id),
      data_manager_(data_manager),
      setting_type_(setting_type) {
  const proto::SettingType types[] = {setting_type_,
                                      proto::GENERATION_MODEL_SETTING};
  setting_client_ = std::make_unique<SettingClient>(
      setting_manager, engine_id_, user_id_, types, 2, this);
}

GenerationModel::~GenerationModel() {
  // The client calls back into the model; it goes first.
  setting_client_.reset();
  ReleaseDictionaries();
}

void GenerationModel::OnSettingChanged(proto::SettingType type,
                                       const std::string& setting) {
  if (type == proto::GENERATION_MODEL_SETTING) {
    ReloadGenerationModelSetting(setting);
  } else {
    ReloadDictionaryData(setting);
  }
}

void GenerationModel::RefreshData() {
  setting_client_->RefreshSetting();
  RefreshDictionaryDataIfObsoleted();
  UpdateInterpolationQuota();
}

void GenerationModel::ResetUserId(const std::string& user_id) {
  user_id_ = user_id;
  setting_client_->ResetUserId(user_id);
  RefreshDictionaryDataIfObsoleted();
  UpdateInterpolationQuota();
}

void GenerationModel::ReleaseDictionaries() {
  dictionaries_.clear();
  dictionary_types_.clear();
  data_source_types_.clear();
  data_ids_.clear();
  interpolator_index_.clear();
  dictionary_index_by_data_id_.clear();
}

void GenerationModel::ReloadDictionaryData(const std::string& setting) {
  ReleaseDictionaries();
  proto::DictionaryDataSetting data_setting;
  if (!data_setting.ParseFromString(setting)) {
    LOG(ERROR) << "Unable to parse dictionary setting string.";
    return;
  }
  for (const auto& item : data_setting.item()) {
    TaggedRefcountedPtr<DataModelInterface>* handle =
        data_manager_ == nullptr
            ? nullptr
            : data_manager_->RefAndGetDataModel(item.data_id());
    if (handle == nullptr) continue;
    if (handle->get() == nullptr) {
      handle->DecRef();
      continue;
    }
    if (static_cast<int>(dictionaries_.size()) >= kMaxDictionaries) {
      LOG(ERROR) << "Too many dictionaries; left out data id: "
                 << item.data_id();
      handle->DecRef();
      continue;
    }
    DictionaryPtr dictionary(handle, item.data_id());
    if (dictionary == nullptr) continue;
    dictionary_index_by_data_id_[item.data_id()] =
        static_cast<int32_t>(dictionaries_.size());
    dictionaries_.push_back(std::move(dictionary));
    data_ids_.push_back(item.data_id());
    dictionary_types_.push_back(item.dictionary_type());
    data_source_types_.push_back(item.data_source_type());
  }
  UpdateBaseCount();
  interpolators_.clear();
  interpolators_.push_back(std::make_unique<WordScoreInterpolator>());
  interpolator_index_.assign(dictionaries_.size(), 0);
  for (size_t i = 0; i < dictionaries_.size(); ++i) {
    if (dictionary_types_[i] != proto::DictionaryDataSetting::USER_DICTIONARY) {
      continue;
    }
    interpolator_index_[i] = static_cast<int32_t>(interpolators_.size());
    interpolators_.push_back(std::make_unique<WordScoreInterpolator>());
  }
  UpdateInterpolatorSetting();
}

void GenerationModel::ReloadGenerationModelSetting(const std::string& setting) {
  dictionary_settings_.clear();
  proto::GenerationModelSetting model_setting;
  if (!model_setting.ParseFromString(setting)) {
    LOG(ERROR) << "Unable to parse generation model setting string.";
    return;
  }
  for (const auto& dictionary_setting : model_setting.dictionary_setting()) {
    if (!dictionary_setting.has_data_id()) {
      LOG(ERROR) << "Missing data id in dictionary setting.";
      continue;
    }
    if (!dictionary_settings_.emplace(dictionary_setting.data_id(),
                                      dictionary_setting)
             .second) {
      LOG(ERROR) << "Duplicated dictionary setting for data id: "
                 << dictionary_setting.data_id();
    }
  }
  user_dictionary_word_id_ = model_setting.user_dictionary_entry_count();
  UpdateBaseCount();
  UpdateInterpolatorSetting();
}

void GenerationModel::UpdateBaseCount() {
  for (size_t i = 0; i < dictionaries_.size(); ++i) {
    if (dictionary_types_[i] ==
        proto::DictionaryDataSetting::SYSTEM_DICTIONARY) {
      continue;
    }
    auto found = dictionary_settings_.find(data_ids_[i]);
    if (found == dictionary_settings_.end() ||
        !found->second.has_base_count()) {
      continue;
    }
    auto* user_dictionary = dynamic_cast<UserDictionary*>(dictionaries_[i].get());
    if (user_dictionary != nullptr) {
      user_dictionary->set_base_count(found->second.base_count());
    }
  }
}

void GenerationModel::UpdateInterpolatorSetting() {
  if (interpolators_.empty() || dictionary_settings_.empty()) return;
  for (size_t i = 0; i < dictionaries_.size(); ++i) {
    if (dictionary_types_[i] != proto::DictionaryDataSetting::USER_DICTIONARY) {
      continue;
    }
    auto found = dictionary_settings_.find(data_ids_[i]);
    if (found == dictionary_settings_.end()) continue;
    interpolators_[interpolator_index_[i]]->set_expected_prob_to_beat(
        found->second.expected_prob_to_beat());
  }
}

void GenerationModel::UpdateInterpolationQuota() {
  uint64_t quota = 0;
  std::vector<std::pair<size_t, uint64_t>> counts;
  for (size_t i = 0; i < dictionaries_.size(); ++i) {
    if (dictionary_types_[i] != proto::DictionaryDataSetting::USER_DICTIONARY) {
      continue;
    }
    const auto* user_dictionary =
        dynamic_cast<const UserDictionary*>(dictionaries_[i].get());
    const uint64_t count =
        user_dictionary == nullptr ? 0 : user_dictionary->GetDictionaryCount();
    counts.emplace_back(i, count);
    quota += count;
  }
  if (quota == 0) {
    for (auto& interpolator : interpolators_) {
      interpolator->UpdateQuota(0);
      interpolator->set_log_dictionary_share(0.0f);
    }
    return;
  }
  for (const auto& [index, count] : counts) {
    WordScoreInterpolator& interpolator =
        *interpolators_[interpolator_index_[index]];
    interpolator.UpdateQuota(quota);
    interpolator.set_log_dictionary_share(
        count == 0 ? 0.0f
                   : std::log(static_cast<float>(count) /
                              static_cast<float>(quota)));
  }
  if (!interpolators_.empty()) interpolators_[0]->UpdateQuota(quota);
}

void GenerationModel::RefreshDictionaryDataIfObsoleted() {
  for (const DictionaryPtr& dictionary : dictionaries_) {
    if (dictionary.handle() == nullptr || !dictionary.handle()->IsObsolete()) {
      continue;
    }
    const std::string* setting = setting_client_->GetSetting(setting_type_);
    if (setting != nullptr) ReloadDictionaryData(*setting);
    return;
  }
}

const DictionaryInterface* GenerationModel::DictionaryOfEntry(
    uint64_t entry_id) const {
  return dictionary(GetPrimarySourceIndex(entry_id));
}

const DictionaryInterface* GenerationModel::dictionary(int index) const {
  if (index < 0 || index >= static_cast<int>(dictionaries_.size())) {
    return nullptr;
  }
  return dictionaries_[index].get();
}

int32_t GenerationModel::dictionary_type(int index) const {
  return dictionary_types_[index];
}

int32_t GenerationModel::data_source_type(int index) const {
  return data_source_types_[index];
}

const proto::GenerationModelSetting::DictionarySetting*
GenerationModel::dictionary_setting(int index) const {
  auto found = dictionary_settings_.find(data_ids_[index]);
  return found == dictionary_settings_.end() ? nullptr : &found->second;
}

const WordScoreInterpolator& GenerationModel::interpolator_for(
    const EntryData& entry) const {
  const int index = entry.user_dictionary_index;
  if (index >= 0 && index < static_cast<int>(interpolator_index_.size())) {
    return *interpolators_[interpolator_index_[index]];
  }
  return *interpolators_[0];
}

bool GenerationModel::GetValue(uint64_t entry_id, std::string* value) const {
  const DictionaryInterface* dict = DictionaryOfEntry(entry_id);
  return dict != nullptr && dict->GetValue(entry_id >> 8, value);
}

bool GenerationModel::GetKey(uint64_t entry_id, std::string* key) const {
  const DictionaryInterface* dict = DictionaryOfEntry(entry_id);
  return dict != nullptr && dict->GetKey(entry_id >> 8, key);
}

bool GenerationModel::GetValueFingerprint(uint64_t entry_id,
                                          uint16_t* fingerprint) const {
  const DictionaryInterface* dict = DictionaryOfEntry(entry_id);
  return dict != nullptr && dict->GetValueFingerprint(entry_id >> 8, fingerprint);
}

bool GenerationModel::GetWord(uint64_t entry_id, std::string* word) const {
  return GetValue(entry_id, word);
}

bool GenerationModel::GetWordFingerprint(uint64_t entry_id,
                                         uint16_t* fingerprint) const {
  return GetValueFingerprint(entry_id, fingerprint);
}

int GenerationModel::GetDictionaryNumber() const {
  return static_cast<int>(dictionaries_.size());
}

bool GenerationModel::GetDictionaryDataId(int index,
                                          std::string* data_id) const {
  if (index < 0 || index >= static_cast<int>(data_ids_.size())) return false;
  if (data_id != nullptr) *data_id = data_ids_[index];
  return true;
}

int GenerationModel::GetDictionaryIndex(const std::string& data_id) const {
  auto found = dictionary_index_by_data_id_.find(data_id);
  return found == dictionary_index_by_data_id_.end() ? -1 : found->second;
}

int GenerationModel::GetPrimarySourceIndex(uint64_t entry_id) const {
  return static_cast<int>(entry_id & 0xFF);
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
