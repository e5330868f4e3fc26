#include "Shared/Metrics/Tallyhub/Classes/tqh_log_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/numbers.h"
#include "absl/strings/strip.h"
#include "absl/strings/str_cat.h"

namespace {


// 8-4-4-4-12 hexadecimal digits.
bool IsUUID(absl::string_view text) {
  if (text.size() != 36) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? text[i] != '-' : !absl::ascii_isxdigit(static_cast<unsigned char>(text[i]))) {
      return false;
    }
  }
  return true;
}

int64_t Milliseconds(const struct statx_timestamp& time) {
  return time.tv_sec * 1000 + time.tv_nsec / 1000000;
}

}  // namespace

std::string TQHLogFileName(int64_t creationTimeMilliseconds, absl::string_view uuid) {
  return absl::StrCat(creationTimeMilliseconds, "-", uuid);
}

absl::optional<int64_t> TQHLogFileCreationTimeFromName(absl::string_view name) {
  absl::ConsumeSuffix(&name, kTQHTemporaryLogFileExtension);
  size_t dash = name.find('-');
  if (dash == 0 || dash == absl::string_view::npos || !IsUUID(name.substr(dash + 1))) {
    return absl::nullopt;
  }
  absl::string_view digits = name.substr(0, dash);
  for (char c : digits) {
    if (!absl::ascii_isdigit(static_cast<unsigned char>(c))) return absl::nullopt;
  }
  int64_t milliseconds = 0;
  if (!absl::SimpleAtoi(digits, &milliseconds)) return absl::nullopt;
  return milliseconds;
}

std::unique_ptr<VANTRx_TQHLogFile> VANTRx_TQHLogFile::initWithContext(
    std::shared_ptr<const tallyhub::ios::LogContext> context, std::string url) {
  struct statx status;
  if (statx(AT_FDCWD, url.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &status) != 0) {
    return nullptr;
  }
  size_t slash = url.rfind('/');
  absl::optional<int64_t> creation = TQHLogFileCreationTimeFromName(
      slash == std::string::npos ? absl::string_view(url) : absl::string_view(url).substr(slash + 1));
  if (!creation.has_value()) {
    creation = (status.stx_mask & STATX_BTIME) != 0 ? Milliseconds(status.stx_btime)
                                                    : Milliseconds(status.stx_mtime);
  }
  return std::unique_ptr<VANTRx_TQHLogFile>(new VANTRx_TQHLogFile(
      std::move(context), std::move(url), *creation, static_cast<int64_t>(status.stx_size)));
}

VANTRx_TQHLogFile::VANTRx_TQHLogFile(std::shared_ptr<const tallyhub::ios::LogContext> context,
                                     std::string url, int64_t creationTimeMilliseconds,
                                     int64_t fileSize)
    : context_(std::move(context)),
      url_(std::move(url)),
      creation_time_milliseconds_(creationTimeMilliseconds),
      file_size_(fileSize < 0 ? 0 : fileSize) {}

VANTRx_TQHFileLock::~VANTRx_TQHFileLock() {
  // A lock nobody can unlock any more would block every later upload.
  unlock();
}

bool VANTRx_TQHFileLock::lock(platform::ErrorPtr* error) {
  if (fd_ != -1) return true;
  int fd = open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // flock() locks belong to the open file, so a second descriptor of this
  // process is refused too.
  if (fd != -1 && flock(fd, LOCK_EX | LOCK_NB) == 0) {
    fd_ = fd;
    return true;
  }
  if (fd != -1) close(fd);
  if (error != nullptr) {
    *error = platform::Error::Make(kTQHTallyhubErrorDomain, kTQHErrorUploaderLockHeld, {});
  }
  return false;
}

void VANTRx_TQHFileLock::unlock() {
  if (fd_ == -1) return;
  close(fd_);
  fd_ = -1;
}
