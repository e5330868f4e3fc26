#include "thread/fiber/fiber.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <utility>

#include "absl/base/internal/raw_logging.h"
#include "absl/base/internal/spinlock.h"
#include "absl/flags/flag.h"
#include "absl/log/check.h"
#include "base/once.h"
#include "base/per_thread.h"
#include "base/quillon_initializer.h"
#include "base/scheduling/domain.h"
#include "base/scheduling/downcalls.h"
#include "base/scheduling/schedulable.h"
#include "base/scheduling/scheduler.h"
#include "base/walltime.h"
#include "thread/fiber/fiber_domain_support.h"
#include "thread/fiber/init_domain.h"
#include "thread/fiber/internal/fiber_thread_pool.h"
#include "thread/fiber/ordered_scheduler.h"
#include "thread/thread.h"
#include "thread/thread_options.h"

ABSL_FLAG(bool, fibers_use_cooperative_scheduling, false, "");

namespace base {
namespace scheduling {

void InternalDetachFiber(void* fiber) {
  ThreadSchedulingState* state = ThreadSchedulingState::ForCurrentThreadIfAny();
  if (state == nullptr) return;
  absl::base_internal::SpinLockHolder holder(&state->lock);
  Schedulable* bound = state->current;
  if (bound != nullptr) {
    bound->flags.fetch_and(~Schedulable::kHostsFiberFlag,
                           std::memory_order_acq_rel);
  }
}

}  // namespace scheduling
}  // namespace base

namespace thread {

using base::scheduling::Domain;
using base::scheduling::PerDomainCounters;
using base::scheduling::Schedulable;
using base::scheduling::Scheduler;
using thread::fiber::FiberType;

// The current-fiber slot of the per-thread storage.
ABSL_CONST_INIT std::atomic<int> current_fiber_key{0};

namespace {

bool CooperativeMode() {
  return absl::GetFlag(FLAGS_fibers_use_cooperative_scheduling);
}

void** CurrentFiberSlot(bool create) {
  if (current_fiber_key.load(std::memory_order_acquire) == 0) {
    if (!create) return nullptr;
    PerThread::AllocateInternal(
        &current_fiber_key, &internal::FiberHelpers::ReleaseDynamicallyCreatedFiber);
  }
  void* block = PerThread::Data(create);
  if (block == nullptr) return nullptr;
  return PerThread::Slot(block,
                         current_fiber_key.load(std::memory_order_relaxed));
}

// Abandons the tracer and zeroes the trace part, keeping security and
// deadline.
void ResetTrace(base::Context* context) {
  const TraceContext empty;
  base::RefcountedSecurity* security = base::SecurityAccess::RefIfNotNull(
      base::SecurityAccess::GetSecurity(*context));
  *context = base::Context(&empty, security, context->deadline());
}

enum CounterKind { kCreated, kCancelled, kDeadlineExpired, kFinished };

uint64_t HostedFiberStackSize(const Schedulable* s) {
  const Fiber* fiber = internal::FiberHelpers::FiberFromSchedulable(s);
  return fiber == nullptr ? 0 : fiber->options().GetStackSize();
}

// Domains size their threads' stacks from the fiber a schedulable hosts.
const bool hosted_fiber_hook_installed = [] {
  internal::SetHostedFiberStackSizeHook(&HostedFiberStackSize);
  return true;
}();

std::atomic<uint32_t> preemptive_pool_once{0};
CommonFiberThreadPool* preemptive_pool = nullptr;

void InitPreemptivePool() {
  preemptive_pool = new CommonFiberThreadPool("default-preemptive-thread-pool");
}

}  // namespace

CommonFiberThreadPool* GetPreemptiveThreadPool() {
  if (preemptive_pool_once.load(std::memory_order_acquire) !=
      kQuillonOnceDone) {
    QuillonOnceInternalInitSchedCoopAndKernel(&preemptive_pool_once,
                                              &InitPreemptivePool);
  }
  return preemptive_pool;
}

Fiber::Fiber(FiberType type, bool detached, Fiber* parent, Fiber::Function body,
             const FiberOptions& options)
    : type_(type),
      detached_(detached),
      parent_(parent),
      body_(std::move(body)),
      used_context_(type == thread::fiber::FIBER_TYPE_DYNAMIC ||
                            type == thread::fiber::FIBER_TYPE_ROOT
                        ? base::Context(base::Context::kDefaultInit)
                        : base::Context(base::Context::kThreadInit)),
      options_(options) {}

Fiber::Fiber(NormalFiberType, Fiber::Function body, const FiberOptions& options)
    : Fiber(thread::fiber::FIBER_TYPE_NORMAL, false, Current(),
            std::move(body), options) {
  Init(true);
  Start();
}

Fiber::Fiber(const FiberOptions& options, SchedulerFactory make_scheduler,
             Fiber::Function body)
    : Fiber(thread::fiber::FIBER_TYPE_NORMAL, false, Current(),
            std::move(body), options) {
  Scheduler* scheduler = nullptr;
  if (CooperativeMode()) {
    Scheduler* parent_scheduler;
    {
      absl::MutexLock lock(&parent_->mu_);
      parent_scheduler = parent_->tree_scheduler_;
    }
    scheduler = std::move(make_scheduler)(parent_scheduler);
    scheduler->Ref();
    scheduler->Orphan();
    tree_scheduler_ = scheduler;
  }
  Init(true);
  Start();
  if (scheduler != nullptr) scheduler->Unref();
}

Fiber::Fiber(RootFiberType, const TreeOptions& tree_options, Fiber::Function body,
             bool detach)
    : Fiber(thread::fiber::FIBER_TYPE_ROOT, detach, nullptr, std::move(body),
            tree_options.options) {
  used_context_ = tree_options.context;
  InitTreeScheduler(tree_options);
  Init(!tree_options.skip_deadline_timer);
  Start();
}

Fiber::Fiber(DynamicFiberType, const FiberOptions& options)
    : Fiber(thread::fiber::FIBER_TYPE_DYNAMIC, true, nullptr, nullptr,
            options) {
  InitTreeScheduler(TreeOptions());
  Init(true);
  SetRunning();
}

Fiber::Fiber(BundleRootFiberType, const FiberOptions& options)
    : Fiber(thread::fiber::FIBER_TYPE_BUNDLE_ROOT, false, Current(), nullptr,
            options) {
  Init(true);
  SetRunning();
}

Fiber::Fiber(BundleFiberType, Fiber* bundle_root, Fiber::Function body,
             const FiberOptions& options)
    : Fiber(thread::fiber::FIBER_TYPE_BUNDLE, true, bundle_root,
            std::move(body), options) {
  Init(true);
  Start();  // may free this fiber before returning
}

Fiber::Fiber(BundleProxyFiberType, Fiber* bundle_root,
             const FiberOptions& options)
    : Fiber(thread::fiber::FIBER_TYPE_BUNDLE_PROXY, true, bundle_root, nullptr,
            options) {
  Init(true);
  SetRunning();
}

Fiber::Fiber(AsyncFiberType, Fiber* parent, Fiber::Function body,
             const FiberOptions& options)
    : Fiber(thread::fiber::FIBER_TYPE_ASYNC, true, parent, std::move(body),
            options) {
  Init(true);
  // Kept until AsyncStart, so that the tree outlives the wait.
  if (tree_scheduler_ != nullptr) tree_scheduler_->Ref();
}

Fiber::~Fiber() {
  if (type_ == thread::fiber::FIBER_TYPE_DYNAMIC) {
    MarkFinished();
    InternalJoin(false);
  }
  absl::MutexLock lock(&mu_);
  CHECK(JOINED == state_).AtLocation("thread/fiber/fiber", 484)
      << "F " << static_cast<const void*>(this) << " attempting to destroy an "
      << "unjoined Fiber.  (Did you forget to Join() "
      << "on a child?)";
}

Fiber* Fiber::Current() {
  void** slot = CurrentFiberSlot(true);
  if (*slot == nullptr) {
    *slot = new Fiber(DynamicFiberType(), FiberOptions());
  }
  return static_cast<Fiber*>(*slot);
}

bool Fiber::IsFiber() {
  return internal::FiberHelpers::CurrentFiberOrNull() != nullptr;
}

void Fiber::Join() {
  Fiber* current_fiber = internal::FiberHelpers::CurrentFiberOrNull();
  CHECK(this != current_fiber).AtLocation("thread/fiber/fiber", 669)
      << "Fiber trying to join itself!";
  if (parent_ != nullptr) {
    CHECK(parent_ == current_fiber).AtLocation("thread/fiber/fiber", 671)
        << "Join() called from non-parent fiber";
  }
  InternalJoin(true);
}

void Fiber::Cancel() {
  Fiber* current = this;
  for (;;) {
    // Descend to the oldest child of every fiber still to cancel, holding
    // the whole path.
    current->mu_.Lock();
    while (!current->cancel_event_.HasBeenNotified() &&
           current->first_child_ != nullptr) {
      current = current->first_child_;
      current->mu_.Lock();
    }
    // Cancel on the way up, children before their parent.
    for (;;) {
      current->CancelLocked();
      if (current == this) {
        current->mu_.Unlock();
        return;
      }
      Fiber* sibling = current->next_sibling_;
      Fiber* parent = current->parent_;
      current->mu_.Unlock();
      if (sibling == parent->first_child_) {
        current = parent;  // still locked from the descent
        continue;
      }
      current = sibling;
      break;
    }
  }
}

void Fiber::CancelLocked() {
  if (cancel_event_.HasBeenNotified()) return;
  if (timer_armed_) {
    // The expiry may be running and waiting for this lock: do not wait.
    deadline_timer_.Set(TimedCall::kIdle, nullptr, 1);
  }
  if (auto counters = MyPerDomainCounters()) {
    counters->cancelled[type_].fetch_add(1, std::memory_order_relaxed);
  }
  cancel_event_.Notify();
}

void Fiber::AsyncStart() {
  Scheduler* scheduler = tree_scheduler_;
  Start();  // may free this fiber before returning
  if (scheduler != nullptr) scheduler->Unref();
}

void Fiber::SetRunning() {
  absl::MutexLock lock(&mu_);
  if (state_ == CREATED) state_ = RUNNING;
}

void Fiber::Init(bool arm_timer) {
  if (parent_ != nullptr) {
    absl::MutexLock lock(&parent_->mu_);
    if (tree_scheduler_ == nullptr) tree_scheduler_ = parent_->tree_scheduler_;
    parent_->AddChild(this);
    if (parent_->cancel_event_.HasBeenNotified()) {
      cancel_event_.Notify();
      if (auto counters = MyPerDomainCounters()) {
        counters->cancelled[type_].fetch_add(1, std::memory_order_relaxed);
      }
    }
    deadline_ = parent_->deadline_;
  } else {
    deadline_ = absl::InfiniteFuture();
  }
  if (auto counters = MyPerDomainCounters()) {
    counters->created[type_].fetch_add(1, std::memory_order_relaxed);
  }
  if (type_ == thread::fiber::FIBER_TYPE_DYNAMIC) return;

  const absl::Time context_deadline = used_context_.deadline();
  if (context_deadline == absl::InfiniteFuture()) return;
  if (context_deadline == absl::InfinitePast()) {
    Cancel();
    return;
  }
  // A later deadline is enforced by the ancestor whose timer holds it.
  if (context_deadline >= deadline_) return;
  deadline_ = context_deadline;
  if (!arm_timer) return;
  absl::MutexLock lock(&mu_);
  if (cancel_event_.HasBeenNotified()) return;
  timer_armed_ = true;
  deadline_timer_.Set(base::ToWallTime(context_deadline),
                      [this] { HandleDeadlineExpiry(); });
}

void Fiber::InitTreeScheduler(const TreeOptions& tree_options) {
  if (!CooperativeMode()) {
    tree_scheduler_ = nullptr;
    return;
  }
  if (tree_options.scheduler != nullptr) {
    tree_scheduler_ = tree_options.scheduler;
    tree_scheduler_->Ref();
    return;
  }
  Scheduler* parent = tree_options.parent_scheduler;
  if (parent == nullptr) parent = DefaultDomain()->root_scheduler();
  int slots = 1;
  if (tree_options.domain_concurrency_limit >= 1) {
    slots = tree_options.domain_concurrency_limit;
  } else if (tree_options.concurrency > 1) {
    slots = tree_options.concurrency;
  }
  // A child may not have more slots than its parent.
  slots = std::min(slots, parent->num_slots());
  Scheduler* scheduler = NewChildLIFOScheduler(parent, slots);
  scheduler->Ref();
  scheduler->Orphan();  // the owner's reference passes to the tree
  tree_scheduler_ = scheduler;
}

void Fiber::AddChild(Fiber* child) {
  CHECK(state_ == RUNNING).AtLocation("thread/fiber/fiber", 772);
  if (first_child_ == nullptr) {
    first_child_ = child;
    child->next_sibling_ = child;
    child->prev_sibling_ = child;
    return;
  }
  Fiber* last = first_child_->prev_sibling_;
  child->prev_sibling_ = last;
  child->next_sibling_ = first_child_;
  last->next_sibling_ = child;
  first_child_->prev_sibling_ = child;
}

void Fiber::RemoveChild(Fiber* child) {
  if (child->next_sibling_ == child) {
    first_child_ = nullptr;
  } else {
    child->prev_sibling_->next_sibling_ = child->next_sibling_;
    child->next_sibling_->prev_sibling_ = child->prev_sibling_;
    if (first_child_ == child) first_child_ = child->next_sibling_;
  }
  child->next_sibling_ = nullptr;
  child->prev_sibling_ = nullptr;
}

void Fiber::Start() {
  if (!CooperativeMode()) {
    CommonFiberThreadPool* pool = GetPreemptiveThreadPool();
    const int32_t stack_size_class =
        internal::InternalRequestedStackSizeToStackSizeClass(
            options_.GetStackSize(),
            absl::GetFlag(FLAGS_fibers_default_thread_stack_size));
    std::function<void()> work = [this] { Body(); };
    CommonFiberThread* idle = pool->TryGetIdleThread(stack_size_class);
    if (idle != nullptr) {
      static_cast<CommonFiberNoncooperativeThread*>(idle)->PostWork(
          std::move(work));
      return;
    }
    thread::Options thread_options;
    thread_options.set_stack_size(static_cast<int64_t>(
        internal::StackSizeClassToStackSize(stack_size_class)));
    auto* hosting = new CommonFiberNoncooperativeThread(
        thread_options, "noncooperative-fiber", pool);
    pool->AddNewActiveThread(hosting);
    hosting->Start();
    hosting->PostWork(std::move(work));
    return;
  }
  Domain* domain = tree_scheduler_->domain();
  Schedulable* s = domain->CreateExecutableSchedulable(
      tree_scheduler_, &Fiber::InvokeFiberBody, this);
  s->arg = this;
  s->flags.fetch_or(Schedulable::kHostsFiberFlag, std::memory_order_acq_rel);
  if (parent_ == nullptr &&
      base::scheduling::DomainThreadDonator::ConsiderDonatingTo(s)) {
    return;
  }
  base::scheduling::Downcalls::Post(s);
}

void Fiber::InvokeFiberBody(void* fiber) { static_cast<Fiber*>(fiber)->Body(); }

void Fiber::Body() {
  Fiber* saved = internal::FiberHelpers::SwapCurrentFiber(this);
  thread::InternalSetCurrentFiberName(options_.name());
  SetRunning();
  base::SwapCurrentContext(&used_context_);
  {
    Fiber::Function body = std::move(body_);
    body_ = nullptr;
    std::move(body)();
  }
  base::SwapCurrentContext(&used_context_);
  internal::FiberHelpers::SwapCurrentFiber(saved);
  base::scheduling::InternalDetachFiber(this);
  thread::InternalSetCurrentFiberName(absl::string_view());
  const bool detached = detached_;
  MarkFinished();  // a joined, non-detached fiber may be gone afterwards
  if (detached) InternalJoin(true);
}

void Fiber::MarkFinished() {
  bool join_proxy = false;
  {
    absl::MutexLock lock(&mu_);
    if (state_ != CREATED && state_ != RUNNING) return;
    if (auto counters = MyPerDomainCounters()) {
      counters->finished[type_].fetch_add(1, std::memory_order_relaxed);
    }
    if (parent_ == nullptr && tree_scheduler_ != nullptr) {
      tree_scheduler_->Unref();
      tree_scheduler_ = nullptr;
    }
    state_ = FINISHED;
    if (first_child_ == nullptr) {
      ResetTrace(&used_context_);
      joinable_event_.Notify();
      join_proxy = type_ == thread::fiber::FIBER_TYPE_BUNDLE_PROXY;
    }
  }
  if (join_proxy) InternalJoin(false);
}

void Fiber::MarkJoined() {
  {
    absl::MutexLock lock(&mu_);
    if (state_ == JOINED) return;
    state_ = JOINED;
  }
  if (parent_ == nullptr) return;
  Fiber* parent = parent_;
  bool join_parent_proxy = false;
  {
    absl::MutexLock lock(&parent->mu_);
    parent->RemoveChild(this);
    if (parent->first_child_ == nullptr && parent->state_ == FINISHED) {
      parent->joinable_event_.Notify();
      join_parent_proxy =
          parent->type_ == thread::fiber::FIBER_TYPE_BUNDLE_PROXY;
    }
  }
  if (join_parent_proxy) parent->InternalJoin(false);
}

void Fiber::InternalJoin(bool reset_trace) {
  Select(CaseArray{OnJoinable()});
  if (reset_trace) {
    absl::MutexLock lock(&mu_);
    ResetTrace(&used_context_);
  }
  if (detached_) {
    const FiberType type = type_;
    MarkJoined();
    if (type != thread::fiber::FIBER_TYPE_DYNAMIC) delete this;
  } else {
    MarkJoined();
  }
}

void Fiber::HandleDeadlineExpiry() {
  if (auto counters = MyPerDomainCounters()) {
    counters->deadline_expired[type_].fetch_add(1, std::memory_order_relaxed);
  }
  Cancel();
}

std::shared_ptr<PerDomainCounters> Fiber::MyPerDomainCounters() {
  if (!CooperativeMode()) return nullptr;
  std::shared_ptr<PerDomainCounters> counters = std::atomic_load(&counters_);
  if (counters != nullptr) return counters;
  if (tree_scheduler_ == nullptr) {
    ABSL_RAW_LOG(ERROR, "A fiber's tree_scheduler_ is unexpectedly missing");
    return nullptr;
  }
  if (tree_scheduler_->domain() == nullptr) {
    ABSL_RAW_LOG(ERROR,
                 "A fiber's tree_scheduler_->domain() is unexpectedly missing");
    return nullptr;
  }
  counters = tree_scheduler_->domain()->MutableCounters();
  std::atomic_store(&counters_, counters);
  return counters;
}

namespace internal {

Fiber* FiberHelpers::FiberFromSchedulable(const Schedulable* s) {
  if ((s->flags.load(std::memory_order_acquire) &
       Schedulable::kHostsFiberFlag) == 0) {
    return nullptr;
  }
  return static_cast<Fiber*>(s->arg);
}

bool FiberHelpers::IsFiberDetached(const Fiber* fiber) {
  return fiber->detached_;
}

FiberType FiberHelpers::GetFiberType(const Fiber* fiber) {
  return fiber->type_;
}

Domain* FiberHelpers::GetFiberDomain(const Fiber* fiber) {
  return fiber->tree_scheduler_ == nullptr ? nullptr
                                           : fiber->tree_scheduler_->domain();
}

void FiberHelpers::ReleaseDynamicallyCreatedFiber(void* p) {
  if (p != nullptr) {
    delete static_cast<Fiber*>(p);
    return;
  }
  void** slot = CurrentFiberSlot(false);
  if (slot == nullptr || *slot == nullptr) return;
  Fiber* fiber = static_cast<Fiber*>(*slot);
  if (fiber->type_ != thread::fiber::FIBER_TYPE_DYNAMIC) return;
  *slot = nullptr;
  delete fiber;
}

Fiber* FiberHelpers::CurrentFiberOrNull() {
  void** slot = CurrentFiberSlot(false);
  return slot == nullptr ? nullptr : static_cast<Fiber*>(*slot);
}

Fiber* FiberHelpers::SwapCurrentFiber(Fiber* fiber) {
  void** slot = CurrentFiberSlot(true);
  Fiber* old = static_cast<Fiber*>(*slot);
  *slot = fiber;
  return old;
}

}  // namespace internal

}  // namespace thread

// Threads that die inside their Run() keep their fiber: a body may still be
// using it.
REGISTER_MODULE_INITIALIZER(fiber_thread_exit_handler, {
  Thread::RegisterExitHandler([] {
    void** slot = thread::CurrentFiberSlot(false);
    if (slot != nullptr) *slot = nullptr;
  });
});
