#include "sdk_common/vnr_model_manager.h"

#include <map>
#include <string>

#include "absl/base/const_init.h"
#include "absl/synchronization/mutex.h"
#include "sdk_common/vnr_common.h"
#include "sdk_common/vnr_component_interop.h"
#include "sdk_common/vnr_context.h"
#include "sdk_common/vnr_errors.h"
#include "sdk_common/vnr_exception.h"
#include "sdk_common/vnr_remote_model.h"

namespace {

using ManagerTable = std::map<std::string, std::shared_ptr<VNRModelManager>>;

absl::Mutex table_mutex(absl::kConstInit);

ManagerTable& Table() ABSL_EXCLUSIVE_LOCKS_REQUIRED(table_mutex) {
  static ManagerTable* table = new ManagerTable();
  return *table;
}

}  // namespace

std::shared_ptr<VNRModelManager> VNRModelManager::modelManager() {
  return modelManagerForContext(VNRContext::defaultContext());
}

std::shared_ptr<VNRModelManager> VNRModelManager::modelManagerForContext(
    const std::shared_ptr<VNRContext>& context) {
  if (context == nullptr) {
    throw VNRException("VNRContextInvalid", "Context must not be nil.");
  }
  const std::string name = context->name();
  absl::MutexLock lock(&table_mutex);
  std::shared_ptr<VNRModelManager>& manager = Table()[name];
  if (manager == nullptr) manager = std::make_shared<VNRModelManager>(context);
  return manager;
}

void VNRModelManager::clearModelManagerInstances() {
  ManagerTable dropped;
  absl::MutexLock lock(&table_mutex);
  dropped.swap(Table());
}

VNRModelManager::VNRModelManager(const std::shared_ptr<VNRContext>& context)
    : context_(context) {}

std::shared_ptr<VNRModelManagerInterop> VNRModelManager::ComponentFor(
    const std::shared_ptr<VNRRemoteModel>& remoteModel) const {
  std::shared_ptr<VNRContext> context = context_.lock();
  if (context == nullptr || remoteModel == nullptr) return nullptr;
  const platform::ComponentProtocol* protocol = remoteModel->protocol();
  // A component's instance is stored as its protocol's own interface class.
  if (protocol == &VNRTranslateModelManagerInteropProtocol) {
    return context->container()->Instance<VNRTranslateModelManagerInterop>(*protocol);
  }
  if (protocol == &VNRCustomModelManagerInteropProtocol) {
    return context->container()->Instance<VNRCustomModelManagerInterop>(*protocol);
  }
  return nullptr;
}

bool VNRModelManager::isModelDownloaded(const std::shared_ptr<VNRRemoteModel>& remoteModel) {
  auto component = ComponentFor(remoteModel);
  return component != nullptr && component->isModelDownloaded(remoteModel);
}

std::shared_ptr<platform::Progress> VNRModelManager::downloadModel(
    const std::shared_ptr<VNRRemoteModel>& remoteModel,
    const std::shared_ptr<VNRModelDownloadConditions>& conditions) {
  auto component = ComponentFor(remoteModel);
  if (component == nullptr) return nullptr;
  return component->downloadModel(remoteModel, conditions);
}

void VNRModelManager::deleteDownloadedModel(
    const std::shared_ptr<VNRRemoteModel>& remoteModel,
    std::function<void(platform::ErrorPtr error)> completion) {
  auto component = ComponentFor(remoteModel);
  if (component != nullptr) {
    component->deleteDownloadedModel(remoteModel, std::move(completion));
    return;
  }
  if (!completion) return;
  VNRSafeDispatchOnMain([completion = std::move(completion)] {
    completion(vnr_invalidArgumentMLErrorWithDescription(
        "No model manager is registered for this kind of model."));
  });
}
