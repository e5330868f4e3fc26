// A request to sync once the server serves at least a given configuration
// version of a package; and the build facts registrations carry.
#ifndef SHARED_METRICS_FLAGWELL_CLASSES_FQW_FLAGWELL_SYNC_AFTER_CONFIGURATION_H_
#define SHARED_METRICS_FLAGWELL_CLASSES_FQW_FLAGWELL_SYNC_AFTER_CONFIGURATION_H_

#include <cstdint>
#include <string>

#include "absl/types/optional.h"

class VANTRx_FQWFlagwellSyncAfterConfiguration {
 public:
  VANTRx_FQWFlagwellSyncAfterConfiguration(absl::optional<std::string> packageName,
                                           int64_t servingVersion)
      : package_name_(std::move(packageName)), serving_version_(servingVersion) {}

  const absl::optional<std::string>& packageName() const { return package_name_; }
  // Above 0 when a version is asked for.
  int64_t servingVersion() const { return serving_version_; }

 private:
  absl::optional<std::string> package_name_;
  int64_t serving_version_;
};

class VANTRx_FQWFlagwellBuildData {
 public:
  // The build's baseline changelist cut to 32 bits, or -1 when the stamp is
  // not above 0.
  static int32_t baselineChangelistAsInt();
};

#endif  // SHARED_METRICS_FLAGWELL_CLASSES_FQW_FLAGWELL_SYNC_AFTER_CONFIGURATION_H_
