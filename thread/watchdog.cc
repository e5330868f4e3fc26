#include "thread/watchdog.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "absl/base/internal/raw_logging.h"
#include "absl/base/internal/sysinfo.h"
#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/time/clock.h"
#include "base/stack_dump.h"
#include "thread/thread.h"
#include "thread/thread_stacks.h"

// The name under which the time checks below print their operands.
namespace VANTRx_absl = ::absl;

namespace {

// Checking allows this much over a dog's time-out, for the staleness of the
// approximate clock between checks.
constexpr absl::Duration kSlack = absl::Seconds(4);

std::atomic<absl::Time (*)()> clock_fn{&absl::Now};

absl::Time Now() { return clock_fn.load(std::memory_order_relaxed)(); }

// Unix nanoseconds; 0 until first read.
std::atomic<int64_t> cached_unix_nanos{0};

int64_t RefreshApproximateClock() {
  const int64_t now = absl::ToUnixNanos(Now());
  cached_unix_nanos.store(now, std::memory_order_relaxed);
  return now;
}

bool IntIsZero(int32_t* value) { return *value == 0; }

struct PickArg {
  int tid;
  bool found;
};

bool PickThreadWithTid(void* arg, const LiveThread* thread) {
  auto* pick = static_cast<PickArg*>(arg);
  if (LiveThread_OS_TID(thread) != pick->tid) return false;
  pick->found = true;
  return true;
}

struct WriterArg {
  void (*writer)(const char*, void*);
  void* arg;
};

void PrintThreadStackTrace(void* arg, const LiveThread* thread,
                           const StackTrace* trace) {
  if (trace == nullptr || trace->depth < 1) return;
  auto* out = static_cast<WriterArg*>(arg);
  base::DumpPCAndStackTrace(trace->frames[0], trace->frames + 1,
                            trace->depth - 1, out->writer, out->arg);
}

}  // namespace

ABSL_CONST_INIT absl::Mutex WatchDog::dogs_lock_(absl::kConstInit);
std::vector<WatchDog*>* WatchDog::dogs_ = nullptr;
int32_t WatchDog::generation_count_ = 0;
int32_t WatchDog::active_pauses_ = 0;

void InitMigrationWatchdogAdjust() {}

absl::Time ReadApproximateClock() {
  int64_t now = cached_unix_nanos.load(std::memory_order_relaxed);
  if (now == 0) now = RefreshApproximateClock();
  return absl::FromUnixNanos(now);
}

namespace watchdog_internal {
void SetClockForTesting(absl::Time (*now)()) {
  clock_fn.store(now != nullptr ? now : &absl::Now, std::memory_order_relaxed);
  RefreshApproximateClock();
}
}  // namespace watchdog_internal

WatchDog::WatchDog(std::string name, absl::Duration timeout)
    : tid_(absl::base_internal::GetTID()),
      pthread_(pthread_self()),
      name_(std::move(name)) {
  CHECK_GE(timeout, VANTRx_absl::Seconds(1));
  timeout_ns_.store(timeout / absl::Nanoseconds(1), std::memory_order_relaxed);
  last_alive_ns_.store(RefreshApproximateClock(), std::memory_order_relaxed);
  InitMigrationWatchdogAdjust();
  absl::MutexLock lock(&dogs_lock_);
  if (dogs_ == nullptr) dogs_ = new std::vector<WatchDog*>;
  dogs_index_ = dogs_->size();
  dogs_->push_back(this);
  generation_ = generation_count_++;
}

WatchDog::WatchDog(const char* name, absl::Duration timeout)
    : WatchDog(std::string(name), timeout) {}

WatchDog::WatchDog(absl::string_view name, absl::Duration timeout)
    : WatchDog(std::string(name), timeout) {}

WatchDog::WatchDog(std::string name, int timeout_seconds)
    : WatchDog(std::move(name), absl::Seconds(timeout_seconds)) {}

WatchDog::WatchDog() : WatchDog(std::string("?"), absl::Seconds(300)) {}

WatchDog::~WatchDog() {
  std::shared_ptr<Callback1<WatchDog*>> callback;
  {
    absl::MutexLock lock(&dogs_lock_);
    if (callback_tid_ != 0 &&
        callback_tid_ != absl::base_internal::GetTID()) {
      dogs_lock_.Await(absl::Condition(&IntIsZero, &callback_tid_));
    }
    CHECK((*dogs_)[dogs_index_] == this)
        << "Watchdog " << static_cast<const void*>(this) << " not found";
    WatchDog* last = dogs_->back();
    (*dogs_)[dogs_index_] = last;
    last->dogs_index_ = dogs_index_;
    dogs_->pop_back();
    callback = std::move(callback_);
  }
}

void WatchDog::Alive() {
  if (!thread_known_) {
    tid_.store(absl::base_internal::GetTID(), std::memory_order_relaxed);
    pthread_.store(pthread_self(), std::memory_order_relaxed);
    thread_known_ = true;
  }
  last_alive_ns_.store(cached_unix_nanos.load(std::memory_order_relaxed),
                       std::memory_order_relaxed);
  resting_.store(false, std::memory_order_release);
}

void WatchDog::SetCallback(Callback1<WatchDog*>* callback) {
  CHECK(callback == nullptr || callback->IsRepeatable())
      << "callback should be NULL or repeatable";
  std::shared_ptr<Callback1<WatchDog*>> owner(callback);
  absl::MutexLock lock(&dogs_lock_);
  callback_.swap(owner);
}

absl::Duration WatchDog::SetTimeoutDuration(absl::Duration timeout) {
  CHECK_GT(timeout, VANTRx_absl::ZeroDuration());
  const absl::Duration previous = timeout_duration();
  timeout_ns_.store(timeout / absl::Nanoseconds(1), std::memory_order_relaxed);
  last_alive_ns_.store(RefreshApproximateClock(), std::memory_order_relaxed);
  return previous;
}

int WatchDog::SetTimeout(int seconds) {
  return absl::ToInt64Seconds(SetTimeoutDuration(absl::Seconds(seconds)));
}

absl::Duration WatchDog::timeout_duration() const {
  return absl::Nanoseconds(timeout_ns_.load(std::memory_order_relaxed));
}

int WatchDog::timeout() const {
  return absl::ToInt64Seconds(timeout_duration());
}

WatchDog::WatchDogState WatchDog::ReadCurrentState() const {
  return {absl::FromUnixNanos(last_alive_ns_.load(std::memory_order_relaxed)),
          timeout_duration()};
}

int WatchDog::PrintStatus(char* buffer, int size) const {
  return PrintStatusInternal(buffer, size, ReadCurrentState());
}

int WatchDog::PrintStatusInternal(char* buffer, int size,
                                  const WatchDogState& state) const {
  const absl::Time approximate = ReadApproximateClock();
  const absl::Time now = Now();
  const absl::CivilSecond at =
      absl::LocalTimeZone().At(state.last_alive).cs;
  return snprintf(
      buffer, size,
      "Thread id %d last called Alive() %ds ago (%02d:%02d:%02d); timeout is "
      "%ds; cached_time_diff=%dms\n",
      tid_.load(std::memory_order_relaxed),
      static_cast<int>(absl::ToInt64Seconds(now - state.last_alive)),
      at.hour(), at.minute(), at.second(),
      static_cast<int>(absl::ToInt64Seconds(state.timeout)),
      static_cast<int>(absl::ToInt64Milliseconds(now - approximate)));
}

int WatchDog::PrintExpirationMessage(char* buffer, int size,
                                     const WatchDogState& state) const {
  const int written = snprintf(
      buffer, size, "Watchdog: %s (pthread id: %x, tid: %u) expired; ",
      name_.c_str(),
      static_cast<unsigned>(pthread_.load(std::memory_order_relaxed)),
      static_cast<unsigned>(tid_.load(std::memory_order_relaxed)));
  if (written < 0 || written >= size) return written;
  const int rest =
      PrintStatusInternal(buffer + written, size - written, state);
  return rest < 0 ? rest : written + rest;
}

void WatchDog::PrintStackTraceTo(void (*writer)(const char*, void*),
                                 void* arg) const {
  const int tid = tid_.load(std::memory_order_relaxed);
  ABSL_RAW_LOG(ERROR, "Stack trace of thread %d:", tid);
  PickArg pick{tid, false};
  WriterArg out{writer, arg};
  Thread_ProcessStackTracesArg walk;
  walk.filter_fn = &PickThreadWithTid;
  walk.filter_arg = &pick;
  walk.print_fn = &PrintThreadStackTrace;
  walk.print_arg = &out;
  walk.timeout_ms = 10000;
  const int failures = Thread_ProcessStackTraces(&walk);
  if (pick.found) {
    ABSL_RAW_LOG(ERROR, "Stack dump of thread %d done.", tid);
  } else {
    ABSL_RAW_LOG(ERROR, "Thread %d not found.", tid);
  }
  if (failures != 0) writer("Unable to extract user stack.\n", arg);
  writer("Kernel stack unavailable.\n", arg);
}

bool WatchDog::GetKernelStack(int tid, std::string* out) { return false; }

void WatchDog::TimedOut() { TimedOutInternal(ReadCurrentState()); }

void WatchDog::TimedOutInternal(const WatchDogState& state) {
  char message[456];
  PrintExpirationMessage(message, sizeof(message), state);
  ABSL_RAW_LOG(ERROR, "%s", message);
  PrintStackTraceTo(&base::DebugWriteToStderr, nullptr);
  crash_reason_ = message;
  LOG(FATAL) << message;
  abort();  // LOG(FATAL) does not return
}

void WatchDog::CheckAlive() {
  std::vector<DogCall> calls;
  {
    absl::MutexLock lock(&dogs_lock_);
    if (active_pauses_ >= 1 || dogs_ == nullptr) return;
    CheckTimeout(&calls);
  }
  RunCallbacks(calls);
}

void WatchDog::CheckTimeout(std::vector<DogCall>* calls) {
  dogs_lock_.AssertHeld();
  const int64_t now = absl::ToUnixNanos(ReadApproximateClock());
  const int32_t checker = absl::base_internal::GetTID();
  for (WatchDog* dog : *dogs_) {
    if (dog->resting_.load(std::memory_order_acquire)) continue;
    const int64_t deadline =
        dog->last_alive_ns_.load(std::memory_order_relaxed) +
        dog->timeout_ns_.load(std::memory_order_relaxed) +
        absl::ToInt64Nanoseconds(kSlack);
    if (now <= deadline || dog->callback_tid_ != 0) continue;
    if (dog->callback_ == nullptr) {
      dog->TimedOutInternal(dog->ReadCurrentState());
    }
    dog->callback_tid_ = checker;
    calls->push_back({dog, static_cast<int32_t>(dog->dogs_index_),
                      dog->generation_, dog->callback_});
  }
  RefreshApproximateClock();
}

WatchDog* WatchDog::FindDog(const DogCall& call) {
  WatchDog* found = nullptr;
  if (call.dogs_index < static_cast<int64_t>(dogs_->size()) &&
      (*dogs_)[call.dogs_index] == call.dog) {
    found = call.dog;
  } else {
    for (WatchDog* dog : *dogs_) {
      if (dog == call.dog) found = dog;
    }
  }
  // A newer dog at a freed dog's address has another generation.
  if (found != nullptr && found->generation_ != call.generation) return nullptr;
  return found;
}

void WatchDog::RunCallbacks(const std::vector<DogCall>& calls) {
  if (calls.empty()) return;
  const int64_t now = absl::ToUnixNanos(ReadApproximateClock());
  for (const DogCall& call : calls) {
    // The callback may destroy its own dog.
    call.callback->Run(call.dog);
    absl::MutexLock lock(&dogs_lock_);
    if (WatchDog* dog = FindDog(call)) {
      dog->last_alive_ns_.store(now, std::memory_order_relaxed);
    }
  }
  absl::MutexLock lock(&dogs_lock_);
  for (const DogCall& call : calls) {
    if (WatchDog* dog = FindDog(call)) dog->callback_tid_ = 0;
  }
}

void WatchDog::PauseChecks() {
  absl::MutexLock lock(&dogs_lock_);
  ++active_pauses_;
}

void WatchDog::ResumeChecks() {
  absl::MutexLock lock(&dogs_lock_);
  if (--active_pauses_ > 0) return;
  const int64_t now = RefreshApproximateClock();
  if (dogs_ == nullptr) return;
  for (WatchDog* dog : *dogs_) {
    dog->last_alive_ns_.store(now, std::memory_order_relaxed);
  }
}
