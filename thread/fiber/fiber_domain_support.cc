#include "thread/fiber/fiber_domain_support.h"

#include <algorithm>
#include <atomic>

#include "absl/base/internal/raw_logging.h"
#include "absl/flags/flag.h"
#include "absl/log/check.h"
#include "base/per_thread.h"
#include "base/scheduling/downcalls.h"
#include "base/scheduling/scheduler.h"

ABSL_FLAG(int32_t, fibers_default_thread_stack_size, 65536, "");

namespace base {
namespace scheduling {

PerDomainCounters::PerDomainCounters() {
  for (int i = 0; i < kNumFiberTypes; ++i) {
    created[i].store(0, std::memory_order_relaxed);
    cancelled[i].store(0, std::memory_order_relaxed);
    deadline_expired[i].store(0, std::memory_order_relaxed);
    finished[i].store(0, std::memory_order_relaxed);
  }
}

}  // namespace scheduling
}  // namespace base

namespace thread {
namespace internal {
namespace {

using base::scheduling::Schedulable;

constexpr uint64_t kMinStackSize = 4096;
constexpr uint64_t kMaxStackSize = uint64_t{1}
                                   << CommonFiberThreadPool::kMaxStackSizeLog2;

// The last conversion: size in the upper half, class in the lower, stored
// with one 64-bit write so a reader sees a matching pair.
std::atomic<uint64_t> stack_size_class_cache{kMinStackSize << 32};

std::atomic<HostedFiberStackSizeFn> hosted_fiber_stack_size{nullptr};

uint64_t HostedFiberStackSize(const Schedulable* s) {
  if (s == nullptr) return 0;
  if ((s->flags.load(std::memory_order_acquire) &
       Schedulable::kHostsFiberFlag) == 0) {
    return 0;
  }
  HostedFiberStackSizeFn fn =
      hosted_fiber_stack_size.load(std::memory_order_acquire);
  return fn != nullptr ? fn(s) : 0;
}

}  // namespace

int32_t StackSizeToStackSizeClass(uint64_t stack_size) {
  CHECK(stack_size < (1ULL << 32));
  const uint64_t cached =
      stack_size_class_cache.load(std::memory_order_relaxed);
  if ((cached >> 32) == stack_size) {
    return static_cast<int32_t>(static_cast<uint32_t>(cached));
  }
  const int32_t stack_size_class =
      52 - (stack_size == 1 ? 64 : __builtin_clzll(stack_size - 1));
  stack_size_class_cache.store(
      (stack_size << 32) | static_cast<uint32_t>(stack_size_class),
      std::memory_order_relaxed);
  return stack_size_class;
}

int32_t InternalRequestedStackSizeToStackSizeClass(uint64_t requested,
                                                   uint64_t default_size) {
  uint64_t size = requested;
  if (size == 0) size = default_size;
  if (size == 0) size = kDefaultRequiredStackSize;
  size = std::min(std::max(size, kMinStackSize), kMaxStackSize);
  return StackSizeToStackSizeClass(size);
}

void SetHostedFiberStackSizeHook(HostedFiberStackSizeFn fn) {
  hosted_fiber_stack_size.store(fn, std::memory_order_release);
}

int32_t SchedulableStackSizeClass(const Schedulable* s,
                                  uint64_t default_size) {
  return InternalRequestedStackSizeToStackSizeClass(HostedFiberStackSize(s),
                                                    default_size);
}

thread::Options ThreadOptionsForSchedulable(const Schedulable* s,
                                            uint64_t default_size) {
  thread::Options options;
  options.set_stack_size(static_cast<int64_t>(
      StackSizeClassToStackSize(SchedulableStackSizeClass(s, default_size))));
  return options;
}

}  // namespace internal

namespace {

using base::scheduling::Schedulable;

// The domain thread that the calling thread may hand its next schedulable
// to directly.
struct EligibleThread {
  CommonFiberDomainThread* thread = nullptr;
};
PER_THREAD_VARIABLE(EligibleThread, eligible_local);

bool SetBoundFlag(Schedulable* s) {
  return (s->flags.fetch_or(Schedulable::kBoundToThreadFlag,
                            std::memory_order_acq_rel) &
          Schedulable::kBoundToThreadFlag) == 0;
}

}  // namespace

CommonFiberDomain::CommonFiberDomain(absl::string_view name, int concurrency)
    : Domain(name, concurrency),
      pool_(std::string(name) + "-thread_pool"),
      default_stack_size_(absl::GetFlag(FLAGS_fibers_default_thread_stack_size)) {
  set_counters(std::make_shared<base::scheduling::PerDomainCounters>());
  MarkFullyConstructed();
}

CommonFiberDomain::~CommonFiberDomain() {
  thread_count_.fetch_sub(1, std::memory_order_acq_rel);
}

Schedulable* CommonFiberDomain::CreateExecutableSchedulable(
    base::scheduling::Scheduler* scheduler, void (*entry)(void*), void* arg) {
  if (scheduler->domain() != this) {
    ABSL_RAW_LOG(FATAL, "Check %s failed: %s", "scheduler->domain() == this",
                 "scheduler from remote domain");
  }
  Schedulable* s = scheduler->NewManagedSchedulable(Schedulable::kExecutable);
  s->word.entry = entry;
  s->arg = arg;
  s->flags.fetch_and(~Schedulable::kHostsFiberFlag, std::memory_order_acq_rel);
  return s;
}

bool CommonFiberDomain::DonateHostingThread(
    Schedulable* current, Schedulable* target,
    base::scheduling::DomainFunctor* functor) {
  if (!SetBoundFlag(target)) return false;
  void (*entry)(void*) = target->word.entry;
  void* arg = target->arg;
  functor->set_body([entry, arg] { entry(arg); });
  target->word.bound = current->word.bound;
  return true;
}

bool CommonFiberDomain::IsBoundToThread(const Schedulable* s) const {
  return (s->flags.load(std::memory_order_acquire) &
          Schedulable::kBoundToThreadFlag) != 0;
}

CommonFiberDomainThread* CommonFiberDomain::PickThreadForSchedulable(
    Schedulable* s) {
  const int32_t stack_size_class =
      internal::SchedulableStackSizeClass(s, default_stack_size_);
  EligibleThread* eligible = ThreadLocal_eligible_local().pointer();
  if (eligible->thread != nullptr &&
      eligible->thread->stack_size_class() == stack_size_class) {
    CommonFiberDomainThread* thread = eligible->thread;
    eligible->thread = nullptr;
    thread->SetNextSchedulable(s);
    return nullptr;
  }
  CommonFiberThread* idle = pool_.TryGetIdleThread(stack_size_class);
  if (idle != nullptr) {
    auto* thread = static_cast<CommonFiberDomainThread*>(idle);
    thread->SetNextSchedulable(s);
    return thread;
  }
  CreateThreadForSchedulable(s);
  return nullptr;
}

void CommonFiberDomain::SetEligibleThread(CommonFiberDomainThread* thread) {
  ThreadLocal_eligible_local().pointer()->thread = thread;
}

void CommonFiberDomain::WaitForThreads() {
  pool_.WaitForThreads();
  while (thread_count_.load(std::memory_order_acquire) != 1) {
    absl::SleepFor(absl::Microseconds(10));
  }
}

CommonFiberDomainThread::CommonFiberDomainThread(CommonFiberDomain* domain,
                                                 absl::string_view name,
                                                 Schedulable* first)
    : CommonFiberThread(internal::ThreadOptionsForSchedulable(
                            first, domain->default_stack_size()),
                        name),
      domain_(domain),
      large_stack_(internal::ThreadOptionsForSchedulable(
                       first, domain->default_stack_size())
                       .stack_size() > 65536),
      next_schedulable_(first) {
  domain_->thread_count_.fetch_add(1, std::memory_order_acq_rel);
}

CommonFiberDomainThread::~CommonFiberDomainThread() {
  domain_->pool()->RemoveActiveThread(this);
  domain_->thread_count_.fetch_sub(1, std::memory_order_acq_rel);
}

void CommonFiberDomainThread::SetNextSchedulable(Schedulable* s) {
  if (domain_->IsBoundToThread(s)) {
    ABSL_RAW_LOG(FATAL, "Check %s failed: %s",
                 "!domain_->IsBoundToThread(schedulable)", "already bound");
  }
  if (next_schedulable_ != nullptr) {
    ABSL_RAW_LOG(FATAL, "Check %s failed: %s", "next_schedulable_ == nullptr",
                 "next_schedulable_ != nullptr");
  }
  next_schedulable_ = s;
}

void CommonFiberDomainThread::Run() {
  domain_->pool()->AddNewActiveThread(this);
  RunSchedulables();
  delete this;
}

void CommonFiberDomainThread::Exit() { domain_->ReleaseThread(this); }

}  // namespace thread
