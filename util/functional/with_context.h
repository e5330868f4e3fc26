// A callable that carries the execution context of the thread that made it
// and runs its inner callable in that context.
#ifndef UTIL_FUNCTIONAL_WITH_CONTEXT_H_
#define UTIL_FUNCTIONAL_WITH_CONTEXT_H_

#include <utility>

#include "base/context.h"

namespace util {
namespace functional {
namespace internal {

template <typename F>
class WithContextFunctorImpl {
 public:
  explicit WithContextFunctorImpl(F fn)
      : context_(base::Context::kInitFromThread), fn_(std::move(fn)) {}

  void operator()() && {
    base::WithContext scope(context_);
    std::move(fn_)();
  }

 private:
  base::Context context_;
  F fn_;
};

}  // namespace internal

// `fn` bound to the calling thread's current context.
template <typename F>
internal::WithContextFunctorImpl<F> WithCurrentContext(F fn) {
  return internal::WithContextFunctorImpl<F>(std::move(fn));
}

}  // namespace functional
}  // namespace util

#endif  // UTIL_FUNCTIONAL_WITH_CONTEXT_H_
