// Callables that run a Closure, for APIs that take callables
// (absl::AnyInvocable, std::function).
//
//   executor->Schedule(util::functional::FromCallback(closure));
//
// A repeatable closure is only borrowed: it runs on every call and its
// holder keeps it. A one-shot closure is owned: it runs once, and a callable
// dropped without running deletes it.
#ifndef UTIL_FUNCTIONAL_FROM_CALLBACK_H_
#define UTIL_FUNCTIONAL_FROM_CALLBACK_H_

#include <functional>
#include <memory>
#include <utility>

#include "absl/log/check.h"
#include "base/callback.h"

namespace util {
namespace functional {
namespace internal {

template <typename C, typename Signature>
class CallbackFunctorImpl;
template <typename C, typename Signature>
class OwningCallbackFunctorImpl;

// Runs a callback it does not own.
template <typename C, typename R, typename... Args>
class CallbackFunctorImpl<C, R(Args...)> {
 public:
  explicit CallbackFunctorImpl(C* callback) : callback_(callback) {}
  R operator()(Args... args) const {
    return callback_->Run(std::forward<Args>(args)...);
  }

 private:
  C* callback_;
};

// Owns a callback; copies share it. A one-shot callback is released before
// it runs (it deletes itself); one still held when the last copy goes is
// deleted.
template <typename C, typename R, typename... Args>
class OwningCallbackFunctorImpl<C, R(Args...)> {
 public:
  explicit OwningCallbackFunctorImpl(C* callback)
      : callback_(std::make_shared<std::unique_ptr<C>>(callback)) {}
  R operator()(Args... args) const {
    C* callback = callback_->get();
    CHECK(callback != nullptr) << "One-shot callback run twice";
    if (!callback->IsRepeatable()) callback_->release();
    return callback->Run(std::forward<Args>(args)...);
  }

 private:
  std::shared_ptr<std::unique_ptr<C>> callback_;
};

}  // namespace internal

// A callable running `closure`: borrowing a repeatable closure, owning a
// one-shot one.
inline std::function<void()> FromCallback(Closure* closure) {
  if (closure->IsRepeatable()) {
    return internal::CallbackFunctorImpl<Closure, void()>(closure);
  }
  return internal::OwningCallbackFunctorImpl<Closure, void()>(closure);
}

}  // namespace functional
}  // namespace util

#endif  // UTIL_FUNCTIONAL_FROM_CALLBACK_H_
