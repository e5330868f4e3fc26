#include "Shared/Metrics/Flagwell/Classes/flagwell.h"

#include <utility>

#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_flat_file_flagwell.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_not_registered_flagwell.h"
#include "absl/base/const_init.h"
#include "absl/synchronization/mutex.h"

namespace {

absl::Mutex store_mutex(absl::kConstInit);
std::shared_ptr<FlagwellStore>* registered_store ABSL_GUARDED_BY(store_mutex) = nullptr;
std::shared_ptr<FlagwellStore> (*store_maker)() ABSL_GUARDED_BY(store_mutex) = nullptr;

// The maker's store, made once; the maker may take locks of its own.
std::shared_ptr<FlagwellStore> MadeStore(std::shared_ptr<FlagwellStore> (*maker)()) {
  static const std::shared_ptr<FlagwellStore>* const made =
      new std::shared_ptr<FlagwellStore>(maker());
  return *made;
}

}  // namespace

std::shared_ptr<VANTRx_FQWFlagwell> VANTRx_FQWFlagwell::sharedInstance() {
  std::shared_ptr<FlagwellStore> store = RegisteredFlagwellStore();
  if (store != nullptr) return store;
  static const std::shared_ptr<FlagwellStore>* const not_registered =
      new std::shared_ptr<FlagwellStore>(std::make_shared<FQWNotRegisteredFlagwell>());
  return *not_registered;
}

void VANTRx_FQWFlagwell::useLocalCachesDirectory() {
  VANTRx_FQWFlatFileFlagwell::useLocalCachesDirectory();
}

void VANTRx_FQWFlagwell::setDefaultDirectory(absl::optional<std::string> directory) {
  VANTRx_FQWFlatFileFlagwell::setDefaultDirectory(std::move(directory));
}

void RegisterFlagwellStore(std::shared_ptr<FlagwellStore> store) {
  absl::MutexLock lock(&store_mutex);
  if (registered_store == nullptr) registered_store = new std::shared_ptr<FlagwellStore>();
  *registered_store = std::move(store);
}

void RegisterFlagwellStoreMaker(std::shared_ptr<FlagwellStore> (*maker)()) {
  absl::MutexLock lock(&store_mutex);
  store_maker = maker;
}

std::shared_ptr<FlagwellStore> RegisteredFlagwellStore() {
  std::shared_ptr<FlagwellStore> (*maker)() = nullptr;
  {
    absl::MutexLock lock(&store_mutex);
    if (registered_store != nullptr && *registered_store != nullptr) return *registered_store;
    maker = store_maker;
  }
  return maker == nullptr ? nullptr : MadeStore(maker);
}
