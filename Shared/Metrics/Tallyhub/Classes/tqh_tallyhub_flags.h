// Every tunable setting of the usage-log client: one experiment flag of the
// application's usage-log flag package each, read afresh on every call with
// the default that applies when the flag store has no value.
#ifndef SHARED_METRICS_TALLYHUB_CLASSES_TQH_TALLYHUB_FLAGS_H_
#define SHARED_METRICS_TALLYHUB_CLASSES_TQH_TALLYHUB_FLAGS_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "absl/base/thread_annotations.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"
#include "absl/types/optional.h"

class VANTRx_FQWFlagwellFlags;
class VANTRx_FQWFlagwellMessageFlag;
namespace tallyhub {
namespace wire {
class LogSamplingRules;
}  // namespace wire
}  // namespace tallyhub

class VANTRx_TQHTallyhubFlagwellConfiguration {
 public:
  // "com.quillon.ios.tallyhub#" and the main bundle's identifier (nothing
  // after "#" without one).
  static std::string flagwellPackageName();
};

class TQHTallyhubFlagsProtocol {
 public:
  virtual ~TQHTallyhubFlagsProtocol() = default;
  virtual bool enablePerLogSourceStorageLimit() = 0;
};

class VANTRx_TQHTallyhubFlags : public TQHTallyhubFlagsProtocol {
 public:
  // Made once per process with init().
  static const std::shared_ptr<VANTRx_TQHTallyhubFlags>& sharedInstance();
  static std::shared_ptr<VANTRx_TQHTallyhubFlags> init();
  // With no flag set, the usage-log package's set of the signed-out user
  // over the shared flag service, without automatic updating, is made on
  // first use.
  static std::shared_ptr<VANTRx_TQHTallyhubFlags> initWithFlagwellFlags(
      std::shared_ptr<VANTRx_FQWFlagwellFlags> flags);

  explicit VANTRx_TQHTallyhubFlags(std::shared_ptr<VANTRx_FQWFlagwellFlags> flags);
  ~VANTRx_TQHTallyhubFlags() override;

  std::shared_ptr<VANTRx_FQWFlagwellFlags> allFlags();
  // Re-reads the package's committed values.
  void update();

  absl::optional<std::string> serverToken();
  int64_t autoUploadPeriodSeconds();
  int64_t autoUploadLeewaySeconds();
  int64_t autoUploadOnForegroundDelaySeconds();
  int64_t defaultUploadPeriodMilliseconds();
  int64_t onForegroundUploadPeriodMilliseconds();
  int64_t unmeteredOrDailyPeriodMilliseconds();
  int64_t flagwellUpdatePeriodMilliseconds();
  int64_t directoryConsideredOldPeriodMilliseconds();
  // 0 or less disables the age rule.
  int64_t logFileAgeCutoffMilliseconds();
  int64_t maxMetaCountersCount();
  int64_t maxStorageSizeBytes();
  bool shouldLogMetaCounters();
  bool shouldFlushMetaCounters();
  bool shouldLogMetaEvents();
  bool batchUpload();
  bool shouldSampleAllLogSources();
  bool shouldEnableCachingOfIDFV();
  uint64_t collectForDebugUploadIntervalSeconds();
  uint64_t collectForDebugCheckOnForegroundDelaySeconds();
  bool logSamplingRulesEnabled();
  // Null when the store has no rules for the log source.
  std::shared_ptr<const tallyhub::wire::LogSamplingRules> logSamplingRulesForLogSource(
      int64_t logSource);
  bool enablePerLogSourceStorageLimit() override;

 private:
  int64_t Int64Flag(absl::string_view name, int64_t defaultValue);
  bool BoolFlag(absl::string_view name, bool defaultValue);

  absl::Mutex mutex_;
  std::shared_ptr<VANTRx_FQWFlagwellFlags> all_flags_ ABSL_GUARDED_BY(mutex_);
  std::map<int64_t, std::shared_ptr<VANTRx_FQWFlagwellMessageFlag>>
      log_source_to_sampling_rules_ ABSL_GUARDED_BY(mutex_);
};

#endif  // SHARED_METRICS_TALLYHUB_CLASSES_TQH_TALLYHUB_FLAGS_H_
