#include "i18n/input/engine/hmm/internal/storage/lstm_model.h"

#include <utility>

#include "absl/log/log.h"
#include "i18n/input/engine/hmm/proto/data_setting.pb.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

constexpr proto::SettingType kPredictionLstmSettingTypes[] = {
    proto::PREDICTION_LSTM_MODEL_DATA_SETTING};
constexpr proto::SettingType kRerankLstmSettingTypes[] = {
    proto::RERANK_LSTM_MODEL_DATA_SETTING};

// The two data ids of either setting message; nothing when it does not
// parse.
template <typename Setting>
bool ParseLstmDataIds(const std::string& serialized, Setting* setting,
                      std::string* vocabulary_data_id,
                      std::string* model_data_id) {
  if (!setting->ParseFromString(serialized)) return false;
  *vocabulary_data_id = setting->vocabulary_data_id();
  *model_data_id = setting->model_data_id();
  return true;
}

// The model of the data id as `Model`, with its handle in `*handle`; null,
// `*handle` untouched, when the data is missing or of another class.
template <typename Model>
const Model* RefAndViewModel(
    DataManager* data_manager, const std::string& data_id,
    refcount::reffed_ptr<TaggedRefcountedPtr<DataModelInterface>>* handle) {
  refcount::reffed_ptr<TaggedRefcountedPtr<DataModelInterface>> fetched(
      data_manager->RefAndGetDataModel(data_id));
  const Model* const model =
      fetched == nullptr ? nullptr : dynamic_cast<const Model*>(fetched->get());
  if (model != nullptr) *handle = std::move(fetched);
  return model;
}

}  // namespace

LstmModel::LstmModel(DataManager* data_manager,
                     SettingManagerInterface* setting_manager,
                     const std::string& engine_id, const std::string& user_id,
                     const proto::SettingType* types, int type_count)
    : setting_client_(setting_manager, engine_id, user_id, types, type_count,
                      this),
      engine_id_(engine_id),
      user_id_(user_id),
      data_manager_(data_manager) {}

LstmModel::~LstmModel() = default;

void LstmModel::OnSettingChanged(proto::SettingType type,
                                 const std::string& setting) {
  ReloadLstmModel(&setting);
}

bool LstmModel::ParseSetting(const std::string& setting,
                             std::string* vocabulary_data_id,
                             std::string* model_data_id) {
  return false;
}

const std::string* LstmModel::GetSettingStr() const {
  LOG(ERROR) << "Not implemented";
  return nullptr;
}

bool LstmModel::RefreshData() {
  if (setting_client_.RefreshSetting()) return true;
  return RefreshLstmModelIfObsoleted();
}

bool LstmModel::RefreshLstmModelIfObsoleted() {
  if (vocabulary_handle_ != nullptr && raw_model_handle_ != nullptr &&
      !vocabulary_handle_->IsObsolete() && !raw_model_handle_->IsObsolete()) {
    return false;
  }
  ReloadLstmModel(GetSettingStr());
  return true;
}

void LstmModel::ReloadLstmModel(const std::string* setting) {
  vocabulary_handle_.reset();
  vocabulary_ = nullptr;
  raw_model_handle_.reset();
  raw_model_ = nullptr;
  if (setting == nullptr) return;

  std::string vocabulary_data_id;
  std::string model_data_id;
  if (!ParseSetting(*setting, &vocabulary_data_id, &model_data_id)) {
    LOG(ERROR) << "Parsing setting str failed";
  }
  // A data id of another class counts as missing rather than being used
  // through the wrong one.
  vocabulary_ = RefAndViewModel<WordIDTable>(data_manager_, vocabulary_data_id,
                                             &vocabulary_handle_);
  if (vocabulary_ == nullptr) {
    LOG(ERROR) << "Loading lstm vocabulary failed";
    return;
  }
  if (vocabulary_->GetSpecialWordID(WordIDTable::kUnknownWordId) ==
          WordIDTable::kUnsetId ||
      vocabulary_->GetSpecialWordID(WordIDTable::kSentenceStartId) ==
          WordIDTable::kUnsetId) {
    LOG(ERROR) << "Could not find special tokens in lstm vocabulary";
    return;
  }

  raw_model_ = RefAndViewModel<RawLstmModelInterface>(
      data_manager_, model_data_id, &raw_model_handle_);
  if (raw_model_ == nullptr) LOG(ERROR) << "Loading raw lstm model failed";
}

std::vector<uint32_t> LstmModel::ContextIds(
    const std::vector<std::string>& words) const {
  std::vector<uint32_t> ids;
  ids.reserve(words.size() + 1);
  ids.push_back(vocabulary_->GetSpecialWordID(WordIDTable::kSentenceStartId));
  for (const std::string& word : words) {
    ids.push_back(vocabulary_->GetWordId(word));
  }
  return ids;
}

void LstmModel::Predict(const std::vector<std::string>& context,
                        std::vector<std::string>* words,
                        std::vector<float>* scores, int count) const {
  if (vocabulary_ == nullptr || raw_model_ == nullptr) return;
  std::vector<uint32_t> predicted_ids;
  std::vector<float> predicted_scores;
  raw_model_->Predict(ContextIds(context), &predicted_ids, &predicted_scores,
                      count);
  words->clear();
  scores->clear();
  // The score index advances with every id, special ones included.
  for (size_t i = 0; i < predicted_ids.size(); ++i) {
    const uint32_t id = predicted_ids[i];
    if (vocabulary_->IsSpecialWordID(id)) continue;
    if (i >= predicted_scores.size()) {
      LOG(ERROR) << "The raw lstm model predicted " << predicted_ids.size()
                 << " ids with " << predicted_scores.size() << " scores";
      return;
    }
    std::string word;
    if (!vocabulary_->GetWordString(id, &word)) {
      LOG(ERROR) << "Getting the word string for ID " << id << "failed";
      return;
    }
    scores->push_back(predicted_scores[i]);
    words->push_back(std::move(word));
  }
}

std::pair<float, bool> LstmModel::EvaluateSequence(
    const std::vector<std::string>& words) const {
  if (vocabulary_ == nullptr || raw_model_ == nullptr || words.empty()) {
    return {0.0f, false};
  }
  std::vector<float> position_scores;
  if (!raw_model_->EvaluateSequence(ContextIds(words), &position_scores)) {
    return {0.0f, false};
  }
  float sum = 0.0f;
  for (const float score : position_scores) sum += score;
  return {sum, true};
}

PredictionLstmModel::PredictionLstmModel(
    DataManager* data_manager, SettingManagerInterface* setting_manager,
    const std::string& engine_id, const std::string& user_id)
    : LstmModel(data_manager, setting_manager, engine_id, user_id,
                kPredictionLstmSettingTypes, 1) {}

bool PredictionLstmModel::ParseSetting(const std::string& setting,
                                       std::string* vocabulary_data_id,
                                       std::string* model_data_id) {
  proto::PredictionLstmModelDataSetting parsed;
  if (!ParseLstmDataIds(setting, &parsed, vocabulary_data_id, model_data_id)) {
    return false;
  }
  set_prediction_limits(parsed.min_lstm_context_words(),
                        parsed.min_prediction_score());
  return true;
}

const std::string* PredictionLstmModel::GetSettingStr() const {
  return setting_client().GetSetting(proto::PREDICTION_LSTM_MODEL_DATA_SETTING);
}

RerankLstmModel::RerankLstmModel(DataManager* data_manager,
                                 SettingManagerInterface* setting_manager,
                                 const std::string& engine_id,
                                 const std::string& user_id)
    : LstmModel(data_manager, setting_manager, engine_id, user_id,
                kRerankLstmSettingTypes, 1) {}

bool RerankLstmModel::ParseSetting(const std::string& setting,
                                   std::string* vocabulary_data_id,
                                   std::string* model_data_id) {
  proto::RerankLstmModelDataSetting parsed;
  return ParseLstmDataIds(setting, &parsed, vocabulary_data_id, model_data_id);
}

const std::string* RerankLstmModel::GetSettingStr() const {
  return setting_client().GetSetting(proto::RERANK_LSTM_MODEL_DATA_SETTING);
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
