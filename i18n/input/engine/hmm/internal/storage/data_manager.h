// The data manager: data items enrolled by id, one by one or from a data
// scheme, and their models, made by the creator each description names on
// the first request and shared until the id is enrolled again or withdrawn.
//
// One mutex guards everything; every model is created and loaded under it,
// so creators and loading models reach the manager only through the
// Unlocked operations of DataModelCreatorInterface::Delegate.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DATA_MANAGER_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DATA_MANAGER_H_

#include <memory>
#include <string>

#include "absl/base/thread_annotations.h"
#include "absl/container/flat_hash_map.h"
#include "absl/container/node_hash_map.h"
#include "absl/synchronization/mutex.h"
#include "i18n/input/engine/hmm/internal/storage/data_info.h"
#include "i18n/input/engine/hmm/internal/storage/data_manager_interface.h"
#include "i18n/input/engine/hmm/internal/storage/data_model_creator_interface.h"
#include "i18n/input/engine/hmm/internal/storage/tagged_refcounted_ptr.h"
#include "i18n/input/engine/hmm/internal/storage/token_dictionary_interface.h"
#include "i18n/input/engine/hmm/public/data_model_interface.h"

namespace i18n_input {
namespace engine {
namespace hmm {

namespace proto {
class DictionaryIteratorOptions;
}  // namespace proto

class DataManager : public DataManagerInterface,
                    public DataModelCreatorInterface::Delegate {
 public:
  // The only data-scheme format this engine reads.
  static constexpr int kFormatVersion = 2;

  DataManager() = default;
  DataManager(const DataManager&) = delete;
  DataManager& operator=(const DataManager&) = delete;
  // Models still held elsewhere outlive the manager.
  ~DataManager() override;

  // A description given by descriptor is enrolled with a duplicate of it;
  // the caller keeps its own.
  bool EnrollData(const std::string& data_id, const DataInfo& info) override;
  bool EnrollDataScheme(const std::string& data_scheme) override;
  bool InstallDataInStorage(const std::string& params) override;
  bool IsDataEnrolled(const std::string& data_id) override;
  bool WithdrawData(const std::string& data_id) override;
  bool WithdrawDataScheme(const std::string& data_scheme) override;
  const DataInfo* GetDataInfo(const std::string& data_id) override;
  TaggedRefcountedPtr<DataModelInterface>* RefAndGetDataModel(
      const std::string& data_id) override;

  // With the mutex held.
  TaggedRefcountedPtr<DataModelInterface>* RefAndGetDataModelUnlocked(
      const std::string& data_id) override;
  bool EnrollDataUnlocked(const std::string& data_id,
                          const DataInfo& info) override;

  static DictionaryIteratorOptions GetDictionaryIteratorOptions(
      const proto::DictionaryIteratorOptions& options);

 private:
  // Built-in data linked into the program or a library: the description of
  // the bytes between "_binary_<location>_start" and "..._end", or false.
  bool DescribeBuiltInData(const std::string& library_file,
                           const std::string& location, DataInfo* info);
  // Marks the model made for the id obsolete and drops the map's reference.
  void UnrefCreatedData(const std::string& data_id)
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_);

  absl::Mutex mutex_;
  absl::node_hash_map<std::string, DataInfo> data_infos_
      ABSL_GUARDED_BY(mutex_);
  // Null after the model was made obsolete; one reference per handle.
  absl::node_hash_map<std::string, TaggedRefcountedPtr<DataModelInterface>*>
      created_models_ ABSL_GUARDED_BY(mutex_);
  // Libraries opened for built-in data, by file. Each stays loaded while
  // the manager or a chunk of its data lives.
  absl::flat_hash_map<std::string, std::shared_ptr<void>> libraries_
      ABSL_GUARDED_BY(mutex_);
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DATA_MANAGER_H_
