#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_breakable_lock.h"
#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_url.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

#include "Shared/Metrics/Flagwell/Classes/flag_store_records.pb.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_error.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_util.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_system_clock.h"
#include "Shared/ServiceRegistry/Source/fqw_service_injections.h"
#include "absl/strings/str_cat.h"
#include "platform/file_manager/file_manager.h"
#include "platform_utilities/kzp_log_message.h"

namespace {

constexpr char kLogSource[] = "Classes/FlatFile/FQWBreakableLock";

#define FQW_LOCK_LOG(function, format, ...)                                  \
  VANTRx_KZPLogInternal(kKZPLogLevelError, kLogSource, function, __LINE__,   \
                        VANTRx_FQWStandardKZPLogMetadata(), format,          \
                        {__VA_ARGS__})

std::string Parent(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

platform::ErrorPtr SystemError(int err, const std::string& what,
                               const std::string& path) {
  platform::UserInfo info;
  info[platform::kLocalizedDescriptionKey] =
      absl::StrCat(what, " \"", path, "\": ", strerror(err));
  info[platform::kFileErrorNumberKey] = int64_t{err};
  info[platform::kFilePathKey] = path;
  return platform::Error::Make("NSPOSIXErrorDomain", err, std::move(info));
}

// Moves `from` to `to` unless `to` exists, in one step: rename on Linux
// replaces its destination, so the no-replace form (or, where the file
// system refuses it, a hard link) decides which taker wins. 0 or errno.
int MoveWithoutReplacing(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(),
                RENAME_NOREPLACE) == 0) {
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
  if (link(from.c_str(), to.c_str()) != 0) return errno;
  unlink(from.c_str());
  return 0;
}

bool WritePlainFile(const std::string& path, const std::string& bytes,
                    platform::ErrorPtr* error) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  int err = fd < 0 ? errno : 0;
  size_t written = 0;
  while (err == 0 && written < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno != EINTR) err = errno;
    if (n > 0) written += static_cast<size_t>(n);
  }
  if (fd >= 0 && close(fd) != 0 && err == 0) err = errno;
  if (err == 0) return true;
  if (error != nullptr) *error = SystemError(err, "Cannot write", path);
  return false;
}

// Whether a holder that recorded `locked` is alive at uptime `now`.
bool IsFresh(int64_t locked, int64_t now) {
  return locked <= now &&
         static_cast<uint64_t>(now) - static_cast<uint64_t>(locked) <=
             static_cast<uint64_t>(kFQWBreakableLockStaleMilliseconds);
}

}  // namespace

VANTRx_FQWBreakableLock::VANTRx_FQWBreakableLock(std::string file,
                                                 const KZPClock* clock)
    : file_(std::move(file)), clock_(clock) {}

VANTRx_FQWBreakableLock::~VANTRx_FQWBreakableLock() = default;

bool VANTRx_FQWBreakableLock::lockWithError(platform::ErrorPtr* error) {
  if (lock_data_ != nullptr) {
    return VANTRx_FQWFlagwellError::error(error, kFQWErrorMalformed);
  }
  auto record = std::make_unique<LockData>();
  const int64_t now = clock_->uptimeMilliseconds();
  record->set_lock_uptime_milliseconds(now);
  const std::string bytes = record->SerializeAsString();

  platform::ErrorPtr file_error;
  absl::optional<std::string> directory = temporaryDirectoryWithError(&file_error);
  if (!directory) {
    if (error != nullptr) *error = file_error;
    return VANTRx_FQWFlagwellError::fileError(error);
  }
  absl::optional<std::string> temporary =
      temporaryFileInDirectory(directory, &file_error);
  if (!temporary || !WritePlainFile(*temporary, bytes, &file_error)) {
    removeDirectory(*directory);
    if (error != nullptr) *error = file_error;
    return VANTRx_FQWFlagwellError::fileError(error);
  }
  int move_error = MoveWithoutReplacing(*temporary, file_);
  if (!removeDirectory(*directory)) {
    FQW_LOCK_LOG("-[VANTRx_FQWBreakableLock lockWithError:]",
                 "Couldn't remove temporary directory");
  }
  if (move_error == 0) {
    lock_data_ = std::move(record);
    return true;
  }

  std::unique_ptr<LockData> current = fileLockData();
  if (current != nullptr && IsFresh(current->lock_uptime_milliseconds(), now)) {
    return VANTRx_FQWFlagwellError::error(error, kFQWErrorLockHeld);
  }
  // Stale, from before the device started, or unreadable: break it.
  if (!platform::FileManager::WriteFileAtomically(file_, bytes, &file_error)) {
    if (error != nullptr) *error = file_error;
    return VANTRx_FQWFlagwellError::fileError(error);
  }
  lock_data_ = std::move(record);
  return true;
}

bool VANTRx_FQWBreakableLock::haveLock() {
  if (lock_data_ == nullptr) return false;
  std::unique_ptr<LockData> current = fileLockData();
  if (current != nullptr && current->lock_uptime_milliseconds() ==
                                lock_data_->lock_uptime_milliseconds()) {
    return true;
  }
  lock_data_ = nullptr;
  return false;
}

void VANTRx_FQWBreakableLock::unlock() {
  if (!haveLock()) return;
  platform::ErrorPtr error;
  if (!platform::FileManager::RemoveItem(file_, &error)) {
    FQW_LOCK_LOG("-[VANTRx_FQWBreakableLock unlock]",
                 "Could not delete lock file: %@", error);
  }
  lock_data_ = nullptr;
}

std::unique_ptr<VANTRx_FQWBreakableLock::LockData>
VANTRx_FQWBreakableLock::fileLockData() {
  std::string bytes;
  if (!platform::FileManager::ReadFile(file_, &bytes, nullptr)) return nullptr;
  auto record = std::make_unique<LockData>();
  if (record->ParseFromString(bytes)) return record;
  FQW_LOCK_LOG("-[VANTRx_FQWBreakableLock fileLockData]",
               "Lock file corrupt. Error = %@", FQWParseError("lock"));
  platform::ErrorPtr error;
  if (!platform::FileManager::RemoveItem(file_, &error)) {
    FQW_LOCK_LOG("-[VANTRx_FQWBreakableLock fileLockData]",
                 "Could not delete corrupt lock file: %@", error);
  }
  return nullptr;
}

absl::optional<std::string> VANTRx_FQWBreakableLock::temporaryDirectoryWithError(
    platform::ErrorPtr* error) {
  // Inside the store root, beside the lock's directory: the same file
  // system, and hidden from the store's listings.
  std::string pattern = absl::StrCat(Parent(Parent(file_)), "/.lock-XXXXXX");
  if (mkdtemp(pattern.data()) == nullptr) {
    if (error != nullptr) {
      *error = SystemError(errno, "Cannot create temporary directory", pattern);
    }
    return absl::nullopt;
  }
  return pattern;
}

absl::optional<std::string> VANTRx_FQWBreakableLock::temporaryFileInDirectory(
    const absl::optional<std::string>& directory, platform::ErrorPtr* error) {
  if (!directory) return absl::nullopt;
  std::string sub_directory = absl::StrCat(*directory, "/flagwell");
  if (!VANTRx_FQWFlagwellUtil::fqw_createDirectoryIfMissing(sub_directory, error)) {
    return absl::nullopt;
  }
  return absl::StrCat(sub_directory, "/", VANTRx_FQWFlagwellUtil::fqw_uuid());
}

bool VANTRx_FQWBreakableLock::removeDirectory(const std::string& directory) {
  return platform::FileManager::RemoveItem(directory, nullptr);
}
