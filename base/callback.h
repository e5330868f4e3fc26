// Closure and its typed relatives: units of work handed to executors, thread
// pools, timers and registries.
//
// A callback is either one-shot or permanent:
// - one-shot (NewCallback): runs once, in the execution context of the thread
//   that made it, and deletes itself when run;
// - permanent (NewPermanentCallback): answers IsRepeatable() true, runs any
//   number of times in the runner's context, and whoever holds it deletes it.
//
// The first arguments of the target are bound when the callback is made; the
// rest are given to Run():
//   Closure* c = NewCallback(&counter, &Counter::Add, 5);  // counter.Add(5)
//   Callback1<int>* cb = NewPermanentCallback(&Log, "x");  // Log("x", arg)
//   ResultCallback<bool>* test = NewPermanentCallback(&IsDone, shard);
#ifndef BASE_CALLBACK_H_
#define BASE_CALLBACK_H_

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

#include "base/context.h"

class Closure {
 public:
  Closure() = default;
  Closure(const Closure&) = delete;
  Closure& operator=(const Closure&) = delete;
  virtual ~Closure() = default;

  virtual bool IsRepeatable() const { return false; }
  // Stops the process when the closure is one-shot; for operations that run
  // it more than once (e.g. periodic timers).
  virtual void CheckIsRepeatable() const {}
  virtual void Run() = 0;
  // Out of line so that the class's virtual table has one home.
  virtual void UnusedKeyMethod();
};

struct CallbackUtils_ {
  // Fatal: "A <kind> made with NewCallback() is not a repeatable callback!".
  [[noreturn]] static void FailIsRepeatable(const char* kind);
};

namespace base {
namespace callback_internal {

// The operations every typed callback interface has.
template <typename R, typename... Args>
class CallbackInterface {
 public:
  CallbackInterface() = default;
  CallbackInterface(const CallbackInterface&) = delete;
  CallbackInterface& operator=(const CallbackInterface&) = delete;
  virtual ~CallbackInterface() = default;

  virtual bool IsRepeatable() const { return false; }
  virtual void CheckIsRepeatable() const {}
  virtual R Run(Args... args) = 0;
};

}  // namespace callback_internal
}  // namespace base

template <typename A1>
class Callback1 : public base::callback_internal::CallbackInterface<void, A1> {
};
template <typename A1, typename A2>
class Callback2
    : public base::callback_internal::CallbackInterface<void, A1, A2> {};

template <typename R>
class ResultCallback : public base::callback_internal::CallbackInterface<R> {};
template <typename R, typename A1>
class ResultCallback1
    : public base::callback_internal::CallbackInterface<R, A1> {};
template <typename R, typename A1, typename A2>
class ResultCallback2
    : public base::callback_internal::CallbackInterface<R, A1, A2> {};
template <typename R, typename A1, typename A2, typename A3>
class ResultCallback3
    : public base::callback_internal::CallbackInterface<R, A1, A2, A3> {};
template <typename R, typename A1, typename A2, typename A3, typename A4>
class ResultCallback4
    : public base::callback_internal::CallbackInterface<R, A1, A2, A3, A4> {};
template <typename R, typename A1, typename A2, typename A3, typename A4,
          typename A5>
class ResultCallback5
    : public base::callback_internal::CallbackInterface<R, A1, A2, A3, A4,
                                                         A5> {};

namespace base {
namespace callback_internal {

template <typename... T>
struct TypeList {};

// The interface a callback with result R and Run() arguments Args has.
template <typename R, typename Args>
struct InterfaceFor;
template <>
struct InterfaceFor<void, TypeList<>> {
  using type = Closure;
};
template <typename A1>
struct InterfaceFor<void, TypeList<A1>> {
  using type = Callback1<A1>;
};
template <typename A1, typename A2>
struct InterfaceFor<void, TypeList<A1, A2>> {
  using type = Callback2<A1, A2>;
};
template <typename R>
struct InterfaceFor<R, TypeList<>> {
  using type = ResultCallback<R>;
};
template <typename R, typename A1>
struct InterfaceFor<R, TypeList<A1>> {
  using type = ResultCallback1<R, A1>;
};
template <typename R, typename A1, typename A2>
struct InterfaceFor<R, TypeList<A1, A2>> {
  using type = ResultCallback2<R, A1, A2>;
};
template <typename R, typename A1, typename A2, typename A3>
struct InterfaceFor<R, TypeList<A1, A2, A3>> {
  using type = ResultCallback3<R, A1, A2, A3>;
};
template <typename R, typename A1, typename A2, typename A3, typename A4>
struct InterfaceFor<R, TypeList<A1, A2, A3, A4>> {
  using type = ResultCallback4<R, A1, A2, A3, A4>;
};
template <typename R, typename A1, typename A2, typename A3, typename A4,
          typename A5>
struct InterfaceFor<R, TypeList<A1, A2, A3, A4, A5>> {
  using type = ResultCallback5<R, A1, A2, A3, A4, A5>;
};

// Splits a parameter list after its first N types: `front` are the bound
// parameters, `back` the ones Run() takes.
template <size_t N, typename Front, typename Back>
struct Split {
  static_assert(N == 0, "more values bound than the target takes");
  using front = Front;
  using back = Back;
};
template <size_t N, typename... F, typename H, typename... T>
struct Split<N, TypeList<F...>, TypeList<H, T...>>
    : Split<N - 1, TypeList<F..., H>, TypeList<T...>> {};
template <typename... F, typename H, typename... T>
struct Split<0, TypeList<F...>, TypeList<H, T...>> {
  using front = TypeList<F...>;
  using back = TypeList<H, T...>;
};

// Calls a member function (possibly virtual) of an object.
template <typename T, typename Method>
struct MemberTarget {
  template <typename... A>
  decltype(auto) operator()(A&&... args) const {
    return (object->*method)(std::forward<A>(args)...);
  }
  T* object;
  Method method;
};

// Calls a free function.
template <typename Function>
struct FunctionTarget {
  template <typename... A>
  decltype(auto) operator()(A&&... args) const {
    return function(std::forward<A>(args)...);
  }
  Function function;
};

// A target with its bound values. One-shot (del) adapters copy the creating
// thread's context and run in it; permanent ones keep an empty context and
// run in the caller's.
template <bool del, typename R, typename Target, typename Bound,
          typename Args>
class BoundResultCallback;

template <bool del, typename R, typename Target, typename... Bound,
          typename... Args>
class BoundResultCallback<del, R, Target, TypeList<Bound...>,
                          TypeList<Args...>>
    final : public InterfaceFor<R, TypeList<Args...>>::type {
 public:
  template <typename... B>
  explicit BoundResultCallback(Target target, B&&... bound)
      : context_(del ? Context(Context::kThreadInit)
                     : Context(Context::kDefaultInit)),
        target_(target),
        bound_(std::forward<B>(bound)...) {}

  bool IsRepeatable() const override { return !del; }
  void CheckIsRepeatable() const override {
    if (del) CallbackUtils_::FailIsRepeatable("Closure");
  }

  R Run(Args... args) override {
    if constexpr (del) {
      SwapCurrentContext(&context_);
      // Restores the caller's context and frees the callback once the
      // target has returned (its result already copied out).
      struct Finish {
        ~Finish() {
          RestoreCurrentContext(&self->context_);
          delete self;
        }
        BoundResultCallback* self;
      } finish{this};
      return Call(std::index_sequence_for<Bound...>(),
                  std::forward<Args>(args)...);
    } else {
      return Call(std::index_sequence_for<Bound...>(),
                  std::forward<Args>(args)...);
    }
  }

 private:
  template <size_t... I>
  R Call(std::index_sequence<I...>, Args&&... args) {
    return target_(std::get<I>(bound_)..., std::forward<Args>(args)...);
  }

  Context context_;
  Target target_;
  std::tuple<std::decay_t<Bound>...> bound_;
};

template <bool del, typename R, typename Target, typename Params,
          typename... Bound>
auto MakeCallback(Target target, Bound&&... bound) {
  using Parts = Split<sizeof...(Bound), TypeList<>, Params>;
  using Interface = typename InterfaceFor<R, typename Parts::back>::type;
  Interface* callback =
      new BoundResultCallback<del, R, Target, typename Parts::front,
                              typename Parts::back>(
          target, std::forward<Bound>(bound)...);
  return callback;
}

}  // namespace callback_internal
}  // namespace base

// One-shot callbacks of a member function, a const member function or a free
// function, the first values bound.
template <typename T1, typename T2, typename R, typename... Params,
          typename... Bound>
auto NewCallback(T1* object, R (T2::*method)(Params...), Bound&&... bound) {
  using Target =
      base::callback_internal::MemberTarget<T1, R (T2::*)(Params...)>;
  return base::callback_internal::MakeCallback<
      true, R, Target, base::callback_internal::TypeList<Params...>>(
      Target{object, method}, std::forward<Bound>(bound)...);
}
template <typename T1, typename T2, typename R, typename... Params,
          typename... Bound>
auto NewCallback(const T1* object, R (T2::*method)(Params...) const,
                 Bound&&... bound) {
  using Target = base::callback_internal::MemberTarget<
      const T1, R (T2::*)(Params...) const>;
  return base::callback_internal::MakeCallback<
      true, R, Target, base::callback_internal::TypeList<Params...>>(
      Target{object, method}, std::forward<Bound>(bound)...);
}
template <typename R, typename... Params, typename... Bound>
auto NewCallback(R (*function)(Params...), Bound&&... bound) {
  using Target = base::callback_internal::FunctionTarget<R (*)(Params...)>;
  return base::callback_internal::MakeCallback<
      true, R, Target, base::callback_internal::TypeList<Params...>>(
      Target{function}, std::forward<Bound>(bound)...);
}

// The permanent forms.
template <typename T1, typename T2, typename R, typename... Params,
          typename... Bound>
auto NewPermanentCallback(T1* object, R (T2::*method)(Params...),
                          Bound&&... bound) {
  using Target =
      base::callback_internal::MemberTarget<T1, R (T2::*)(Params...)>;
  return base::callback_internal::MakeCallback<
      false, R, Target, base::callback_internal::TypeList<Params...>>(
      Target{object, method}, std::forward<Bound>(bound)...);
}
template <typename T1, typename T2, typename R, typename... Params,
          typename... Bound>
auto NewPermanentCallback(const T1* object, R (T2::*method)(Params...) const,
                          Bound&&... bound) {
  using Target = base::callback_internal::MemberTarget<
      const T1, R (T2::*)(Params...) const>;
  return base::callback_internal::MakeCallback<
      false, R, Target, base::callback_internal::TypeList<Params...>>(
      Target{object, method}, std::forward<Bound>(bound)...);
}
template <typename R, typename... Params, typename... Bound>
auto NewPermanentCallback(R (*function)(Params...), Bound&&... bound) {
  using Target = base::callback_internal::FunctionTarget<R (*)(Params...)>;
  return base::callback_internal::MakeCallback<
      false, R, Target, base::callback_internal::TypeList<Params...>>(
      Target{function}, std::forward<Bound>(bound)...);
}

#endif  // BASE_CALLBACK_H_
