// A file lock that serialises flag syncs across syncer objects and
// processes sharing the flag store. The file records the holder's uptime;
// a lock older than 10 minutes of uptime, or recorded before the device
// last started, is broken by the next taker.
#ifndef SHARED_METRICS_FLAGWELL_CLASSES_FLATFILE_FQW_BREAKABLE_LOCK_H_
#define SHARED_METRICS_FLAGWELL_CLASSES_FLATFILE_FQW_BREAKABLE_LOCK_H_

#include <cstdint>
#include <memory>
#include <string>

#include "absl/types/optional.h"
#include "platform/errors/error.h"

class KZPClock;

namespace experiments {
namespace flagwell {
namespace ios {
class BreakableLockData;
}  // namespace ios
}  // namespace flagwell
}  // namespace experiments

inline constexpr int64_t kFQWBreakableLockStaleMilliseconds = 600000;

// One sync uses one lock object at a time.
class VANTRx_FQWBreakableLock {
 public:
  using LockData = experiments::flagwell::ios::BreakableLockData;

  // `clock` must outlive the lock.
  VANTRx_FQWBreakableLock(std::string file, const KZPClock* clock);
  ~VANTRx_FQWBreakableLock();
  VANTRx_FQWBreakableLock(const VANTRx_FQWBreakableLock&) = delete;
  VANTRx_FQWBreakableLock& operator=(const VANTRx_FQWBreakableLock&) = delete;

  // Code -1 when this object holds it already, -11 while another live
  // holder has it, -10 for file failures.
  bool lockWithError(platform::ErrorPtr* error);
  // Whether the file still carries this object's record.
  bool haveLock();
  // Removes the file only while this object holds the lock.
  void unlock();
  // The record in the file; a corrupt file is removed and gives none.
  std::unique_ptr<LockData> fileLockData();

  // A fresh uniquely named directory beside the lock's directory, on the
  // same file system.
  absl::optional<std::string> temporaryDirectoryWithError(
      platform::ErrorPtr* error);
  // <directory>/flagwell/<new UUID>; the sub-directory is created.
  absl::optional<std::string> temporaryFileInDirectory(
      const absl::optional<std::string>& directory, platform::ErrorPtr* error);
  bool removeDirectory(const std::string& directory);

  const std::string& file() const { return file_; }

 private:
  std::string file_;
  const KZPClock* clock_;
  std::unique_ptr<LockData> lock_data_;
};

#endif  // SHARED_METRICS_FLAGWELL_CLASSES_FLATFILE_FQW_BREAKABLE_LOCK_H_
