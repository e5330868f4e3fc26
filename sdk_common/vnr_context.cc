#include "sdk_common/vnr_context.h"

#include <thread>

#include "absl/base/const_init.h"
#include "absl/synchronization/mutex.h"
#include "absl/types/optional.h"
#include "sdk_common/vnr_component_interop.h"

namespace {

absl::Mutex default_context_mutex(absl::kConstInit);
std::shared_ptr<VNRContext>* default_context
    ABSL_GUARDED_BY(default_context_mutex) = nullptr;
// The thread creating the default context's eager components, while it does.
absl::optional<std::thread::id> default_context_builder
    ABSL_GUARDED_BY(default_context_mutex);

}  // namespace

std::shared_ptr<VNRContext> VNRContext::defaultContext() {
  absl::MutexLock lock(&default_context_mutex);
  if (default_context == nullptr) {
    default_context = new std::shared_ptr<VNRContext>();
  }
  const std::thread::id self = std::this_thread::get_id();
  // An eager component that asks for the default context while it is being
  // made gets it at once (its other eager components may still be missing);
  // other threads wait until it is whole.
  auto usable = [self] {
    default_context_mutex.AssertReaderHeld();
    return !default_context_builder.has_value() || *default_context_builder == self;
  };
  default_context_mutex.Await(absl::Condition(&usable));
  if (*default_context != nullptr) return *default_context;
  // Made and published first, its eager components created outside the lock:
  // they may reach the default context themselves.
  std::shared_ptr<VNRContext> context = MakeWithoutEagerComponents();
  *default_context = context;
  default_context_builder = self;
  default_context_mutex.Unlock();
  context->container_->InstantiateEagerComponents();
  default_context_mutex.Lock();
  default_context_builder.reset();
  return context;
}

std::shared_ptr<VNRContext> VNRContext::MakeWithoutEagerComponents() {
  std::shared_ptr<VNRContext> context(new VNRContext());
  context->container_ = std::make_unique<platform::ComponentContainer>(
      std::weak_ptr<platform::ComponentHost>(context));
  return context;
}

std::shared_ptr<VNRContext> VNRContext::init() {
  std::shared_ptr<VNRContext> context = MakeWithoutEagerComponents();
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
