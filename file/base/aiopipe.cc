#include "file/base/aiopipe.h"

#include <cstdint>
#include <deque>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "file/base/file.h"
#include "file/base/operation.h"
#include "iobuffer/iobuffer.h"
#include "thread/thread_local.h"

ABSL_FLAG(int, aiopipe_log, 0,
          "Logging of the asynchronous write pipes: 1 state changes, 2 also "
          "every wait, issue and finish.");

namespace {

// A follow-up action of a Finish that ran inside ExecuteNoLock on the same
// thread: execute a pipe's active operation, or tell a waiter.
struct FollowUp {
  AIOPipe* pipe = nullptr;
  AsyncIO* waiter = nullptr;
};

ThreadLocal<bool>& IsExecuting() {
  static auto* is_executing = new ThreadLocal<bool>(false);
  return *is_executing;
}

ThreadLocal<std::vector<FollowUp>>& FinishStack() {
  static auto* aio_finish_stack = new ThreadLocal<std::vector<FollowUp>>();
  return *aio_finish_stack;
}

bool LogStateChanges() { return absl::GetFlag(FLAGS_aiopipe_log) >= 1; }
bool LogEveryOp() { return absl::GetFlag(FLAGS_aiopipe_log) >= 2; }

const char* LogName(AIOPipe::OpType type) {
  switch (type) {
    case AIOPipe::NOP:
      return "nop";
    case AIOPipe::PWRITE:
      return "PWriteAsync";
    case AIOPipe::APPEND:
      return "AppendAsync";
    case AIOPipe::FLUSH:
      return "Flush";
    case AIOPipe::CLOSE:
      return "Close";
  }
  return "unknown";
}

}  // namespace

int32_t AIOPipe::Op::GetMemoryUse() const {
  if (memory >= 0) return memory;
  if (data != nullptr) return static_cast<int32_t>(data->UnreadBytes());
  return 0;
}

AIOPipe::AIOPipe(File* file, int max_ops, int64_t memory_budget)
    : file_(file),
      queue_(new std::deque<Op>),
      memory_budget_(memory_budget),
      max_ops_(max_ops) {
  CHECK(file != nullptr);
  CHECK_GE(max_ops_, 0);
  CHECK(file->SupportsAsyncWrite());
  int64_t start = 0;
  file->Tell(&start, file::Defaults()).IgnoreError();
  position_ = start;
}

AIOPipe::~AIOPipe() {
  if (IsOpen()) Close(true, nullptr);
  // A completion running on another thread may have just told the close's
  // waiter; the pipe must outlive the rest of that call.
  absl::MutexLock lock(&mutex_);
  mutex_.Await(absl::Condition(
      +[](int* running) { return *running == 0; }, &running_finishes_));
}

bool AIOPipe::PWriteAsync(int64_t position, IOBuffer* data,
                          int64_t* bytes_out, AsyncIO* done,
                          const ControlArgs& control) {
  CHECK(data != nullptr);
  CHECK_GE(position, 0);
  Op op;
  op.type = PWRITE;
  op.data = data;
  op.position = position;
  op.bytes_out = bytes_out;
  op.done = done;
  return Insert(&op, control);
}

bool AIOPipe::AppendAsync(IOBuffer* data, int64_t* position_out,
                          AsyncIO* done, const ControlArgs& control) {
  CHECK(data != nullptr);
  CHECK(!data->IsEmpty());
  Op op;
  op.type = APPEND;
  op.data = data;
  op.position_out = position_out;
  op.done = done;
  return Insert(&op, control);
}

void AIOPipe::Flush(bool wait, AsyncIO* done) { Sync(wait, done, FLUSH); }

void AIOPipe::Close(bool wait, AsyncIO* done) {
  Sync(wait, done, CLOSE);
  absl::MutexLock lock(&mutex_);
  open_ = false;
}

void AIOPipe::Sync(bool wait, AsyncIO* done, OpType type) {
  Op op;
  op.type = type;
  ControlArgs control;
  control.memory = 0;
  control.action = PUSH_BACK;
  control.mode = FORCE;
  control.callback = nullptr;
  if (!wait) {
    op.done = done;
    CHECK(Insert(&op, control));
    return;
  }
  auto* watcher = new AsyncIOWatcher;
  op.done = watcher;
  CHECK(Insert(&op, control));
  watcher->Wait();
  watcher->Abandon();
}

bool AIOPipe::IsOpen() {
  absl::MutexLock lock(&mutex_);
  return open_;
}

bool AIOPipe::Insert(Op* op, const ControlArgs& control) {
  CHECK(IsOpen() || (control.mode == FORCE));
  op->memory = control.memory;
  const int32_t memory = op->GetMemoryUse();
  // Charged once: what Finish releases does not depend on whether the file
  // consumed the data.
  op->memory = memory;
  if (memory_budget_ < memory) {
    LOG(WARNING) << "Operation " << LogName(op->type) << " alone requiring "
                 << memory << " bytes, exceeding memory budget "
                 << memory_budget_;
  }
  bool issue;
  {
    absl::MutexLock lock(&mutex_);
    switch (control.action) {
      case PUSH_FRONT:
        queue_->push_front(*op);
        break;
      case PUSH_BACK:
        if (control.mode != FORCE) {
          while (!FitsLocked(memory)) {
            if (control.mode == NON_BLOCKING) {
              if (control.callback != nullptr) {
                waiters_.insert(control.callback);
              }
              return false;
            }
            if (LogEveryOp()) {
              LOG(INFO) << "AIOPipe " << this << " waits at queue size "
                        << queue_->size() << ", pending bytes "
                        << pending_bytes_;
            }
            cond_.Wait(&mutex_);
          }
        }
        queue_->push_back(*op);
        break;
      default:
        LOG(FATAL) << "unexpected AIOPipe action "
                   << static_cast<char>(control.action);
    }
    pending_bytes_ += memory;
    issue = TryIssueLocked();
  }
  if (issue) ExecuteNoLock();
  return true;
}

bool AIOPipe::FitsLocked(int32_t memory) const {
  // An operation larger than the budget enters a pipe with nothing charged.
  return unsealed_ && queue_->size() + 1 <= static_cast<size_t>(max_ops_) &&
         (pending_bytes_ <= 0 || pending_bytes_ + memory <= memory_budget_);
}

bool AIOPipe::TryIssueLocked() {
  if (!issuing_ || finishing_ || active_.type != NOP || queue_->empty()) {
    return false;
  }
  active_ = queue_->front();
  queue_->pop_front();
  issued_ = active_;
  issued_file_ = file_;
  issued_position_ = position_;
  issued_redirects_ = redirects_;
  if (LogEveryOp()) {
    LOG(INFO) << "AIOPipe " << this << " issues op " << LogName(active_.type)
              << " @ " << active_.done;
  }
  return true;
}

void AIOPipe::ExecuteNoLock() {
  ThreadLocal<bool>& is_executing = IsExecuting();
  const bool was_executing = is_executing.get();
  is_executing.set(true);
  AIOPipe* pipe = this;
  while (pipe != nullptr) {
    pipe->ExecuteActiveNoLock();
    pipe = nullptr;
    // Callbacks may push more entries: the stack is read afresh each time.
    std::vector<FollowUp>* stack = FinishStack().pointer();
    while (pipe == nullptr && !stack->empty()) {
      const FollowUp entry = stack->back();
      stack->pop_back();
      if (entry.pipe != nullptr) {
        pipe = entry.pipe;
      } else if (entry.waiter != nullptr) {
        entry.waiter->Finish(0, 0);
      } else {
        LOG(FATAL) << "unexpected stack type";
      }
    }
  }
  is_executing.set(was_executing);
}

void AIOPipe::ExecuteActiveNoLock() {
  // Only this thread touches issued_* until the operation finishes, and
  // nothing here reads them after the file was handed the write.
  const Op op = issued_;
  File* const file = issued_file_;
  bool started;
  switch (op.type) {
    case FLUSH:
    case CLOSE:
      Finish(0, 0);
      return;
    case PWRITE:
      started = file->PWriteAsync(op.position, op.data, op.bytes_out, this);
      break;
    case APPEND: {
      const int64_t position = issued_position_;
      if (op.position_out != nullptr) *op.position_out = position;
      started = file->PWriteAsync(position, op.data, nullptr, this);
      break;
    }
    default:
      LOG(FATAL) << "Unexpected op type " << static_cast<char>(op.type);
      return;
  }
  if (!started) Finish(-1, 0);
}

void AIOPipe::Finish(int error, int64_t bytes) {
  Op finished;
  {
    absl::MutexLock lock(&mutex_);
    if (LogEveryOp()) {
      LOG(INFO) << "AIOPipe " << this << " finishes op "
                << LogName(active_.type) << " @ " << active_.done;
    }
    if (active_.type == NOP) return;  // a stray completion
    if (active_.type == APPEND && issued_redirects_ == redirects_) {
      position_ += bytes;
    }
    finished = active_;
    finishing_memory_ = finished.GetMemoryUse();
    active_.Clear();
    finishing_ = true;
    // A finished close ends the pipe: its caller may destroy the pipe as
    // soon as it is told, so this call no longer counts as running.
    if (finished.type != CLOSE) ++running_finishes_;
  }
  if (finished.done != nullptr) finished.done->Finish(error, bytes);
  if (finished.type == CLOSE) return;  // nothing is issued or released again
  bool issue;
  std::vector<AsyncIO*> waiters;
  {
    absl::MutexLock lock(&mutex_);
    finishing_ = false;
    pending_bytes_ -= finishing_memory_;
    finishing_memory_ = 0;
    issue = TryIssueLocked();
    SignalAndGetCallbacksLocked(&waiters);
  }
  if (IsExecuting().get()) {
    if (LogEveryOp()) {
      LOG(INFO) << "Finish called inside ExecuteNoLock. Pushing follow-up "
                << "actions to aio_finish_stack.";
    }
    std::vector<FollowUp>* stack = FinishStack().pointer();
    for (AsyncIO* waiter : waiters) stack->push_back({nullptr, waiter});
    if (issue) stack->push_back({this, nullptr});
  } else {
    if (issue) ExecuteNoLock();
    TellWaiters(waiters);
  }
  absl::MutexLock lock(&mutex_);
  --running_finishes_;
}

void AIOPipe::SignalAndGetCallbacksLocked(std::vector<AsyncIO*>* out) {
  cond_.SignalAll();
  out->assign(waiters_.begin(), waiters_.end());
  waiters_.clear();
}

void AIOPipe::TellWaiters(const std::vector<AsyncIO*>& waiters) {
  for (AsyncIO* waiter : waiters) waiter->Finish(0, 0);
}

void AIOPipe::Seal() {
  if (LogStateChanges()) LOG(INFO) << "AIOPipe " << this << " sealed";
  absl::MutexLock lock(&mutex_);
  unsealed_ = false;
}

void AIOPipe::Unseal() {
  if (LogStateChanges()) LOG(INFO) << "AIOPipe " << this << " unsealed";
  std::vector<AsyncIO*> waiters;
  {
    absl::MutexLock lock(&mutex_);
    unsealed_ = true;
    SignalAndGetCallbacksLocked(&waiters);
  }
  TellWaiters(waiters);
}

void AIOPipe::Suspend() {
  if (LogStateChanges()) LOG(INFO) << "AIOPipe " << this << " suspended";
  absl::MutexLock lock(&mutex_);
  issuing_ = false;
}

void AIOPipe::Resume() {
  if (LogStateChanges()) LOG(INFO) << "AIOPipe " << this << " resumed";
  bool issue;
  {
    absl::MutexLock lock(&mutex_);
    issuing_ = true;
    issue = TryIssueLocked();
  }
  if (issue) ExecuteNoLock();
}

void AIOPipe::Clear() {
  if (LogStateChanges()) LOG(INFO) << "AIOPipe " << this << " cleared";
  std::vector<AsyncIO*> waiters;
  {
    absl::MutexLock lock(&mutex_);
    queue_->clear();
    // A Finish that is telling its caller still releases its own bytes.
    pending_bytes_ = active_.GetMemoryUse() + finishing_memory_;
    SignalAndGetCallbacksLocked(&waiters);
  }
  TellWaiters(waiters);
}

void AIOPipe::Redirect(File* outfile) {
  CHECK(outfile != nullptr);
  CHECK(outfile->SupportsAsyncWrite());
  int64_t start = 0;
  outfile->Tell(&start, file::Defaults()).IgnoreError();
  CHECK_GE(start, 0);
  if (LogStateChanges()) {
    LOG(INFO) << "AIOPipe " << this << " redirected to "
              << outfile->filename() << " starting at " << start;
  }
  absl::MutexLock lock(&mutex_);
  file_ = outfile;
  position_ = start;
  ++redirects_;
}

void AIOPipe::AdvanceAppendPosition(int64_t pos) {
  absl::MutexLock lock(&mutex_);
  CHECK_GE(pos, position_);
  CHECK(active_.type == NOP) << ": has active operation";
  CHECK(queue_->empty()) << ": has pending operation(s)";
  position_ = pos;
}

void AIOPipe::GetStatus(Stat* stat) {
  absl::MutexLock lock(&mutex_);
  if (stat->active != nullptr) *stat->active = active_;
  if (stat->pending != nullptr) *stat->pending = *queue_;
  stat->bytes = pending_bytes_;
  stat->queue_size = static_cast<int32_t>(queue_->size());
  stat->issuing = issuing_;
  stat->unsealed = unsealed_;
  stat->has_active = active_.type != NOP;
}

bool AIOPipe::Issuing() {
  Stat stat;
  GetStatus(&stat);
  return stat.issuing;
}

bool AIOPipe::HasActiveOp() {
  Stat stat;
  GetStatus(&stat);
  return stat.has_active;
}

int32_t AIOPipe::PendingCount() {
  Stat stat;
  GetStatus(&stat);
  return stat.queue_size;
}

int64_t AIOPipe::BytesToWrite() {
  Stat stat;
  GetStatus(&stat);
  return stat.bytes;
}

int AIOPipe::Validate() {
  absl::MutexLock lock(&mutex_);
  if (issuing_ && !finishing_ && active_.type == NOP && !queue_->empty()) {
    return 1;
  }
  int64_t sum = active_.GetMemoryUse();
  for (const Op& op : *queue_) sum += op.GetMemoryUse();
  if (finishing_) return sum < pending_bytes_ ? 2 : 0;
  return sum == pending_bytes_ ? 0 : 3;
}
