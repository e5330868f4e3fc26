// A log file of a context directory as the uploader works with it, the
// rule that names log files by their creation time, and the inter-process
// uploader lock.
#ifndef SHARED_METRICS_TALLYHUB_CLASSES_TQH_LOG_FILE_H_
#define SHARED_METRICS_TALLYHUB_CLASSES_TQH_LOG_FILE_H_

#include <cstdint>
#include <memory>
#include <string>

#include "absl/strings/string_view.h"
#include "absl/types/optional.h"
#include "platform/errors/error.h"

namespace tallyhub {
namespace ios {
class LogContext;
}  // namespace ios
}  // namespace tallyhub

// "<creation wall time in milliseconds>-<UUID>": not every Linux file
// system keeps a birth time, and the age rules need a time fixed at
// creation.
std::string TQHLogFileName(int64_t creationTimeMilliseconds, absl::string_view uuid);
// The creation time of a name made by that rule, with or without its
// ".tmp" ending; none for other names.
absl::optional<int64_t> TQHLogFileCreationTimeFromName(absl::string_view name);

class VANTRx_TQHLogFile {
 public:
  // None when the file's status cannot be read.
  static std::unique_ptr<VANTRx_TQHLogFile> initWithContext(
      std::shared_ptr<const tallyhub::ios::LogContext> context, std::string url);

  const std::shared_ptr<const tallyhub::ios::LogContext>& context() const { return context_; }
  const std::string& url() const { return url_; }
  // From the name, else the birth time, else the modification time.
  int64_t creationTimeMilliseconds() const { return creation_time_milliseconds_; }
  // 0 when negative.
  int64_t fileSize() const { return file_size_; }

 private:
  VANTRx_TQHLogFile(std::shared_ptr<const tallyhub::ios::LogContext> context, std::string url,
                    int64_t creationTimeMilliseconds, int64_t fileSize);

  std::shared_ptr<const tallyhub::ios::LogContext> context_;
  std::string url_;
  // Taken once from the file's status at construction.
  int64_t creation_time_milliseconds_;
  int64_t file_size_;
};

// The ending of a log file still being written.
inline constexpr char kTQHTemporaryLogFileExtension[] = ".tmp";

inline constexpr char kTQHTallyhubErrorDomain[] = "com.quillon.tallyhub";
enum TQHTallyhubErrorCode : int64_t {
  kTQHErrorUploaderLockHeld = -2,
  kTQHErrorLogDirectoryNotCreated = -3,
  // A cycle asked of an uploader that was invalidated.
  kTQHErrorUploaderInvalidated = -4,
};

class TQHUploaderLock {
 public:
  virtual ~TQHUploaderLock() = default;
  // False (with the error, when asked) when another holder has the lock.
  virtual bool lock(platform::ErrorPtr* error) = 0;
  virtual void unlock() = 0;
};

class TQHUploaderLockProvider {
 public:
  virtual ~TQHUploaderLockProvider() = default;
  virtual std::unique_ptr<TQHUploaderLock> makeUploaderLockForFile(const std::string& file) = 0;
};

// An exclusive advisory lock on a lock file, excluding every other holder
// in this or another process; released by unlock() or with the process.
class VANTRx_TQHFileLock final : public TQHUploaderLock {
 public:
  explicit VANTRx_TQHFileLock(std::string file) : file_(std::move(file)) {}
  static std::unique_ptr<VANTRx_TQHFileLock> initWithFile(std::string file) {
    return std::make_unique<VANTRx_TQHFileLock>(std::move(file));
  }
  ~VANTRx_TQHFileLock() override;
  VANTRx_TQHFileLock(const VANTRx_TQHFileLock&) = delete;
  VANTRx_TQHFileLock& operator=(const VANTRx_TQHFileLock&) = delete;

  // True at once while held. Otherwise opens the file (created with mode
  // 0600, not inherited by children) and locks it without waiting; error
  // -2 of "com.quillon.tallyhub" when that fails.
  bool lock(platform::ErrorPtr* error) override;
  void unlock() override;

  const std::string& file() const { return file_; }
  int32_t fd() const { return fd_; }
  void setFd(int32_t fd) { fd_ = fd; }

 private:
  int32_t fd_ = -1;
  std::string file_;
};

class VANTRx_TQHNoOpLock final : public TQHUploaderLock {
 public:
  bool lock(platform::ErrorPtr* /*error*/) override { return true; }
  void unlock() override {}
};

class VANTRx_TQHFileLockProvider final : public TQHUploaderLockProvider {
 public:
  std::unique_ptr<TQHUploaderLock> makeUploaderLockForFile(const std::string& file) override {
    return VANTRx_TQHFileLock::initWithFile(file);
  }
};

class VANTRx_TQHNoOpLockProvider final : public TQHUploaderLockProvider {
 public:
  std::unique_ptr<TQHUploaderLock> makeUploaderLockForFile(const std::string& /*file*/) override {
    return std::make_unique<VANTRx_TQHNoOpLock>();
  }
};

#endif  // SHARED_METRICS_TALLYHUB_CLASSES_TQH_LOG_FILE_H_
