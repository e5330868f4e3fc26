// Where the usage-log client keeps its data: the root log directory and its
// default, the uploader's "state" and "uploader.lock" files, the tier and
// context directories with their "context" files, the listing and size
// scans of the uploader, and the QoS-tier overrides of the uploader state.
//
// Under a root: "state", "uploader.lock", and "<tier>/<log source>-<bundle
// id>-<context hash>/" holding "context", closed log files and ".tmp" log
// files being written. The root is shared between processes, so every name
// read from it is outside data.
#ifndef SHARED_METRICS_TALLYHUB_CLASSES_TQH_TALLYHUB_FILE_UTILITY_H_
#define SHARED_METRICS_TALLYHUB_CLASSES_TQH_TALLYHUB_FILE_UTILITY_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "absl/types/optional.h"

namespace tallyhub {
namespace ios {
class LogContext;
class UploaderState;
}  // namespace ios
}  // namespace tallyhub

inline constexpr char kTQHTallyhubLoggerDirectoryName[] = "TQHTallyhubLogger";

class VANTRx_TQHTallyhubFileUtility {
 public:
  // Replaces the process-wide default directory (none clears it).
  static void setDefaultDirectory(absl::optional<std::string> directory);
  // The default directory, else the shared app-group container, with
  // "TQHTallyhubLogger" appended; none (and logged) without either.
  static absl::optional<std::string> defaultLogDirectory();
  // Creates the root with its parents and excludes it from backups.
  static bool ensureLogDirectory(const std::string& directory);
  static std::string uploaderStateFileInLogDirectory(const std::string& directory);
  static std::string uploaderLockFileInLogDirectory(const std::string& directory);
  // Never null: a missing, empty or unreadable state file gives an empty
  // state (an unreadable one is logged).
  static std::unique_ptr<tallyhub::ios::UploaderState> uploaderStateInLogDirectory(
      const std::string& directory);
  // The paths of the directory's entries, hidden ones included; none (and
  // logged) when it cannot be listed.
  static absl::optional<std::vector<std::string>> directoryContents(
      const std::string& directory);
  // root/<qosTier>/<logSource>-<bundleId>-<hash of the context>.
  static std::string computeUrlForLogContextDir(const std::string& root,
                                                const tallyhub::ios::LogContext& context,
                                                absl::string_view bundleId);
  // Every entry of every tier directory of the root, in listing order
  // (files included; callers sort them out).
  static std::vector<std::string> findLogContextDirsUnderRootDir(const std::string& root);
  // The last component's integer value is not 0, or it is exactly "0".
  static bool isQosTierDirectory(absl::string_view path);
  static const char* contextFileName() { return "context"; }
  // Bytes of closed log files per log source above 0, from context
  // directories named by exactly three "-"-separated parts.
  static std::map<int64_t, int64_t> fastFindPerLogSourceStorageSizeUnderRootDir(
      const std::string& root);
};

// The MD5 of the serialised context as 32 lower-case hex digits.
std::string VANTRx_TQHLogContextHashForFilePath(const tallyhub::ios::LogContext& context);

// The integer value of a name: leading decimal digits after an optional
// sign, saturating at the 64-bit limits; 0 without digits.
int64_t TQHIntegerValue(absl::string_view text);
// The log source of a context directory name, when it has exactly three
// "-"-separated parts and the first one's integer value is above 0.
absl::optional<int64_t> TQHLogSourceOfContextDirectoryName(absl::string_view name);

// The server's QoS tier per log source, from the uploader state of a root.
class VANTRx_TQHQosTierOverrides {
 public:
  // Loads the overrides at once.
  explicit VANTRx_TQHQosTierOverrides(std::string logDirectory);
  static std::shared_ptr<VANTRx_TQHQosTierOverrides> initWithLogDirectory(
      std::string logDirectory);

  // Replaces the map (a later entry for one log source wins).
  void loadFromFile();
  absl::optional<int64_t> overrideForLogSource(int64_t logSource) const;

  const std::string& logDirectory() const { return log_directory_; }
  void setLogDirectory(std::string directory) { log_directory_ = std::move(directory); }
  const std::map<int64_t, int64_t>& overrides() const { return overrides_; }
  void setOverrides(std::map<int64_t, int64_t> overrides) { overrides_ = std::move(overrides); }

 private:
  std::string log_directory_;
  std::map<int64_t, int64_t> overrides_;
};

// The overrides an uploader state holds.
std::map<int64_t, int64_t> TQHQosTierOverridesOfState(const tallyhub::ios::UploaderState& state);

#endif  // SHARED_METRICS_TALLYHUB_CLASSES_TQH_TALLYHUB_FILE_UTILITY_H_
