// Fibers: units of structured concurrency. A fiber runs a body concurrently
// with its creator, has exactly one parent, owns its children, can be
// cancelled together with all its descendants, carries a request context and
// a deadline, and must be joined by its parent before it is destroyed. Every
// thread can act as a fiber: on first use it gets a dynamic fiber of its own.
//
//   thread::Fiber child(thread::Fiber::NormalFiberType(), [] { Work(); });
//   ...
//   child.Join();
//
// Bodies run on the pooled threads of GetPreemptiveThreadPool(), or, when
// fibers_use_cooperative_scheduling is set, as schedulables of the default
// scheduling domain. Cancellation stops no body: bodies observe it through
// thread::Cancelled(), OnCancel() or the cancellable sleeps
// (thread/fiber/bundle.h, thread/fiber/cancellation.h).
#ifndef THREAD_FIBER_FIBER_H_
#define THREAD_FIBER_FIBER_H_

#include <cstdint>
#include <memory>

#include "absl/base/thread_annotations.h"
#include "absl/flags/declare.h"
#include "absl/functional/any_invocable.h"
#include "absl/synchronization/mutex.h"
#include "absl/time/time.h"
#include "base/context.h"
#include "thread/fiber/fiber_options.h"
#include "thread/fiber/fiber_type.pb.h"
#include "thread/fiber/select.h"
#include "thread/timedcall.h"

// Runs fiber bodies as schedulables of the default domain instead of on the
// preemptive pool's threads. Nothing in the program sets it.
ABSL_DECLARE_FLAG(bool, fibers_use_cooperative_scheduling);

namespace base {
namespace scheduling {
class Domain;
class Scheduler;
struct Schedulable;
struct PerDomainCounters;

// Clears the hosts-a-fiber flag of the schedulable the calling thread is
// bound to, so that nothing reaches `fiber` through it any more.
void InternalDetachFiber(void* fiber);
}  // namespace scheduling
}  // namespace base

namespace thread {

class CommonFiberThreadPool;

// Options of a root fiber's tree. A zero-filled value with an empty context
// is the default.
struct TreeOptions {
  FiberOptions options;
  int32_t concurrency = 0;
  int32_t domain_concurrency_limit = 0;
  base::scheduling::Scheduler* parent_scheduler = nullptr;
  base::scheduling::Scheduler* scheduler = nullptr;
  base::Context context{base::Context::kDefaultInit};
  bool skip_deadline_timer = false;
};

namespace internal {
class FiberHelpers;
}  // namespace internal

class Fiber {
 public:
  // Constructor tags, one per fiber kind.
  struct NormalFiberType {};
  struct RootFiberType {};
  struct DynamicFiberType {};
  struct BundleRootFiberType {};
  struct BundleFiberType {};
  struct BundleProxyFiberType {};
  struct AsyncFiberType {};

  using Function = absl::AnyInvocable<void() &&>;
  // Makes a tree scheduler from the parent's tree scheduler.
  using SchedulerFactory = absl::AnyInvocable<base::scheduling::Scheduler*(
      base::scheduling::Scheduler* parent) &&>;

  enum State : uint8_t { CREATED = 0, RUNNING = 1, FINISHED = 2, JOINED = 3 };

  // A child of Current(), started at once.
  Fiber(NormalFiberType, Function body, const FiberOptions& options = {});
  // Like the normal kind; in cooperative mode `make_scheduler` supplies the
  // fiber's tree scheduler.
  Fiber(const FiberOptions& options, SchedulerFactory make_scheduler,
        Function body);
  // The root of a new tree: no parent, context and options from
  // `tree_options`. A detached root joins and frees itself after its body.
  Fiber(RootFiberType, const TreeOptions& tree_options, Function body,
        bool detach);
  // A thread's own fiber: no parent, no body, running from construction.
  Fiber(DynamicFiberType, const FiberOptions& options);
  // The root of a bundle: a child of Current(), running until finished.
  Fiber(BundleRootFiberType, const FiberOptions& options);
  // A member of a bundle, started at once; joins and frees itself.
  Fiber(BundleFiberType, Fiber* bundle_root, Function body,
        const FiberOptions& options);
  // A bundle proxy's fiber, running until finished; frees itself once
  // finished and childless.
  Fiber(BundleProxyFiberType, Fiber* bundle_root, const FiberOptions& options);
  // A child of `parent` that waits for AsyncStart(); joins and frees itself.
  Fiber(AsyncFiberType, Fiber* parent, Function body, const FiberOptions& options);

  Fiber(const Fiber&) = delete;
  Fiber& operator=(const Fiber&) = delete;
  // Dies unless the fiber was joined; a dynamic fiber is first finished and
  // joined, waiting for its children.
  ~Fiber();

  // The calling thread's fiber, creating its dynamic fiber when it has none.
  static Fiber* Current();
  // Whether the calling thread has a fiber; never creates one.
  static bool IsFiber();

  // Waits until this child has finished and has no children, then marks it
  // joined. Only its parent may join it.
  void Join();
  // Cancels the fiber and all its descendants, children first.
  void Cancel();
  bool Cancelled() const { return cancel_event_.HasBeenNotified(); }
  Case OnCancel() { return EventCase(&cancel_event_); }
  Case OnJoinable() { return EventCase(&joinable_event_); }
  // Starts an ASYNC fiber.
  void AsyncStart();
  // Ends a fiber that has no body of its own; later calls do nothing.
  void MarkFinished();

  base::Context* used_context() { return &used_context_; }
  const FiberOptions& options() const { return options_; }
  absl::Time deadline() const { return deadline_; }
  Fiber* parent() const { return parent_; }
  thread::fiber::FiberType type() const { return type_; }

  // The entry of a fiber's schedulable: runs Body() of `fiber`.
  static void InvokeFiberBody(void* fiber);

 private:
  friend class internal::FiberHelpers;

  Fiber(thread::fiber::FiberType type, bool detached, Fiber* parent,
        Function body, const FiberOptions& options);

  void Init(bool arm_timer);
  void InitTreeScheduler(const TreeOptions& tree_options);
  void AddChild(Fiber* child) ABSL_EXCLUSIVE_LOCKS_REQUIRED(mu_);
  void RemoveChild(Fiber* child) ABSL_EXCLUSIVE_LOCKS_REQUIRED(mu_);
  void Start();
  void Body();
  void MarkJoined();
  void InternalJoin(bool reset_trace);
  void HandleDeadlineExpiry();
  // Cancels this fiber alone, unless it already is.
  void CancelLocked() ABSL_EXCLUSIVE_LOCKS_REQUIRED(mu_);
  void SetRunning();
  std::shared_ptr<base::scheduling::PerDomainCounters> MyPerDomainCounters();

  // Cached by MyPerDomainCounters; read and written atomically.
  std::shared_ptr<base::scheduling::PerDomainCounters> counters_;
  absl::Mutex mu_;
  const thread::fiber::FiberType type_;
  const bool detached_;
  bool timer_armed_ ABSL_GUARDED_BY(mu_) = false;
  State state_ ABSL_GUARDED_BY(mu_) = CREATED;
  Fiber* const parent_;
  Fiber* first_child_ ABSL_GUARDED_BY(mu_) = nullptr;
  // Guarded by the parent's mu_.
  Fiber* next_sibling_ = nullptr;
  Fiber* prev_sibling_ = nullptr;
  PermanentEvent cancel_event_;
  PermanentEvent joinable_event_;
  Fiber::Function body_;
  base::scheduling::Scheduler* tree_scheduler_ = nullptr;
  base::Context used_context_;
  FiberOptions options_;
  absl::Time deadline_ = absl::InfiniteFuture();
  // Last, so that it is destroyed first: its destructor waits for an expiry
  // in progress, which still uses the rest of the fiber.
  TimedCall deadline_timer_;
};

// The process-wide pool "default-preemptive-thread-pool" that hosts fiber
// bodies; created on first use, never destroyed.
CommonFiberThreadPool* GetPreemptiveThreadPool();

namespace internal {

class FiberHelpers {
 public:
  // The fiber `s` hosts, or null when its hosts-a-fiber flag is clear.
  static Fiber* FiberFromSchedulable(const base::scheduling::Schedulable* s);
  static bool IsFiberDetached(const Fiber* fiber);
  static thread::fiber::FiberType GetFiberType(const Fiber* fiber);
  // The domain of the fiber's tree scheduler; null without one.
  static base::scheduling::Domain* GetFiberDomain(const Fiber* fiber);
  // The destructor of the current-fiber slot: destroys the fiber `p`; with
  // null, empties the calling thread's slot when it holds a dynamic fiber
  // and destroys that.
  static void ReleaseDynamicallyCreatedFiber(void* p);
  // The calling thread's slot value, or null; never creates anything.
  static Fiber* CurrentFiberOrNull();
  // Stores `fiber` in the calling thread's slot; returns the old value.
  static Fiber* SwapCurrentFiber(Fiber* fiber);
};

}  // namespace internal
}  // namespace thread

#endif  // THREAD_FIBER_FIBER_H_
