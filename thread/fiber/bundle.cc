#include "thread/fiber/bundle.h"

#include <atomic>
#include <memory>
#include <utility>

#include "absl/base/internal/raw_logging.h"
#include "absl/log/check.h"
#include "absl/time/clock.h"
#include "thread/fiber/cancellation.h"
#include "util/time/clock.h"

namespace thread {

using internal::FiberHelpers;

Bundle::Bundle() : Bundle(Fiber::Current()->options()) {}

Bundle::Bundle(const FiberOptions& options)
    : root_(new Fiber(Fiber::BundleRootFiberType(), options)) {}

Bundle::~Bundle() { delete root_; }

bool Bundle::IsDescendantAdd() const {
  const Fiber* creator = root_->parent();
  for (const Fiber* f = Fiber::Current(); f != nullptr; f = f->parent()) {
    if (f == creator) return true;
  }
  return false;
}

void Bundle::JoinAll() {
  root_->MarkFinished();
  root_->Join();
}

void Bundle::CancelAll() { root_->Cancel(); }

bool Bundle::Cancelled() const { return root_->Cancelled(); }

Case Bundle::OnCancel() { return root_->OnCancel(); }

Case Bundle::OnJoinable() {
  root_->MarkFinished();
  return root_->OnJoinable();
}

BundleProxy::BundleProxy(Bundle* bundle)
    : bundle_(bundle),
      proxy_(new Fiber(Fiber::BundleProxyFiberType(), bundle->root(),
                       bundle->root()->options())) {}

void BundleProxy::Finished() {
  finished_ = true;
  proxy_->MarkFinished();  // may free the proxy's fiber
}

namespace {

// The state that the copies of one starter share.
struct StarterState {
  explicit StarterState(Fiber* fiber) : fiber(fiber) {}
  ~StarterState() {
    const bool check = called.load(std::memory_order_acquire);
    CHECK(check).AtLocation("util/functional/callable_once_internal", 34)
        << "Functor was never called.";
  }

  Fiber* const fiber;
  std::atomic<bool> called{false};
};

std::function<void()> MakeStarter(const FiberOptions& options,
                                  std::function<void()> fn,
                                  Fiber* current_fiber) {
  auto state = std::make_shared<StarterState>(
      new Fiber(Fiber::AsyncFiberType(), current_fiber,
                Fiber::Function(std::move(fn)), options));
  return [state] {
    const bool called = state->called.exchange(true, std::memory_order_acq_rel);
    CHECK(!called).AtLocation("util/functional/callable_once_internal", 57)
        << "Functor was already called";
    state->fiber->AsyncStart();
  };
}

}  // namespace

std::function<void()> ChildFiberScoped(const FiberOptions& options,
                                       std::function<void()> fn) {
  Fiber* current_fiber = FiberHelpers::CurrentFiberOrNull();
  if (current_fiber == nullptr) {
    ABSL_RAW_LOG(FATAL, "Check %s failed: %s", "current_fiber != nullptr",
                 "The current context must be Fiber::IsFiber()");
  }
  return MakeStarter(options, std::move(fn), current_fiber);
}

std::function<void()> ChildFiberScoped(std::function<void()> fn) {
  Fiber* current_fiber = FiberHelpers::CurrentFiberOrNull();
  if (current_fiber == nullptr) {
    ABSL_RAW_LOG(FATAL, "Check %s failed: %s", "current_fiber != nullptr",
                 "The current context must be Fiber::IsFiber()");
  }
  return MakeStarter(current_fiber->options(), std::move(fn), current_fiber);
}

DistinctFiberScope::DistinctFiberScope(const FiberOptions& options)
    : saved_(FiberHelpers::CurrentFiberOrNull()),
      fiber_(Fiber::DynamicFiberType(), options) {
  FiberHelpers::SwapCurrentFiber(&fiber_);
}

DistinctFiberScope::~DistinctFiberScope() {
  FiberHelpers::SwapCurrentFiber(saved_);
  // The embedded fiber's destructor waits for the scope's children.
}

bool Cancelled() {
  const Fiber* fiber = FiberHelpers::CurrentFiberOrNull();
  return fiber != nullptr && fiber->Cancelled();
}

Case OnCancel() { return Fiber::Current()->OnCancel(); }

bool CancellableSleepUntil(util::Clock* clock, absl::Time t) {
  return SelectUntil(clock, t, CaseArray{OnCancel()}) < 0;
}

bool CancellableSleepUntil(absl::Time t) {
  return CancellableSleepUntil(nullptr, t);
}

bool CancellableSleepFor(util::Clock* clock, absl::Duration d) {
  const absl::Time now = clock != nullptr ? clock->TimeNow() : absl::Now();
  return CancellableSleepUntil(clock, now + d);
}

bool CancellableSleepFor(absl::Duration d) {
  return CancellableSleepFor(nullptr, d);
}

bool SleepUnlessCancelled(util::Clock* clock, absl::Duration d) {
  return CancellableSleepFor(clock, d);
}

bool SleepUnlessCancelled(absl::Duration d) {
  return CancellableSleepFor(nullptr, d);
}

}  // namespace thread
