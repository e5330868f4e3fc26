// The input engine's registry of data: items enrolled under data ids, and
// their models, created on first request and shared by reference count.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DATA_MANAGER_INTERFACE_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DATA_MANAGER_INTERFACE_H_

#include <string>

#include "i18n/input/engine/hmm/internal/storage/tagged_refcounted_ptr.h"
#include "i18n/input/engine/hmm/public/data_model_interface.h"

namespace i18n_input {
namespace engine {
namespace hmm {

struct DataInfo;

class DataManagerInterface {
 public:
  virtual ~DataManagerInterface() = default;

  virtual bool EnrollData(const std::string& data_id, const DataInfo& info) = 0;
  // `data_scheme` is a serialized DataScheme that the caller vouches for:
  // absolute paths are taken as they stand, relative ones below the
  // scheme's base directory (refused without one, or when they leave it).
  // A package's scheme goes through EnrollDataSchemeFromFile with the
  // package's directory instead. False when an entry was not enrolled.
  virtual bool EnrollDataScheme(const std::string& data_scheme) = 0;
  // `params` is a serialized InstallDataParams.
  virtual bool InstallDataInStorage(const std::string& params) = 0;
  virtual bool IsDataEnrolled(const std::string& data_id) = 0;
  virtual bool WithdrawData(const std::string& data_id) = 0;
  virtual bool WithdrawDataScheme(const std::string& data_scheme) = 0;
  // The stored description while it is valid; it changes when the id is
  // enrolled again and is freed when the id is withdrawn.
  virtual const DataInfo* GetDataInfo(const std::string& data_id) = 0;
  // One reference for the caller, who drops it (usually through a
  // refcount::reffed_ptr); null when no model can be made.
  virtual TaggedRefcountedPtr<DataModelInterface>* RefAndGetDataModel(
      const std::string& data_id) = 0;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DATA_MANAGER_INTERFACE_H_
