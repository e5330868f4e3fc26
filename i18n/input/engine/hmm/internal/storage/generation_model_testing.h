// Data models held in memory under data ids, and dictionary data settings,
// for tests and benchmarks of the generation model.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_GENERATION_MODEL_TESTING_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_GENERATION_MODEL_TESTING_H_

#include <map>
#include <memory>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "i18n/input/engine/hmm/internal/storage/data_manager_interface.h"
#include "i18n/input/engine/hmm/internal/storage/generation_model.h"
#include "i18n/input/engine/hmm/internal/storage/setting_manager.h"
#include "i18n/input/engine/hmm/internal/storage/tagged_refcounted_ptr.h"
#include "i18n/input/engine/hmm/proto/data_setting.pb.h"
#include "i18n/input/engine/hmm/public/data_model_interface.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace generation_model_testing {

// Hands out the models added under data ids, one reference per request;
// enrols nothing else.
class InMemoryDataManager : public DataManagerInterface {
 public:
  InMemoryDataManager() = default;
  InMemoryDataManager(const InMemoryDataManager&) = delete;
  InMemoryDataManager& operator=(const InMemoryDataManager&) = delete;
  ~InMemoryDataManager() override;

  // Replaces an earlier model of the id (its holders keep it alive).
  TaggedRefcountedPtr<DataModelInterface>* Add(
      const std::string& data_id, std::unique_ptr<DataModelInterface> model);

  bool EnrollData(const std::string&, const DataInfo&) override {
    return false;
  }
  bool EnrollDataScheme(const std::string&) override { return false; }
  bool InstallDataInStorage(const std::string&) override { return false; }
  bool IsDataEnrolled(const std::string& data_id) override {
    return models_.count(data_id) != 0;
  }
  bool WithdrawData(const std::string&) override { return false; }
  bool WithdrawDataScheme(const std::string&) override { return false; }
  const DataInfo* GetDataInfo(const std::string&) override { return nullptr; }
  TaggedRefcountedPtr<DataModelInterface>* RefAndGetDataModel(
      const std::string& data_id) override;

  int requests() const { return requests_; }

 private:
  std::map<std::string, TaggedRefcountedPtr<DataModelInterface>*> models_;
  int requests_ = 0;
};

struct DictionaryItem {
  std::string data_id;
  proto::DictionaryDataSetting::DictionaryType type;
  proto::DataSourceType source;
};

// A serialised DictionaryDataSetting listing the items in order.
std::string DictionarySettingOf(const std::vector<DictionaryItem>& items);

// A generation model over one system dictionary of whole words (key and
// value the word), for the users of its word iterators.
class WordModel {
 public:
  explicit WordModel(proto::SettingType setting_type);
  WordModel(const WordModel&) = delete;
  WordModel& operator=(const WordModel&) = delete;

  // Each word with its dictionary flag byte (bit 0 bars the word) and the
  // same cost.
  void SetWords(const std::vector<std::pair<std::string, uint8_t>>& words);
  // The merged word score of an entry of the word; kInvalidScore when the
  // model does not know it.
  float WordScore(const std::string& word) const;

  GenerationModel& model() { return model_; }

 private:
  const proto::SettingType setting_type_;
  InMemoryDataManager data_manager_;
  SettingManager setting_manager_;
  GenerationModel model_;
};

}  // namespace generation_model_testing
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_GENERATION_MODEL_TESTING_H_
