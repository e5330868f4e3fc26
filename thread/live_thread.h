// The live-thread registry, private to the thread library.
//
// Registration is one lock-free push onto a stack of new records; the list
// itself, guarded by one mutex, takes them in (in registration order) at the
// start of every list operation. Walks pin the record they are visiting, so
// that a thread exiting meanwhile removes its record only afterwards.
#ifndef THREAD_LIVE_THREAD_H_
#define THREAD_LIVE_THREAD_H_

#include <pthread.h>
#include <semaphore.h>

#include <cstddef>
#include <cstdint>

#include "absl/functional/function_ref.h"
#include "absl/strings/string_view.h"
#include "thread/thread.h"

namespace absl {
ABSL_NAMESPACE_BEGIN
namespace base_internal {
struct ThreadIdentity;
}  // namespace base_internal
ABSL_NAMESPACE_END
}  // namespace absl

// Links of the registry's circular list; its head is a bare LiveThreadLinks.
struct LiveThreadLinks {
  LiveThreadLinks* next = nullptr;
  LiveThreadLinks* prev = nullptr;
};

class LiveThread : public LiveThreadLinks {
 public:
  // A record of the calling thread.
  explicit LiveThread(absl::string_view name_prefix);
  LiveThread(const LiveThread&) = delete;
  LiveThread& operator=(const LiveThread&) = delete;
  // Removes the record from the registry, after any walk visiting it.
  ~LiveThread();

  // Registers the record and hands it to the calling thread's slot, which
  // deletes it at thread exit. Fatal when the thread already has one.
  void MakeLive();

  void SetCreatorStack(void* const* frames, int depth);

  pthread_t pthread;
  absl::base_internal::ThreadIdentity* identity;
  int32_t thread_id_;
  int32_t creator_stack_depth_ = 0;
  char* name_prefix_ = nullptr;
  char* name_ = nullptr;
  // No alternate signal stack is ever set up.
  void* alt_stack_base = nullptr;
  size_t alt_stack_size = 0;
  LiveThread* next_new = nullptr;
  int64_t generation_ = 0;
  uint64_t pin_count_ = 0;
  void* creator_stack_[Thread::kMaxCreatorStackDepth] = {};
};

class LiveThreadList {
 public:
  // Calls `fn` for every record registered before the walk began, without
  // holding the registry lock; the visited record cannot go meanwhile.
  static void Iterate(absl::FunctionRef<void(LiveThread*)> fn);
  // For signal handlers: false at once when the registry lock is busy;
  // otherwise calls `fn` for every record with the lock held.
  static bool IterateSignalSafe(absl::FunctionRef<void(LiveThread*)> fn);
};

namespace thread {
namespace internal {

// Operating-system semaphores; a failure sets errno to EINVAL and returns -1.
int OsSemaphoreInit(sem_t* sem);
int OsSemaphorePost(sem_t* sem);
int OsSemaphoreWait(sem_t* sem);
// -1 with errno ETIMEDOUT when `timeout_ms` passed first.
int OsSemaphoreTimedWait(sem_t* sem, int timeout_ms);
int OsSemaphoreDestroy(sem_t* sem);

}  // namespace internal
}  // namespace thread

#endif  // THREAD_LIVE_THREAD_H_
