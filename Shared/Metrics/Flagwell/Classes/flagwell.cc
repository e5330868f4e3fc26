#include "Shared/Metrics/Flagwell/Classes/flagwell.h"

#include "absl/base/const_init.h"
#include "absl/synchronization/mutex.h"

namespace {

absl::Mutex store_mutex(absl::kConstInit);
std::shared_ptr<FlagwellStore>* registered_store ABSL_GUARDED_BY(store_mutex) = nullptr;

}  // namespace

void VANTRx_FQWFlagwell::useLocalCachesDirectory() {
  std::shared_ptr<FlagwellStore> store = RegisteredFlagwellStore();
  if (store != nullptr) store->UseLocalCachesDirectory();
}

void RegisterFlagwellStore(std::shared_ptr<FlagwellStore> store) {
  absl::MutexLock lock(&store_mutex);
  if (registered_store == nullptr) registered_store = new std::shared_ptr<FlagwellStore>();
  *registered_store = std::move(store);
}

std::shared_ptr<FlagwellStore> RegisteredFlagwellStore() {
  absl::MutexLock lock(&store_mutex);
  return registered_store == nullptr ? nullptr : *registered_store;
}
