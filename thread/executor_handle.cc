#include "thread/executor_handle.h"

#include <atomic>
#include <cstdint>

#include "absl/base/thread_annotations.h"
#include "absl/container/flat_hash_map.h"
#include "absl/log/check.h"
#include "absl/synchronization/mutex.h"
#include "base/once.h"
#include "base/per_thread.h"
#include "util/functional/from_callback.h"

namespace thread {
namespace {

class CancelWrapper;

struct Shard {
  absl::Mutex mu;
  absl::flat_hash_map<uint64_t, CancelWrapper*> map ABSL_GUARDED_BY(mu);
  uint64_t next_key ABSL_GUARDED_BY(mu) = 1;
};

constexpr int kNumShards = 256;
Shard* shards = nullptr;
ABSL_CONST_INIT std::atomic<uint32_t> once{0};

void InitShards() { shards = new Shard[kNumShards]; }

Shard* GetShards() {
  if (once.load(std::memory_order_acquire) != kQuillonOnceDone) {
    QuillonOnceInternalInitSchedCoopAndKernel(&once, &InitShards);
  }
  return shards;
}

// The shard a thread registers work in; it moves to a pseudo-random one
// when it finds its shard busy.
struct CurrentShard {
  CurrentShard() : random(reinterpret_cast<uintptr_t>(this)) {}
  int32_t index = 0;
  uint64_t random;
};
PER_THREAD_VARIABLE(CurrentShard, current_shard);

// Stands in for the wrapped closure while and after it runs.
Closure* const kRunningMarker = reinterpret_cast<Closure*>(88);

class CancelWrapper final : public Closure {
 public:
  explicit CancelWrapper(Closure* closure) : closure_(closure) {}

  // Drops the registration; a one-shot closure dropped unrun is deleted.
  ~CancelWrapper() override {
    Closure* closure;
    {
      absl::MutexLock lock(&shard_->mu);
      shard_->map.erase(key_);
      closure = closure_;
    }
    if (closure != nullptr && closure != kRunningMarker &&
        !closure->IsRepeatable()) {
      delete closure;
    }
  }

  void Run() override {
    Closure* closure;
    {
      absl::MutexLock lock(&shard_->mu);
      closure = closure_;
      if (closure != nullptr) closure_ = kRunningMarker;
    }
    if (closure != nullptr) closure->Run();
    delete this;
  }

  // Set once, before the wrapper is shared.
  Shard* shard_ = nullptr;
  uint64_t key_ = 0;
  // Guarded by the shard's mutex.
  Closure* closure_;
};

CancelWrapper* CreateCancelWrapper(Closure* closure, ExecutorHandle* handle) {
  Shard* const all = GetShards();
  auto* wrapper = new CancelWrapper(closure);
  CurrentShard* current = ThreadLocal_current_shard().pointer();
  Shard* shard = &all[current->index];
  if (!shard->mu.TryLock()) {
    current->random = current->random * 25214903917ULL + 11;
    current->index = static_cast<int32_t>((current->random >> 32) & 0xFF);
    shard = &all[current->index];
    shard->mu.Lock();
  }
  const uint64_t key = shard->next_key++;
  wrapper->shard_ = shard;
  wrapper->key_ = key;
  shard->map[key] = wrapper;
  *handle = static_cast<uint64_t>(current->index) | (key << 8);
  shard->mu.Unlock();
  return wrapper;
}

struct KeyInShard {
  Shard* shard;
  uint64_t key;
};

bool KeyGone(KeyInShard* probe) ABSL_NO_THREAD_SAFETY_ANALYSIS {
  return !probe->shard->map.contains(probe->key);
}

}  // namespace

void AddCancellable(Executor* executor, absl::Duration delay, Closure* closure,
                    ExecutorHandle* handle) {
  executor->AddAfter(delay, CreateCancelWrapper(closure, handle));
}

void AddCancellableAt(Executor* executor, absl::Time when, Closure* closure,
                      ExecutorHandle* handle) {
  // Owning, so that a wrapper its executor drops unrun is freed with its
  // work.
  executor->ScheduleAt(when, util::functional::FromCallback(
                                 CreateCancelWrapper(closure, handle)));
}

bool Cancel(ExecutorHandle handle, absl::Duration timeout, Closure** out) {
  *out = nullptr;
  const uint64_t shard_key = handle >> 8;
  if (shard_key == 0) return true;
  Shard* shard = &GetShards()[handle & 0xFF];
  absl::MutexLock lock(&shard->mu);
  CHECK_LT(shard_key, shard->next_key);
  auto it = shard->map.find(shard_key);
  if (it == shard->map.end()) return true;
  if (it->second->closure_ == kRunningMarker) {
    if (timeout <= absl::ZeroDuration()) return false;
    KeyInShard probe{shard, shard_key};
    shard->mu.AwaitWithTimeout(absl::Condition(&KeyGone, &probe), timeout);
    it = shard->map.find(shard_key);
    if (it == shard->map.end()) return true;
    if (it->second->closure_ == kRunningMarker) return false;
  }
  *out = it->second->closure_;
  it->second->closure_ = nullptr;
  return true;
}

namespace internal {

bool IsActiveExecutorHandle(ExecutorHandle handle) {
  if (handle < kNumShards) return false;
  Shard* shard = &GetShards()[handle & 0xFF];
  absl::MutexLock lock(&shard->mu);
  return shard->map.contains(handle >> 8);
}

}  // namespace internal
}  // namespace thread
