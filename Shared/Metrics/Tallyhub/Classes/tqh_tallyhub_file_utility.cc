#include "Shared/Metrics/Tallyhub/Classes/tqh_tallyhub_file_utility.h"

#include <sys/stat.h>

#include <initializer_list>
#include <limits>
#include <utility>

#include "Shared/Metrics/Tallyhub/Classes/log_context.pb.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_log_file.h"
#include "Shared/Metrics/Tallyhub/Classes/uploader_state.pb.h"
#include "absl/base/const_init.h"
#include "absl/strings/ascii.h"
#include "absl/strings/escaping.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "absl/synchronization/mutex.h"
#include "platform/errors/error.h"
#include "platform/file_manager/file_manager.h"
#include "platform/toolbox_log/toolbox_logger.h"
#include "platform_utilities/kzp_app_groups.h"
#include "security/util/md5.h"

namespace {

constexpr char kStateFileName[] = "state";
constexpr char kUploaderLockFileName[] = "uploader.lock";

absl::Mutex default_directory_mutex(absl::kConstInit);
absl::optional<std::string>* default_directory ABSL_GUARDED_BY(default_directory_mutex) =
    nullptr;

void LogError(const char* function, absl::string_view format,
              std::initializer_list<platform::LogArgument> arguments) {
  platform::ToolboxLogger::SharedLogger()->LogInternal(function, format, arguments,
                                                       platform::kToolboxLogLevelError);
}

absl::string_view LastPathComponent(absl::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  size_t slash = path.rfind('/');
  return slash == absl::string_view::npos ? path : path.substr(slash + 1);
}

std::string Child(const std::string& directory, absl::string_view name) {
  if (!directory.empty() && directory.back() == '/') return absl::StrCat(directory, name);
  return absl::StrCat(directory, "/", name);
}

}  // namespace

void VANTRx_TQHTallyhubFileUtility::setDefaultDirectory(absl::optional<std::string> directory) {
  absl::MutexLock lock(&default_directory_mutex);
  if (default_directory == nullptr) default_directory = new absl::optional<std::string>();
  *default_directory = std::move(directory);
}

absl::optional<std::string> VANTRx_TQHTallyhubFileUtility::defaultLogDirectory() {
  absl::optional<std::string> base;
  {
    absl::MutexLock lock(&default_directory_mutex);
    if (default_directory != nullptr) base = *default_directory;
  }
  if (!base.has_value()) base = VANTRx_kzp_quillonSharedAppGroupContainer();
  if (!base.has_value()) {
    LogError(__func__, "Tallyhub could not access Shared App Group: %@",
             {VANTRx_KZPAppGroups::SharedAppGroupName()});
    return absl::nullopt;
  }
  return Child(*base, kTQHTallyhubLoggerDirectoryName);
}

bool VANTRx_TQHTallyhubFileUtility::ensureLogDirectory(const std::string& directory) {
  // Only absolute paths name files.
  if (directory.empty() || directory[0] != '/') return false;
  platform::ErrorPtr error;
  if (!platform::FileManager::CreateDirectory(directory, true, &error)) {
    LogError(__func__, "Failed to create Tallyhub log directory: %@", {error});
    return false;
  }
  bool excluded = false;
  if (!platform::FileManager::IsExcludedFromBackup(directory, &excluded, nullptr) ||
      !excluded) {
    if (!platform::FileManager::SetExcludedFromBackup(directory, true, &error)) {
      LogError(__func__, "Failed to exclude Tallyhub log from backup: %@", {error});
      return false;
    }
  }
  return true;
}

std::string VANTRx_TQHTallyhubFileUtility::uploaderStateFileInLogDirectory(
    const std::string& directory) {
  return Child(directory, kStateFileName);
}

std::string VANTRx_TQHTallyhubFileUtility::uploaderLockFileInLogDirectory(
    const std::string& directory) {
  return Child(directory, kUploaderLockFileName);
}

std::unique_ptr<tallyhub::ios::UploaderState>
VANTRx_TQHTallyhubFileUtility::uploaderStateInLogDirectory(const std::string& directory) {
  auto state = std::make_unique<tallyhub::ios::UploaderState>();
  std::string bytes;
  if (!platform::FileManager::ReadFile(uploaderStateFileInLogDirectory(directory), &bytes,
                                       nullptr) ||
      bytes.empty()) {
    return state;
  }
  if (!state->ParseFromString(bytes)) {
    LogError(__func__, "Could not read Tallyhub state file: %@",
             {platform::Error::WithDescription("com.quillon.tallyhub", 0,
                                               "Could not parse tallyhub.ios.UploaderState")});
    state = std::make_unique<tallyhub::ios::UploaderState>();
  }
  return state;
}

absl::optional<std::vector<std::string>> VANTRx_TQHTallyhubFileUtility::directoryContents(
    const std::string& directory) {
  std::vector<std::string> names;
  platform::ErrorPtr error;
  if (!platform::FileManager::ContentsOfDirectory(directory, &names, &error)) {
    LogError(__func__, "Could not read contents of directory %@. Error: %@", {directory, error});
    return absl::nullopt;
  }
  for (std::string& name : names) name = Child(directory, name);
  return names;
}

std::string VANTRx_TQHTallyhubFileUtility::computeUrlForLogContextDir(
    const std::string& root, const tallyhub::ios::LogContext& context,
    absl::string_view bundleId) {
  return Child(root, absl::StrCat(context.qos_tier(), "/", static_cast<int64_t>(context.log_source()),
                                  "-", bundleId, "-",
                                  VANTRx_TQHLogContextHashForFilePath(context)));
}

std::vector<std::string> VANTRx_TQHTallyhubFileUtility::findLogContextDirsUnderRootDir(
    const std::string& root) {
  std::vector<std::string> result;
  absl::optional<std::vector<std::string>> entries = directoryContents(root);
  if (!entries.has_value()) return result;
  for (const std::string& entry : *entries) {
    if (!isQosTierDirectory(entry)) continue;
    absl::optional<std::vector<std::string>> contexts = directoryContents(entry);
    if (contexts.has_value()) result.insert(result.end(), contexts->begin(), contexts->end());
  }
  return result;
}

bool VANTRx_TQHTallyhubFileUtility::isQosTierDirectory(absl::string_view path) {
  absl::string_view name = LastPathComponent(path);
  return name == "0" || TQHIntegerValue(name) != 0;
}

std::map<int64_t, int64_t>
VANTRx_TQHTallyhubFileUtility::fastFindPerLogSourceStorageSizeUnderRootDir(
    const std::string& root) {
  std::map<int64_t, int64_t> sizes;
  for (const std::string& directory : findLogContextDirsUnderRootDir(root)) {
    absl::optional<int64_t> log_source =
        TQHLogSourceOfContextDirectoryName(LastPathComponent(directory));
    if (!log_source.has_value()) continue;
    absl::optional<std::vector<std::string>> files = directoryContents(directory);
    if (!files.has_value()) continue;
    for (const std::string& file : *files) {
      absl::string_view name = LastPathComponent(file);
      if (name == contextFileName() || absl::EndsWith(name, kTQHTemporaryLogFileExtension)) continue;
      struct stat status;
      if (stat(file.c_str(), &status) != 0) continue;
      sizes[*log_source] += status.st_size;
    }
  }
  return sizes;
}

std::string VANTRx_TQHLogContextHashForFilePath(const tallyhub::ios::LogContext& context) {
  security::MD5 md5;
  md5.Update(context.SerializeAsString());
  return absl::BytesToHexString(md5.Digest());
}

int64_t TQHIntegerValue(absl::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  uint64_t magnitude = 0;
  constexpr uint64_t kLimit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  for (char c : text) {
    if (!absl::ascii_isdigit(static_cast<unsigned char>(c))) break;
    uint64_t digit = static_cast<uint64_t>(c - '0');
    // Saturates one past the positive limit, which is the negative limit.
    magnitude = magnitude > (kLimit - digit) / 10 ? kLimit + 1 : magnitude * 10 + digit;
  }
  if (negative) {
    return magnitude > kLimit ? std::numeric_limits<int64_t>::min()
                              : -static_cast<int64_t>(magnitude);
  }
  return magnitude > kLimit ? std::numeric_limits<int64_t>::max()
                            : static_cast<int64_t>(magnitude);
}

absl::optional<int64_t> TQHLogSourceOfContextDirectoryName(absl::string_view name) {
  std::vector<absl::string_view> parts = absl::StrSplit(name, '-');
  if (parts.size() != 3) return absl::nullopt;
  int64_t log_source = TQHIntegerValue(parts[0]);
  if (log_source <= 0) return absl::nullopt;
  return log_source;
}

VANTRx_TQHQosTierOverrides::VANTRx_TQHQosTierOverrides(std::string logDirectory)
    : log_directory_(std::move(logDirectory)) {
  loadFromFile();
}

std::shared_ptr<VANTRx_TQHQosTierOverrides> VANTRx_TQHQosTierOverrides::initWithLogDirectory(
    std::string logDirectory) {
  return std::make_shared<VANTRx_TQHQosTierOverrides>(std::move(logDirectory));
}

void VANTRx_TQHQosTierOverrides::loadFromFile() {
  overrides_ = TQHQosTierOverridesOfState(
      *VANTRx_TQHTallyhubFileUtility::uploaderStateInLogDirectory(log_directory_));
}

absl::optional<int64_t> VANTRx_TQHQosTierOverrides::overrideForLogSource(
    int64_t logSource) const {
  auto it = overrides_.find(logSource);
  if (it == overrides_.end()) return absl::nullopt;
  return it->second;
}

std::map<int64_t, int64_t> TQHQosTierOverridesOfState(const tallyhub::ios::UploaderState& state) {
  std::map<int64_t, int64_t> overrides;
  if (!state.has_qos_tier()) return overrides;
  for (const auto& configuration : state.qos_tier().qos_tier_configuration()) {
    overrides[static_cast<int64_t>(configuration.log_source())] =
        static_cast<int64_t>(configuration.qos_tier());
  }
  return overrides;
}
