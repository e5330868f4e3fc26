// Grouping and scoping tools over fibers:
//  - Bundle: detached child fibers started one by one and joined at once;
//  - BundleProxy: a group that joins itself once its owner declared it
//    finished and its last member has ended;
//  - ChildFiberScoped: a child fiber started later by a callable that must
//    be called exactly once;
//  - DistinctFiberScope: a fresh fiber identity for the calling thread.
//
//   thread::Bundle bundle;
//   for (Item& item : items) bundle.Add([&item] { Process(&item); });
//   bundle.JoinAll();
#ifndef THREAD_FIBER_BUNDLE_H_
#define THREAD_FIBER_BUNDLE_H_

#include <functional>
#include <utility>

#include "absl/log/check.h"
#include "thread/fiber/fiber.h"
#include "thread/fiber/select.h"

namespace thread {

class Bundle {
 public:
  // Members take the current fiber's options.
  Bundle();
  explicit Bundle(const FiberOptions& options);
  Bundle(const Bundle&) = delete;
  Bundle& operator=(const Bundle&) = delete;
  // Dies when the bundle was not joined.
  ~Bundle();

  // Starts a member running `body`; it frees itself when the body ends.
  // Dies once the bundle is joined.
  template <typename F>
  void Add(F&& body) {
    new Fiber(Fiber::BundleFiberType(), root_,
              Fiber::Function(std::forward<F>(body)), root_->options());
  }

  // Whether the bundle's creator is the calling thread's fiber or one of
  // its ancestors.
  bool IsDescendantAdd() const;
  // Returns when every member has ended. Only the creator's fiber may call.
  void JoinAll();
  // Cancels every member, also those added later.
  void CancelAll();
  bool Cancelled() const;
  Case OnCancel();
  // Ends the bundle for additions and returns a case that becomes ready when
  // every member has ended; JoinAll() still has to be called.
  Case OnJoinable();

  Fiber* root() const { return root_; }

 private:
  Fiber* root_;
};

class BundleProxy {
 public:
  explicit BundleProxy(Bundle* bundle);
  BundleProxy(const BundleProxy&) = delete;
  BundleProxy& operator=(const BundleProxy&) = delete;
  // The proxy's fiber outlives the object until it frees itself.
  ~BundleProxy() = default;

  // Starts a member running `body`. Dies after Finished().
  template <typename F>
  void Add(F&& body) {
    CHECK(!finished_) << "BundleProxy::Add() after Finished()";
    Fiber* member = new Fiber(Fiber::AsyncFiberType(), proxy_,
                              Fiber::Function(std::forward<F>(body)),
                              proxy_->options());
    member->AsyncStart();
  }
  // No more members: the proxy's fiber frees itself once the last member
  // has ended, at once when there is none.
  void Finished();

 private:
  Bundle* bundle_;
  Fiber* proxy_;
  bool finished_ = false;
};

// Creates a child of the current fiber that runs `fn` once the returned
// starter is called. The starter (copies share one state) must be called
// exactly once. Dies outside a fiber.
std::function<void()> ChildFiberScoped(const FiberOptions& options,
                                       std::function<void()> fn);
// With the current fiber's options.
std::function<void()> ChildFiberScoped(std::function<void()> fn);

// Gives the calling thread a fresh fiber for the scope's length: fibers
// created inside are its children and inherit no cancellation or deadline
// from the outer fiber. The destructor waits until they are joined.
class DistinctFiberScope {
 public:
  explicit DistinctFiberScope(const FiberOptions& options = FiberOptions());
  DistinctFiberScope(const DistinctFiberScope&) = delete;
  DistinctFiberScope& operator=(const DistinctFiberScope&) = delete;
  ~DistinctFiberScope();

  Fiber* fiber() { return &fiber_; }

 private:
  Fiber* const saved_;
  Fiber fiber_;
};

}  // namespace thread

#endif  // THREAD_FIBER_BUNDLE_H_
