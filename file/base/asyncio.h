// The completion interface of asynchronous file operations: whoever starts an
// asynchronous read, write, sync or open hands it an AsyncIO, and the
// operation calls Finish exactly once when it completes. AsyncIOWatcher is
// the waitable completion.
#ifndef FILE_BASE_ASYNCIO_H_
#define FILE_BASE_ASYNCIO_H_

#include <cstdint>

#include "absl/base/thread_annotations.h"
#include "absl/synchronization/mutex.h"
#include "absl/time/time.h"

template <typename A1>
class Callback1;

class AsyncIO {
 public:
  AsyncIO() = default;
  AsyncIO(const AsyncIO&) = delete;
  AsyncIO& operator=(const AsyncIO&) = delete;
  virtual ~AsyncIO() = default;

  // `error` 0 is success; `bytes` is the number of bytes moved.
  virtual void Finish(int error, int64_t bytes) = 0;

  // Takes ownership of `callback`, run with false if the completion is given
  // up before it finishes. A completion that cannot be given up has no use
  // for it and deletes it at once; null is ignored.
  virtual void SetAbandonCallback(Callback1<bool>* callback);
};

// A completion that can be waited for, polled, abandoned or detached.
// Ownership stays with the creator until it calls Detach or Abandon; after
// that the watcher deletes itself once Finish is done.
class AsyncIOWatcher : public AsyncIO {
 public:
  AsyncIOWatcher() = default;
  // Waits out a Finish still in progress. Does not delete a pending abandon
  // callback.
  ~AsyncIOWatcher() override;

  // Any thread. The watcher may be gone when this returns.
  void Finish(int error, int64_t bytes) override;

  // Completion is reported once Finish is done with the watcher, its
  // HandleFinish included, so that a creator may delete a watcher of any
  // subclass as soon as Wait returns or IsFinished is true.
  void Wait();
  // True when finished; a time-out under a millisecond only polls.
  bool WaitWithTimeout(int milliseconds);
  bool WaitWithTimeout(absl::Duration timeout);
  bool IsFinished();
  // Meaningful once completion was reported.
  int Error();
  int64_t Bytes();  // -1 until Finish

  // Replaces (and deletes) an earlier callback. It runs with false, under
  // the watcher's lock, when the watcher is abandoned before Finish; Finish
  // deletes it unrun.
  void SetAbandonCallback(Callback1<bool>* callback) override;

  // Gives the watcher up: HandleFinish will not run. Blocks while a
  // HandleFinish is running.
  void Abandon();
  // Hands ownership to the watcher.
  void Detach();

 protected:
  // Runs once, unlocked, after the result is visible, unless abandoned.
  virtual void HandleFinish() {}

  void AbandonInternal();

  // Subclasses keep their own state under the same lock.
  absl::Mutex mutex_;
  absl::CondVar cond_;

 private:
  Callback1<bool>* abandon_callback_ ABSL_GUARDED_BY(mutex_) = nullptr;
  int64_t bytes_ ABSL_GUARDED_BY(mutex_) = -1;
  int32_t error_ ABSL_GUARDED_BY(mutex_) = 0;
  bool finished_ ABSL_GUARDED_BY(mutex_) = false;
  bool finish_done_ ABSL_GUARDED_BY(mutex_) = false;
  bool abandoned_ ABSL_GUARDED_BY(mutex_) = false;
  bool detached_ ABSL_GUARDED_BY(mutex_) = false;
};

#endif  // FILE_BASE_ASYNCIO_H_
