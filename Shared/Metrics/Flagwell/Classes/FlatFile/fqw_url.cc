#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_url.h"

#include <utility>

#include "Shared/Metrics/Flagwell/Classes/flag_store_records.pb.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_error.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_util.h"
#include "absl/base/const_init.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/synchronization/mutex.h"
#include "platform/file_manager/file_manager.h"
#include "platform/toolbox_log/toolbox_logger.h"

namespace {

constexpr char kStoreDirectory[] = "FQWFlagwell";
constexpr char kSharedRoot[] = "flat_file";
constexpr char kLocalRoot[] = "flat_file_local";
constexpr char kLoggedOutDirectory[] = "logged_out";
constexpr char kProtoExtension[] = ".pb";
constexpr char kLockFileName[] = "lock";

absl::Mutex backup_mutex(absl::kConstInit);
bool shared_root_excluded ABSL_GUARDED_BY(backup_mutex) = false;

void LogToolboxError(const char* function, absl::string_view format,
                     absl::Span<const platform::LogArgument> arguments = {}) {
  platform::ToolboxLogger::SharedLogger()->LogError(
      function, platform::FormatLogString(format, arguments));
}

// Names from packages, accounts and servers become path components: each
// must name one entry, or the operation fails with the file error.
bool CheckComponent(absl::string_view name, platform::ErrorPtr* error) {
  if (platform::FileManager::IsSinglePathComponent(name)) return true;
  if (error != nullptr) error->reset();
  return VANTRx_FQWFlagwellError::fileError(error);
}

absl::optional<std::string> CreatedSubDirectory(
    const absl::optional<std::string>& root, absl::string_view name,
    platform::ErrorPtr* error) {
  if (!root || !CheckComponent(name, error)) return absl::nullopt;
  std::string directory = absl::StrCat(*root, "/", name);
  platform::ErrorPtr file_error;
  if (!VANTRx_FQWFlagwellUtil::fqw_createDirectoryIfMissing(directory,
                                                             &file_error)) {
    if (error != nullptr) *error = file_error;
    VANTRx_FQWFlagwellError::fileError(error);
    return absl::nullopt;
  }
  return directory;
}

absl::optional<std::string> FileIn(absl::optional<std::string> directory,
                                   absl::string_view fileName,
                                   platform::ErrorPtr* error) {
  if (!directory || !CheckComponent(fileName, error)) return absl::nullopt;
  return absl::StrCat(*directory, "/", fileName, kProtoExtension);
}

absl::optional<std::vector<std::string>> ProtoFilesOf(
    absl::optional<std::string> directory, platform::ErrorPtr* error) {
  if (!directory) return absl::nullopt;
  return VANTRx_FQWURL::protoFilesAtURL(*directory, error);
}

bool WriteAtomically(const absl::optional<std::string>& path,
                     absl::string_view data, platform::ErrorPtr* error) {
  if (!path) return false;
  platform::ErrorPtr file_error;
  if (platform::FileManager::WriteFileAtomically(*path, data, &file_error)) {
    return true;
  }
  if (error != nullptr) *error = file_error;
  return VANTRx_FQWFlagwellError::fileError(error);
}

}  // namespace

platform::ErrorPtr FQWParseError(absl::string_view what) {
  return platform::Error::WithDescription(
      "com.quillon.flagwell.parse", -1,
      absl::StrCat("Cannot parse ", what, " record"));
}

absl::optional<std::string> VANTRx_FQWURL::sharedDirectoryWithError(
    platform::ErrorPtr* error) {
  absl::optional<std::string> base =
      VANTRx_FQWFlagwellUtil::fqw_defaultFlagwellDirectory();
  if (!base) {
    VANTRx_FQWFlagwellError::error(error, kFQWErrorNoDirectory);
    return absl::nullopt;
  }
  std::string root = absl::StrCat(*base, "/", kStoreDirectory, "/", kSharedRoot);
  bool is_directory = false;
  const bool existed = platform::FileManager::FileExists(root, &is_directory) && is_directory;
  platform::ErrorPtr file_error;
  if (!existed && !VANTRx_FQWFlagwellUtil::fqw_createDirectoryIfMissing(root, &file_error)) {
    if (error != nullptr) *error = file_error;
    VANTRx_FQWFlagwellError::fileError(error);
    return absl::nullopt;
  }
  absl::MutexLock lock(&backup_mutex);
  // Once per process, and again whenever the root had to be made anew
  // (removed while the process runs, or a new default directory).
  if (!shared_root_excluded || !existed) {
    platform::ErrorPtr backup_error;
    if (platform::FileManager::SetExcludedFromBackup(root, true, &backup_error)) {
      shared_root_excluded = true;
    } else {
      LogToolboxError(
          "+[VANTRx_FQWURL sharedDirectoryWithError:]",
          "Failed to exclude existing Flagwell flat file folder from back up: %@",
          {backup_error});
    }
  }
  return root;
}

absl::optional<std::string> VANTRx_FQWURL::sharedSubDirectoryWithName(
    absl::string_view name, platform::ErrorPtr* error) {
  if (!CheckComponent(name, error)) return absl::nullopt;
  return CreatedSubDirectory(sharedDirectoryWithError(error), name, error);
}

absl::optional<std::string> VANTRx_FQWURL::sharedSubDirectoryWithName(
    absl::string_view name, absl::string_view fileName,
    platform::ErrorPtr* error) {
  if (!CheckComponent(fileName, error)) return absl::nullopt;
  return FileIn(sharedSubDirectoryWithName(name, error), fileName, error);
}

absl::optional<std::string> VANTRx_FQWURL::localDirectoryWithError(
    platform::ErrorPtr* error) {
  std::string caches = platform::FileManager::CachesDirectory();
  platform::ErrorPtr file_error;
  if (caches.empty() ||
      !VANTRx_FQWFlagwellUtil::fqw_createDirectoryIfMissing(caches,
                                                             &file_error)) {
    LogToolboxError("+[VANTRx_FQWURL localDirectoryWithError:]",
                    "Could not create Flagwell cache directory");
    if (error != nullptr) *error = file_error;
    VANTRx_FQWFlagwellError::fileError(error);
    return absl::nullopt;
  }
  return absl::StrCat(caches, "/", kStoreDirectory, "/", kLocalRoot);
}

absl::optional<std::string> VANTRx_FQWURL::localSubDirectory(
    absl::string_view name, platform::ErrorPtr* error) {
  if (!CheckComponent(name, error)) return absl::nullopt;
  return CreatedSubDirectory(localDirectoryWithError(error), name, error);
}

absl::optional<std::string> VANTRx_FQWURL::localSubDirectory(
    absl::string_view name, absl::string_view fileName,
    platform::ErrorPtr* error) {
  if (!CheckComponent(fileName, error)) return absl::nullopt;
  return FileIn(localSubDirectory(name, error), fileName, error);
}

absl::optional<std::string> VANTRx_FQWURL::uncommittedURLForPackage(
    absl::string_view package, absl::string_view obfuscatedVessaID,
    platform::ErrorPtr* error) {
  absl::string_view account =
      obfuscatedVessaID.empty() ? kLoggedOutDirectory : obfuscatedVessaID;
  if (!CheckComponent(package, error) || !CheckComponent(account, error)) {
    return absl::nullopt;
  }
  return FileIn(
      CreatedSubDirectory(
          sharedSubDirectoryWithName(kFQWUncommittedDirectory, error), account,
          error),
      package, error);
}

std::string VANTRx_FQWURL::commitNameForPackage(
    absl::string_view package, absl::string_view obfuscatedVessaID) {
  if (!VANTRx_FQWFlagwellUtil::fqw_isMultiCommitPackage(package)) {
    return std::string(package);
  }
  return absl::StrCat(package, "-", obfuscatedVessaID);
}

absl::optional<std::vector<std::string>> VANTRx_FQWURL::registrationURLsWithError(
    platform::ErrorPtr* error) {
  return ProtoFilesOf(sharedSubDirectoryWithName(kFQWRegistrationDirectory, error),
                      error);
}

absl::optional<std::vector<std::string>>
VANTRx_FQWURL::crossExperimentTokenURLsWithError(platform::ErrorPtr* error) {
  return ProtoFilesOf(sharedSubDirectoryWithName(kFQWCrossDirectory, error), error);
}

absl::optional<std::vector<std::string>> VANTRx_FQWURL::committedURLsWithError(
    platform::ErrorPtr* error) {
  return ProtoFilesOf(sharedSubDirectoryWithName(kFQWCommittedDirectory, error),
                      error);
}

absl::optional<std::vector<std::string>>
VANTRx_FQWURL::localCommittedURLsWithError(platform::ErrorPtr* error) {
  return ProtoFilesOf(localSubDirectory(kFQWCommittedDirectory, error), error);
}

std::vector<std::string> VANTRx_FQWURL::protoFilesAtURL(
    const std::string& directory, platform::ErrorPtr* error) {
  std::vector<std::string> names;
  platform::ErrorPtr listing_error;
  if (!platform::FileManager::ContentsOfDirectory(directory, &names,
                                                  &listing_error)) {
    if (error != nullptr) *error = listing_error;
    VANTRx_FQWFlagwellError::fileError(error);
    return {};
  }
  std::vector<std::string> files;
  for (const std::string& name : names) {
    if (absl::StartsWith(name, ".") || !absl::EndsWith(name, kProtoExtension) ||
        name.size() == sizeof(kProtoExtension) - 1) {
      continue;
    }
    files.push_back(absl::StrCat(directory, "/", name));
  }
  return files;
}

bool VANTRx_FQWURL::writeDataSharedDirectory(absl::string_view data,
                                             absl::string_view sharedDirectory,
                                             absl::string_view fileName,
                                             platform::ErrorPtr* error) {
  return WriteAtomically(
      sharedSubDirectoryWithName(sharedDirectory, fileName, error), data, error);
}

bool VANTRx_FQWURL::writeDataLocalDirectory(absl::string_view data,
                                            absl::string_view localDirectory,
                                            absl::string_view fileName,
                                            platform::ErrorPtr* error) {
  return WriteAtomically(localSubDirectory(localDirectory, fileName, error), data,
                         error);
}

std::vector<experiments::flagwell::ios::RegistrationData>
VANTRx_FQWURL::registrationDataWithURLs(const std::vector<std::string>& urls,
                                        platform::ErrorPtr* error) {
  std::vector<experiments::flagwell::ios::RegistrationData> records;
  for (const std::string& url : urls) {
    std::string bytes;
    if (!platform::FileManager::ReadFile(url, &bytes, nullptr) || bytes.empty()) {
      continue;
    }
    experiments::flagwell::ios::RegistrationData record;
    if (!record.ParseFromString(bytes)) {
      if (error != nullptr) {
        *error = FQWParseError("registration");
        LogToolboxError("+[VANTRx_FQWURL registrationDataWithURLs:error:]",
                        "Corrupt Flagwell registration: %@", {*error});
      }
      continue;
    }
    records.push_back(std::move(record));
  }
  return records;
}

absl::optional<std::string> VANTRx_FQWURL::syncerLockFile(
    platform::ErrorPtr* error) {
  return sharedSubDirectoryWithName(kFQWGlobalDirectory, kLockFileName, error);
}
