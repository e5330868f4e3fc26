// AIOPipe: an ordered queue of asynchronous writes to one file. Positioned
// writes, appends, flush markers and a close marker are issued to the file
// one at a time in queue order, each after the previous one completed and
// its caller was told. The queue is bounded by an operation count and a
// memory budget; callers beyond a limit wait, or are refused and called back.
//
//   AIOPipe pipe(file, /*max_ops=*/10, /*memory_budget=*/512 << 10);
//   pipe.AppendAsync(&buffer, nullptr, &done, {-1, AIOPipe::PUSH_BACK,
//                                              AIOPipe::BLOCKING, nullptr});
//   pipe.Flush(/*wait=*/true, nullptr);
//
// The pipe is the completion target of every write it issues. Caller-owned
// data, counts and completions stay alive until their completion is told.
#ifndef FILE_BASE_AIOPIPE_H_
#define FILE_BASE_AIOPIPE_H_

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "absl/base/thread_annotations.h"
#include "absl/container/flat_hash_set.h"
#include "absl/synchronization/mutex.h"
#include "file/base/asyncio.h"

class File;
class IOBuffer;

class AIOPipe : public AsyncIO {
 public:
  enum OpType : uint8_t {
    NOP = 0,
    PWRITE = 1,
    APPEND = 2,
    FLUSH = 3,
    CLOSE = 4,
  };
  enum Action : uint8_t { PUSH_BACK = 0, PUSH_FRONT = 1 };
  enum Mode : uint8_t {
    BLOCKING = 0,      // wait until the operation fits
    NON_BLOCKING = 1,  // refuse it when it does not fit
    FORCE = 2,         // past every limit, the seal and a closed pipe
  };

  struct ControlArgs {
    int32_t memory = -1;  // bytes to charge; -1: the data's length
    Action action = PUSH_BACK;
    Mode mode = BLOCKING;
    // NON_BLOCKING: told Finish(0, 0) when a refused operation may be tried
    // again (which does not promise that it fits).
    AsyncIO* callback = nullptr;
  };

  struct Op {
    IOBuffer* data = nullptr;
    AsyncIO* done = nullptr;
    int64_t position = -1;
    int64_t* bytes_out = nullptr;
    int64_t* position_out = nullptr;
    int32_t memory = -1;
    OpType type = NOP;

    // `memory` when set, else the unread bytes of `data`.
    int32_t GetMemoryUse() const;
    void Clear() { *this = Op(); }
  };

  struct Stat {
    Op* active = nullptr;              // gets a copy of the active operation
    std::deque<Op>* pending = nullptr;  // gets a copy of the queue
    int64_t bytes = 0;
    int32_t queue_size = 0;
    bool issuing = false;
    bool unsealed = false;
    bool has_active = false;
  };

  // `file` must support asynchronous writes; appends start at its Tell.
  AIOPipe(File* file, int max_ops, int64_t memory_budget);
  // Closes an open pipe, waits for the close and for completions still
  // running on other threads.
  ~AIOPipe() override;

  // False only when NON_BLOCKING refused the operation.
  bool PWriteAsync(int64_t position, IOBuffer* data, int64_t* bytes_out,
                   AsyncIO* done, const ControlArgs& control);
  bool AppendAsync(IOBuffer* data, int64_t* position_out, AsyncIO* done,
                   const ControlArgs& control);
  // Markers that complete once every earlier operation completed. With
  // `wait` the call blocks until then and `done` is not used.
  void Flush(bool wait, AsyncIO* done);
  // After Close only FORCE operations may enter.
  void Close(bool wait, AsyncIO* done);
  void Sync(bool wait, AsyncIO* done, OpType type);
  bool IsOpen();

  void Seal();
  void Unseal();
  void Suspend();
  void Resume();
  // Drops the queued operations; their completions are never told.
  void Clear();
  // Later operations go to `outfile`, appends from its Tell.
  void Redirect(File* outfile);
  // Moves the append position of an idle pipe forward.
  void AdvanceAppendPosition(int64_t pos);

  void GetStatus(Stat* stat);
  bool Issuing();
  bool HasActiveOp();
  int32_t PendingCount();
  int64_t BytesToWrite();
  // 0 when the accounting holds; 1 an operation could be issued but was
  // not; 2 or 3 the charged bytes disagree with the operations.
  int Validate();

  // Completion of the active operation.
  void Finish(int error, int64_t bytes) override;

 private:
  bool Insert(Op* op, const ControlArgs& control);
  // Whether an ordinary operation charging `memory` may join the queue.
  bool FitsLocked(int32_t memory) const ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_);
  bool TryIssueLocked() ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_);
  void ExecuteNoLock();
  void ExecuteActiveNoLock();
  void SignalAndGetCallbacksLocked(std::vector<AsyncIO*>* out)
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_);
  void TellWaiters(const std::vector<AsyncIO*>& waiters);

  absl::flat_hash_set<AsyncIO*> waiters_ ABSL_GUARDED_BY(mutex_);
  absl::Mutex mutex_;
  absl::CondVar cond_;
  File* file_ ABSL_GUARDED_BY(mutex_);
  int64_t pending_bytes_ ABSL_GUARDED_BY(mutex_) = 0;
  int64_t position_ ABSL_GUARDED_BY(mutex_) = 0;
  std::unique_ptr<std::deque<Op>> queue_ ABSL_GUARDED_BY(mutex_);
  Op active_ ABSL_GUARDED_BY(mutex_);
  const int64_t memory_budget_;
  const int32_t max_ops_;
  bool open_ ABSL_GUARDED_BY(mutex_) = true;
  bool unsealed_ ABSL_GUARDED_BY(mutex_) = true;
  bool issuing_ ABSL_GUARDED_BY(mutex_) = true;
  bool finishing_ ABSL_GUARDED_BY(mutex_) = false;
  // Calls of Finish under way on any thread (a close's own call excepted);
  // the destructor waits for 0.
  int running_finishes_ ABSL_GUARDED_BY(mutex_) = 0;
  // The memory of the operation whose caller is being told, which Finish
  // releases afterwards.
  int32_t finishing_memory_ ABSL_GUARDED_BY(mutex_) = 0;

  // What TryIssueLocked issued, copied under the lock for the issuing
  // thread, so that a concurrent Redirect never races with the write.
  Op issued_;
  File* issued_file_ = nullptr;
  int64_t issued_position_ = 0;
  // An append finished on the file it was redirected from does not move the
  // new file's append position.
  int64_t redirects_ ABSL_GUARDED_BY(mutex_) = 0;
  int64_t issued_redirects_ ABSL_GUARDED_BY(mutex_) = 0;
};

#endif  // FILE_BASE_AIOPIPE_H_
