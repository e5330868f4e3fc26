// Reads of the store's configuration snapshots, their conversion to
// configurations, and the flags hash that guards them against corruption.
#ifndef SHARED_METRICS_FLAGWELL_CLASSES_FLATFILE_FQW_SNAPSHOT_H_
#define SHARED_METRICS_FLAGWELL_CLASSES_FLATFILE_FQW_SNAPSHOT_H_

#include <cstdint>
#include <memory>

#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_configuration.h"
#include "absl/strings/string_view.h"
#include "absl/types/optional.h"
#include "platform/errors/error.h"

namespace experiments {
namespace flagwell {
namespace ios {
class ConfigurationSnapshot;
}  // namespace ios
}  // namespace flagwell
namespace tidemark {
class Param;
}  // namespace tidemark
}  // namespace experiments

class VANTRx_FQWSnapshot {
 public:
  using Snapshot = experiments::flagwell::ios::ConfigurationSnapshot;

  // Code -2 for an unregistered package; a registered package without a
  // file gives an empty snapshot of the account.
  static std::unique_ptr<Snapshot> uncommittedSnapshotForPackage(
      absl::string_view package, absl::string_view obfuscatedVessaID,
      platform::ErrorPtr* error);
  // The local copy, else the shared one; code -3 when neither exists.
  static std::unique_ptr<Snapshot> committedSnapshotForPackage(
      absl::string_view package, absl::string_view obfuscatedVessaID,
      platform::ErrorPtr* error);
  // Server params, then overrides; a snapshot without snapshot token gives
  // the empty configuration.
  static VANTRx_FQWFlagwellConfiguration::Ptr snapshotToConfiguration(
      const Snapshot& snapshot);
  static VANTRx_FQWFlagwellConfiguration::Ptr emptyConfiguration(
      absl::string_view obfuscatedVessaID);
  // None for a param of unknown value type.
  static absl::optional<VANTRx_FQWFlagwellConfigurationFlag> paramToFlag(
      const experiments::tidemark::Param& param);
  // MD5 over the server params sorted by name: its first 8 bytes, little
  // endian; 0 without params.
  static int64_t calculateFlagsHashForSnapshot(const Snapshot& snapshot);
  // True without a stored hash.
  static bool isValidFlagsHashInSnapshot(const Snapshot& snapshot);
};

#endif  // SHARED_METRICS_FLAGWELL_CLASSES_FLATFILE_FQW_SNAPSHOT_H_
