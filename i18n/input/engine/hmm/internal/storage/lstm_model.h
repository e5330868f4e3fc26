// The engine's side of a recurrent (LSTM) language model: it follows one
// setting that names the data ids of a vocabulary (a WordIDTable) and of a
// raw model (a RawLstmModelInterface), fetches both from the data manager,
// turns words into ids and back, and reloads when the setting changes or
// the data manager makes either model obsolete.
//
// Failures are logged and leave the model without (some of) its data:
// Initialized() is then false and Predict and EvaluateSequence do nothing.
// Used by one thread at a time; the handles keep the shared models alive
// while another thread enrols new data.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_LSTM_MODEL_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_LSTM_MODEL_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "i18n/input/engine/hmm/internal/storage/data_manager.h"
#include "i18n/input/engine/hmm/internal/storage/raw_lstm_model_interface.h"
#include "i18n/input/engine/hmm/internal/storage/setting_client.h"
#include "i18n/input/engine/hmm/internal/storage/setting_manager_interface.h"
#include "i18n/input/engine/hmm/internal/storage/tagged_refcounted_ptr.h"
#include "i18n/input/engine/hmm/internal/storage/word_id_table.h"
#include "i18n/input/engine/hmm/proto/setting_type.pb.h"
#include "i18n/input/engine/hmm/public/data_model_interface.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class LstmModel : public SettingDelegate {
 public:
  // Follows `types` for the engine and user; neither manager is owned.
  // Nothing is loaded before the first refresh.
  LstmModel(DataManager* data_manager, SettingManagerInterface* setting_manager,
            const std::string& engine_id, const std::string& user_id,
            const proto::SettingType* types, int type_count);
  LstmModel(const LstmModel&) = delete;
  LstmModel& operator=(const LstmModel&) = delete;
  ~LstmModel() override;

  // Reloads from the setting, whatever its type.
  void OnSettingChanged(proto::SettingType type,
                        const std::string& setting) override;

  // The words likeliest after the context with their scores; special ids
  // are skipped. The outputs are left alone without data.
  virtual void Predict(const std::vector<std::string>& context,
                       std::vector<std::string>* words,
                       std::vector<float>* scores, int count) const;
  // (sum of the raw model's scores, true); (0, false) without data, for no
  // words or when the raw model cannot score them.
  virtual std::pair<float, bool> EvaluateSequence(
      const std::vector<std::string>& words) const;

  // True when something was reloaded: a changed setting, or a model missing
  // or made obsolete.
  bool RefreshData();
  bool RefreshLstmModelIfObsoleted();
  bool Initialized() const { return raw_model_ != nullptr; }

  // From the prediction setting; 0 for other models.
  int32_t min_lstm_context_words() const { return min_lstm_context_words_; }
  float min_prediction_score() const { return min_prediction_score_; }

 protected:
  // The data ids the setting names; false when it does not parse (the ids
  // are then empty). The base reads nothing.
  virtual bool ParseSetting(const std::string& setting,
                            std::string* vocabulary_data_id,
                            std::string* model_data_id);
  // The client's string of the followed setting, null when there is none.
  virtual const std::string* GetSettingStr() const;

  const SettingClient& setting_client() const { return setting_client_; }
  void set_prediction_limits(int32_t min_lstm_context_words,
                             float min_prediction_score) {
    min_lstm_context_words_ = min_lstm_context_words;
    min_prediction_score_ = min_prediction_score;
  }

 private:
  using ModelHandle =
      refcount::reffed_ptr<TaggedRefcountedPtr<DataModelInterface>>;

  // Drops both models, then fetches those the setting names; null leaves
  // the model without data.
  void ReloadLstmModel(const std::string* setting);
  // The vocabulary id of the sentence start, then of each word.
  std::vector<uint32_t> ContextIds(const std::vector<std::string>& words) const;

  SettingClient setting_client_;
  int32_t min_lstm_context_words_ = 0;
  float min_prediction_score_ = 0;
  const std::string engine_id_;
  const std::string user_id_;
  DataManager* const data_manager_;
  // Each handle's model viewed through a checked cast; null when the data
  // is missing or of another class.
  ModelHandle vocabulary_handle_;
  const WordIDTable* vocabulary_ = nullptr;
  ModelHandle raw_model_handle_;
  const RawLstmModelInterface* raw_model_ = nullptr;
};

// Next-word prediction; keeps fields 3 and 4 of its setting.
class PredictionLstmModel : public LstmModel {
 public:
  PredictionLstmModel(DataManager* data_manager,
                      SettingManagerInterface* setting_manager,
                      const std::string& engine_id, const std::string& user_id);

 protected:
  bool ParseSetting(const std::string& setting, std::string* vocabulary_data_id,
                    std::string* model_data_id) override;
  const std::string* GetSettingStr() const override;
};

// Re-ranking of candidates.
class RerankLstmModel : public LstmModel {
 public:
  RerankLstmModel(DataManager* data_manager,
                  SettingManagerInterface* setting_manager,
                  const std::string& engine_id, const std::string& user_id);

 protected:
  bool ParseSetting(const std::string& setting, std::string* vocabulary_data_id,
                    std::string* model_data_id) override;
  const std::string* GetSettingStr() const override;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_LSTM_MODEL_H_
