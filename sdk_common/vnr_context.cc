#include "sdk_common/vnr_context.h"

#include "absl/base/const_init.h"
#include "absl/synchronization/mutex.h"
#include "sdk_common/vnr_component_interop.h"

namespace {

absl::Mutex default_context_mutex(absl::kConstInit);
std::shared_ptr<VNRContext>* default_context
    ABSL_GUARDED_BY(default_context_mutex) = nullptr;

}  // namespace

std::shared_ptr<VNRContext> VNRContext::defaultContext() {
  absl::MutexLock lock(&default_context_mutex);
  if (default_context == nullptr) {
    default_context = new std::shared_ptr<VNRContext>();
  }
  if (*default_context == nullptr) *default_context = init();
  return *default_context;
}

std::shared_ptr<VNRContext> VNRContext::init() {
  std::shared_ptr<VNRContext> context(new VNRContext());
  context->container_ = std::make_unique<platform::ComponentContainer>(
      std::weak_ptr<platform::ComponentHost>(context));
  context->container_->InstantiateEagerComponents();
  return context;
}

std::string VNRContext::name() const {
  auto key = container_->Instance<VNRPersistenceKeyInterop>(
      VNRPersistenceKeyInteropProtocol);
  if (key != nullptr) return key->persistenceKey();
  return VNRDefaultContextName;
}

void VNRContext::Delete() {
  container_->RemoveAllCachedInstances();
  std::shared_ptr<VNRContext> forgotten;
  absl::MutexLock lock(&default_context_mutex);
  if (default_context != nullptr) forgotten.swap(*default_context);
}
