// Data models held in memory under data ids, and dictionary data settings,
// for tests and benchmarks of the generation model.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_GENERATION_MODEL_TESTING_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_GENERATION_MODEL_TESTING_H_

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "i18n/input/engine/hmm/internal/storage/data_manager_interface.h"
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

}  // namespace generation_model_testing
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_GENERATION_MODEL_TESTING_H_
