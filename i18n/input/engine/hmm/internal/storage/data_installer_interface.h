// Installs data into storage on the data manager's request. No installer is
// registered in this system: the registry is an extension point.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DATA_INSTALLER_INTERFACE_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DATA_INSTALLER_INTERFACE_H_

#include "base/callback.h"

namespace i18n_input {
namespace engine {
namespace hmm {

namespace proto {
class InstallDataParams;
}  // namespace proto

class DataInstallerInterface {
 public:
  virtual ~DataInstallerInterface() = default;
  virtual bool Install(const proto::InstallDataParams& params) = 0;
};

// Installers by type name, made without arguments.
struct DataInstallerInterfaceRegisterer {
  using Creator = ResultCallback<DataInstallerInterface*>;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DATA_INSTALLER_INTERFACE_H_
