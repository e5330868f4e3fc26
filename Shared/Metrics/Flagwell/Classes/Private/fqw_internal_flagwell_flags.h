// The flag library's own flags: the committed configuration of its own
// package for the signed-out user, read by the flat-file store and the
// syncers.
#ifndef SHARED_METRICS_FLAGWELL_CLASSES_PRIVATE_FQW_INTERNAL_FLAGWELL_FLAGS_H_
#define SHARED_METRICS_FLAGWELL_CLASSES_PRIVATE_FQW_INTERNAL_FLAGWELL_FLAGS_H_

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_flags.h"
#include "absl/base/thread_annotations.h"
#include "absl/synchronization/mutex.h"

namespace platform {
namespace dispatch {
class Queue;
}  // namespace dispatch
}  // namespace platform

// Read access to the flag library's own flags; it adds nothing to the read
// access of a flag set.
class FQWInternalFlagwellFlagsProtocol : public FQWBaseFlagwellFlagsProtocol {};

// A flag as an integer: booleans count as 0 or 1, doubles are cut, and a
// double outside 64 bits or a missing flag set gives the default.
inline int64_t FQWInternalFlagwellNumberFlag(FQWBaseFlagwellFlagsProtocol* flags,
                                             absl::string_view name, int64_t defaultValue) {
  if (flags == nullptr) return defaultValue;
  absl::optional<FQWFlagNumber> value =
      flags->numberForFlagName(name, FQWFlagNumber(defaultValue));
  if (!value) return defaultValue;
  if (const int64_t* number = absl::get_if<int64_t>(&*value)) return *number;
  if (const bool* flag = absl::get_if<bool>(&*value)) return *flag ? 1 : 0;
  double real = absl::get<double>(*value);
  if (!(real > -9.2e18 && real < 9.2e18)) return defaultValue;
  return static_cast<int64_t>(real);
}

// Loads the committed configuration of the library's own package once, on
// its own queue; every read waits for that load. The snapshot is final once
// loaded.
class VANTRx_FQWInternalFlagwellFlags final
    : public FQWSnapshotFlagReads<FQWInternalFlagwellFlagsProtocol>,
      public std::enable_shared_from_this<VANTRx_FQWInternalFlagwellFlags> {
 public:
  using Ptr = std::shared_ptr<VANTRx_FQWInternalFlagwellFlags>;
  using ConfigurationPtr = VANTRx_FQWFlagwellConfiguration::Ptr;
  using CommittedCompletion = std::function<void(ConfigurationPtr, platform::ErrorPtr)>;

  static Ptr initWithStartLoading(bool startLoading);
  static Ptr init() { return initWithStartLoading(true); }
  // Final empty snapshot: never touches the store, reads never block.
  static Ptr initWithEmptySnapshot();

  // Made on first use, loading at once.
  static Ptr sharedInstance();
  // Replaces the shared instance by a new one and answers it.
  static Ptr resetSharedInstance();

  VANTRx_FQWInternalFlagwellFlags(const VANTRx_FQWInternalFlagwellFlags&) = delete;
  VANTRx_FQWInternalFlagwellFlags& operator=(const VANTRx_FQWInternalFlagwellFlags&) = delete;

  void startLoading() override;
  // Reads the committed configuration on the work queue and completes there.
  void committedConfiguration(CommittedCompletion completion);
  void waitForConfigsToLoad();
  void configsFinishedLoading();
  void updateWithConfiguration(const ConfigurationPtr& configuration,
                               const platform::ErrorPtr& error);
  void prepareForCommit() { waitForConfigsToLoad(); }

  const std::string& packageName() const override { return package_name_; }

  const std::shared_ptr<platform::dispatch::Queue>& workQueue() const { return work_queue_; }

 private:
  VANTRx_FQWInternalFlagwellFlags();
  VANTRx_FQWFlagwellFlagsSnapshot::Ptr EmptySnapshot() const;
  VANTRx_FQWFlagwellFlagsSnapshot::Ptr CurrentSnapshot() const;
  VANTRx_FQWFlagwellFlagsSnapshot::Ptr LoadedSnapshot() override;

  const std::shared_ptr<platform::dispatch::Queue> work_queue_;
  const std::string package_name_;

  absl::Mutex configs_loaded_mutex_;
  bool configs_loaded_ ABSL_GUARDED_BY(configs_loaded_mutex_) = false;

  absl::Mutex start_mutex_;
  bool started_loading_ ABSL_GUARDED_BY(start_mutex_) = false;

  mutable absl::Mutex snapshot_mutex_;
  VANTRx_FQWFlagwellFlagsSnapshot::Ptr snapshot_ ABSL_GUARDED_BY(snapshot_mutex_);
};

#endif  // SHARED_METRICS_FLAGWELL_CLASSES_PRIVATE_FQW_INTERNAL_FLAGWELL_FLAGS_H_
