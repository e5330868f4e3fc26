// The experiment-flag library as the SDK's telemetry reaches it. The flag
// store registers through RegisterFlagwellStore(); with none registered the
// operations do nothing.
#ifndef SHARED_METRICS_FLAGWELL_CLASSES_FLAGWELL_H_
#define SHARED_METRICS_FLAGWELL_CLASSES_FLAGWELL_H_

#include <memory>

class FlagwellStore {
 public:
  virtual ~FlagwellStore() = default;
  // Once per process: the store's default directory becomes "FQWFlagwell"
  // inside the user's caches directory.
  virtual void UseLocalCachesDirectory() = 0;
};

class VANTRx_FQWFlagwell {
 public:
  // Forwards to the registered flat-file store.
  static void useLocalCachesDirectory();
};

// Registers the process's flag store (null removes it).
void RegisterFlagwellStore(std::shared_ptr<FlagwellStore> store);
std::shared_ptr<FlagwellStore> RegisteredFlagwellStore();

#endif  // SHARED_METRICS_FLAGWELL_CLASSES_FLAGWELL_H_
