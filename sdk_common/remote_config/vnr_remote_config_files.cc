#include "sdk_common/remote_config/vnr_remote_config_files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_format.h"
#include "platform/file_manager/file_manager.h"
#include "sdk_common/vnr_file_manager.h"

namespace {

const absl::Time kReferenceDate = absl::FromUnixSeconds(978307200);

platform::ErrorPtr FileError(int err, int64_t code, const std::string& path) {
  return platform::Error::Make(
      platform::kFileManagerErrorDomain, code,
      {{platform::kLocalizedDescriptionKey, std::string(std::strerror(err))},
       {platform::kFileErrorNumberKey, static_cast<int64_t>(err)},
       {platform::kFilePathKey, path}});
}

}  // namespace

std::string VNRRemoteConfigDirectoryURL() {
  return VNRFileManager::applicationSupportDirectoryURL() + "/com.quillon.vantor.remoteconfig";
}

// Written and read in whole microseconds, never through a double: a double
// near 8e10 seconds keeps about five fraction digits, and each save and load
// moved the time.
std::string VNRReferenceDateString(absl::Time time) {
  const absl::Duration since = time - kReferenceDate;
  if (since == absl::InfiniteDuration()) return "inf";
  if (since == -absl::InfiniteDuration()) return "-inf";
  const bool negative = since < absl::ZeroDuration();
  // Rounded to the nearest microsecond, halves away from zero as "%f" does.
  const absl::Duration magnitude =
      (negative ? -since : since) + absl::Nanoseconds(500);
  absl::Duration below_second;
  int64_t seconds = absl::IDivDuration(magnitude, absl::Seconds(1), &below_second);
  int64_t microseconds = absl::IDivDuration(below_second, absl::Microseconds(1),
                                            &below_second);
  if (seconds == 0 && microseconds == 0) return "0.000000";
  return absl::StrFormat("%s%d.%06d", negative ? "-" : "", seconds, microseconds);
}

absl::optional<absl::Time> VNRTimeFromReferenceDateString(const std::string& text) {
  double seconds = 0;
  if (!absl::SimpleAtod(text, &seconds) || !std::isfinite(seconds)) return absl::nullopt;
  // Beyond this no date is meaningful, and the conversion would overflow.
  if (std::fabs(seconds) > 1e15) return absl::nullopt;
  // A plain decimal number (what is written) is read exactly; other forms
  // of a number ("1e3") through the double.
  absl::Duration exact;
  if (text.find_first_not_of("+-.0123456789") == std::string::npos &&
      absl::ParseDuration(text + "s", &exact)) {
    return kReferenceDate + exact;
  }
  return kReferenceDate + absl::Seconds(seconds);
}

absl::optional<std::string> VNRReadFile(const std::string& path, platform::ErrorPtr* error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (error != nullptr) {
      *error = FileError(errno, errno == ENOENT ? platform::kFileNoSuchFileError
                                                : platform::kFileReadUnknownError,
                         path);
    }
    return absl::nullopt;
  }
  std::string data;
  char buffer[16384];
  while (true) {
    const ssize_t n = read(fd, buffer, sizeof(buffer));
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      close(fd);
      if (error != nullptr) *error = FileError(err, platform::kFileReadUnknownError, path);
      return absl::nullopt;
    }
    if (n == 0) break;
    data.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return data;
}

bool VNRCreateDirectory(const std::string& directory, platform::ErrorPtr* error) {
  struct stat info;
  if (stat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return true;
  const size_t slash = directory.find_last_of('/');
  if (slash != std::string::npos && slash > 0) {
    const std::string parent = directory.substr(0, slash);
    if (!platform::FileManager::CreateDirectory(parent, /*intermediates=*/true, error)) {
      return false;
    }
  }
  if (mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
    if (error != nullptr) *error = FileError(errno, platform::kFileWriteUnknownError, directory);
    return false;
  }
  return true;
}

bool VNRWriteFileAtomically(const std::string& path, const std::string& data,
                            platform::ErrorPtr* error) {
  static std::atomic<uint64_t> counter{0};
  const std::string temporary =
      absl::StrCat(path, ".", getpid(), "-", counter.fetch_add(1), ".tmp");
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (error != nullptr) *error = FileError(errno, platform::kFileWriteUnknownError, path);
    return false;
  }
  size_t written = 0;
  int err = 0;
  while (written < data.size()) {
    const ssize_t n = write(fd, data.data() + written, data.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    written += static_cast<size_t>(n);
  }
  if (err == 0 && fsync(fd) != 0) err = errno;
  if (close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && rename(temporary.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) {
    unlink(temporary.c_str());
    if (error != nullptr) *error = FileError(err, platform::kFileWriteUnknownError, path);
    return false;
  }
  return true;
}

platform::ErrorPtr VNRJSONParserError(bool parsed) {
  return platform::Error::WithDescription(
      "JSONParserErrorDomain", 3840,
      parsed ? "The JSON text is not an object." : "The data is not valid JSON.");
}
