// Turns an enrolled data description into a loaded data model. The data
// manager creates a creator by the name the description gives, under its
// lock, for each model it makes.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DATA_MODEL_CREATOR_INTERFACE_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DATA_MODEL_CREATOR_INTERFACE_H_

#include <string>

#include "base/callback.h"
#include "i18n/input/engine/hmm/internal/storage/tagged_refcounted_ptr.h"
#include "i18n/input/engine/hmm/public/data_model_interface.h"

namespace i18n_input {
namespace engine {
namespace hmm {

struct DataInfo;

class DataModelCreatorInterface {
 public:
  // The data manager as a creator or a loading model may reach it while
  // the manager's lock is held.
  class Delegate {
   public:
    virtual ~Delegate() = default;
    // One reference for the caller, or null.
    virtual TaggedRefcountedPtr<DataModelInterface>* RefAndGetDataModelUnlocked(
        const std::string& data_id) = 0;
    virtual bool EnrollDataUnlocked(const std::string& data_id,
                                    const DataInfo& info) = 0;
  };

  virtual ~DataModelCreatorInterface() = default;
  // A new loaded model owned by the caller, or null.
  virtual DataModelInterface* Create(const std::string& data_id,
                                     const DataInfo* info) = 0;
};

// Creators by name; each factory receives the manager as delegate.
struct DataModelCreatorInterfaceRegisterer {
  using Creator = ResultCallback1<DataModelCreatorInterface*,
                                  DataModelCreatorInterface::Delegate*>;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DATA_MODEL_CREATOR_INTERFACE_H_
