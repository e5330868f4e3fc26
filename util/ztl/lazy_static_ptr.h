// A pointer to an object built on first use from stored constructor
// arguments and never freed; safe to declare as a static (it is constant
// initialised) and to read from any thread:
//
//   static ztl::LazyStaticPtr<const Traits, int, int> kTraits(64, 20);
//   int size = kTraits->digest_size();
#ifndef UTIL_ZTL_LAZY_STATIC_PTR_H_
#define UTIL_ZTL_LAZY_STATIC_PTR_H_

#include <atomic>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

#include "base/once.h"

namespace ztl {

template <typename T, typename... Args>
class LazyStaticPtr {
 public:
  constexpr explicit LazyStaticPtr(Args... args) : args_(args...) {}
  LazyStaticPtr(const LazyStaticPtr&) = delete;
  LazyStaticPtr& operator=(const LazyStaticPtr&) = delete;

  T* get() const {
    QuillonOnceInitArg(&once_, &Build, this);
    return ptr_;
  }
  T& operator*() const { return *get(); }
  T* operator->() const { return get(); }

 private:
  static void Build(const LazyStaticPtr* self) {
    self->ptr_ = std::apply(
        [](const Args&... args) { return new std::remove_const_t<T>(args...); },
        self->args_);
  }

  std::tuple<Args...> args_;
  mutable T* ptr_ = nullptr;
  mutable std::atomic<uint32_t> once_{0};
};

}  // namespace ztl

#endif  // UTIL_ZTL_LAZY_STATIC_PTR_H_
