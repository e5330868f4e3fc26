#include "util/callback/cancellable_closure.h"

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/time/clock.h"
#include "absl/time/time.h"

namespace util {
namespace callback {

bool IsComplete(int* state) { return (*state & ~2) == 1; }

CancellableClosure* CancellableClosure::New(Closure* closure) {
  return new CancellableClosure(closure);
}

CancellableClosure::CancellableClosure(Closure* closure) : closure_(closure) {}

void CancellableClosure::CheckIsRepeatable() const {
  LOG(FATAL).AtLocation("./util/callback/cancellable_closure.h", 120);
  abort();  // LOG(FATAL) does not return
}

void CancellableClosure::Ref() {
  absl::MutexLock lock(&mu_);
  ++refcount_;
}

void CancellableClosure::Unref() {
  mu_.Lock();
  UnrefAndUnlock();
}

void CancellableClosure::UnrefAndUnlock() {
  --refcount_;
  CHECK_GE(this->refcount_, 0);
  const bool last = refcount_ == 0;
  mu_.Unlock();
  if (last) delete this;
}

void CancellableClosure::Run() {
  mu_.Lock();
  RunInternal();
  UnrefAndUnlock();
}

void CancellableClosure::RunInternal() {
  if (state_ != kPending) {
    state_ = kDone;
    return;
  }
  Closure* closure = closure_;
  closure_ = nullptr;
  state_ = kRunning;
  mu_.Unlock();
  closure->Run();
  mu_.Lock();
  state_ = kDone;
}

int CancellableClosure::Cancel(Closure** out) {
  absl::MutexLock lock(&mu_);
  *out = nullptr;
  switch (state_) {
    case kPending:
      state_ = kCancelled;
      *out = closure_;
      closure_ = nullptr;
      return kTakenBack;
    case kRunning:
      return kWasRunning;
    case kCancelled:
      return kAlreadyCancelled;
    default:
      return kAlreadyDone;
  }
}

bool CancellableClosure::WaitUntil(int64_t deadline_ms,
                                   bool run_if_not_started) {
  absl::MutexLock lock(&mu_);
  CHECK_GT(this->refcount_, 0)
      << "Call to CancellableClosure::WaitUntil with reference count==0";
  if (run_if_not_started && state_ == kPending) {
    RunInternal();
    return true;
  }
  const absl::Condition complete(&IsComplete, &state_);
  if (deadline_ms == kNoDeadline) {
    mu_.Await(complete);
    return true;
  }
  return mu_.AwaitWithDeadline(
      complete, absl::UnixEpoch() + absl::Milliseconds(deadline_ms));
}

}  // namespace callback
}  // namespace util
