// CancellableClosure: a reference-counted Closure around another closure,
// for work handed to an executor that its creator may want back.
//
//   auto* wrapper = util::callback::CancellableClosure::New(closure);
//   executor->Add(wrapper);              // the run's reference
//   ...
//   Closure* taken;
//   if (wrapper->Cancel(&taken) == 1) delete taken;  // it will not run
//   wrapper->Unref();                    // the creator's reference
//
// The wrapper starts with two references: one for its creator and one that
// its single Run() drops. The wrapped closure always runs with the wrapper's
// mutex released.
#ifndef UTIL_CALLBACK_CANCELLABLE_CLOSURE_H_
#define UTIL_CALLBACK_CANCELLABLE_CLOSURE_H_

#include <cstdint>

#include "absl/base/thread_annotations.h"
#include "absl/synchronization/mutex.h"
#include "base/callback.h"

namespace util {
namespace callback {

// True for a cancelled or done state (1 or 3).
bool IsComplete(int* state);

class CancellableClosure : public Closure {
 public:
  enum State { kPending = 0, kCancelled = 1, kRunning = 2, kDone = 3 };
  // Results of Cancel().
  enum CancelResult {
    kWasRunning = 0,
    kTakenBack = 1,
    kAlreadyCancelled = 2,
    kAlreadyDone = 3,
  };
  // WaitUntil() deadline without a limit.
  static constexpr int64_t kNoDeadline = INT64_MAX;

  // A pending wrapper around `closure` (owned), with two references.
  static CancellableClosure* New(Closure* closure);
  explicit CancellableClosure(Closure* closure);

  bool IsRepeatable() const override { return false; }
  // Fatal: the wrapper runs once.
  void CheckIsRepeatable() const override;
  // Runs the wrapped closure unless it was cancelled or already run, then
  // drops the run's reference.
  void Run() override;

  void Ref();
  // Deletes the wrapper with its last reference.
  void Unref();

  // Takes the closure back while it is pending: kTakenBack, and `*out`
  // receives it (the caller owns it). Otherwise `*out` is null and the
  // result tells why: kWasRunning, kAlreadyCancelled or kAlreadyDone.
  int Cancel(Closure** out);

  // Runs the closure at once on this thread when `run_if_not_started` and it
  // is pending; otherwise waits until it is cancelled or has run, at most
  // until `deadline_ms` milliseconds after the Unix epoch (kNoDeadline: no
  // limit). True when complete on return.
  bool WaitUntil(int64_t deadline_ms, bool run_if_not_started);

 private:
  ~CancellableClosure() override = default;

  void UnrefAndUnlock() ABSL_UNLOCK_FUNCTION(mu_);
  // Unlocks while the closure runs.
  void RunInternal() ABSL_EXCLUSIVE_LOCKS_REQUIRED(mu_);

  absl::Mutex mu_;
  int32_t refcount_ ABSL_GUARDED_BY(mu_) = 2;
  int state_ ABSL_GUARDED_BY(mu_) = kPending;
  Closure* closure_ ABSL_GUARDED_BY(mu_);
};

}  // namespace callback
}  // namespace util

#endif  // UTIL_CALLBACK_CANCELLABLE_CLOSURE_H_
