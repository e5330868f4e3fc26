// Marks the completion of one scheduler submission: keeps the submission's
// resources alive until a waiter observes the notification, and runs the
// scheduler's callbacks before waits and after the notification.

#ifndef WORDFERRY_DEVICE_INFERENCE_FENCE_H_
#define WORDFERRY_DEVICE_INFERENCE_FENCE_H_

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "absl/base/thread_annotations.h"
#include "absl/container/inlined_vector.h"
#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/synchronization/mutex.h"
#include "absl/time/time.h"
#include "wordferry/device/base/intrusive_list.h"
#include "wordferry/device/base/wait_handle.h"
#include "wordferry/device/inference/deferred_buffer.h"

namespace wordferry {
namespace device {
namespace inference {

// Create with make_ref. Once notified, failed or bound, a fence must be
// resolved by a waiter before its last reference goes: releasing it earlier
// stops the process.
class Fence : public WaitableObject {
 public:
  using Callback = std::function<absl::Status(const absl::Status&)>;

  explicit Fence(std::string debug_name);
  ~Fence() override;

  // Kept until the first waiter resolves the fence.
  absl::Status AttachResourceSet(std::unique_ptr<ResourceSet> set);
  // Runs before each wait acquires the fence, without the fence's lock (it
  // may notify this fence); an error ends that wait. Dropped once the fence
  // has been resolved.
  absl::Status AddPreWaitCallback(Callback callback);
  // Runs once with the fence's status when the first waiter resolves it
  // (without the lock); added after that, runs at once and its result is
  // returned.
  absl::Status AddPostNotifyCallback(Callback callback);

  WaitHandle OnNotify();
  bool is_bound() const;
  absl::Status status() const;

  // Refused once bound, notified or resolved.
  absl::Status BindNotifyFd(FdType type, int fd, absl::Status status);
  absl::Status Notify();
  absl::Status Fail(absl::Status status);

  std::string DebugString() const override { return debug_name_; }
  absl::StatusOr<std::pair<FdType, int>> AcquireFdForWait(
      absl::Time deadline) override;
  absl::StatusOr<bool> TryResolveWakeOnFd(int fd) override;

 private:
  bool IsBound() const ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_) {
    return fd_ != kUnboundFd;
  }
  // Releases the resource sets and the pre-wait callbacks; the post-notify
  // callbacks are run by the caller without the lock.
  absl::InlinedVector<Callback, 2> TakePostNotifyCallbacks()
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_);

  const std::string debug_name_;
  mutable absl::Mutex mutex_;
  FdType fd_type_ ABSL_GUARDED_BY(mutex_) = FdType::kNone;
  int fd_ ABSL_GUARDED_BY(mutex_) = kUnboundFd;
  bool has_notified_ ABSL_GUARDED_BY(mutex_) = false;
  absl::Status status_ ABSL_GUARDED_BY(mutex_) = absl::UnavailableError("");
  IntrusiveList<std::unique_ptr<ResourceSet>> resource_sets_
      ABSL_GUARDED_BY(mutex_);
  absl::InlinedVector<Callback, 2> pre_wait_callbacks_ ABSL_GUARDED_BY(mutex_);
  absl::InlinedVector<Callback, 2> post_notify_callbacks_
      ABSL_GUARDED_BY(mutex_);
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_FENCE_H_
