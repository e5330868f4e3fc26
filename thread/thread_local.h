// ThreadLocal<T>: a variable with its own value in every thread. A thread's
// value is made on its first access by cloning the variable's prototype and
// lives until the thread exits or the variable is destroyed, whichever comes
// first. After the first access a read is a bounds check and two loads.
//
//   static ThreadLocal<bool>* is_executing = new ThreadLocal<bool>(false);
//   if (!is_executing->get()) is_executing->set(true);
//
// A variable must not be destroyed while other threads still use it.
#ifndef THREAD_THREAD_LOCAL_H_
#define THREAD_THREAD_LOCAL_H_

#include <atomic>
#include <cstdint>
#include <vector>

#include "absl/base/attributes.h"
#include "absl/types/span.h"

namespace thread {
namespace local {
namespace internal {

class Instance;
class ThreadInfo;

// A node of a variable's circular list of per-thread instances. The list
// head is a node without an instance.
struct InstanceLink {
  InstanceLink* next = nullptr;
  InstanceLink* prev = nullptr;
  Instance* instance = nullptr;
};

// One variable's value in one thread (or the variable's prototype).
class Instance {
 public:
  Instance() { link.instance = this; }
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;
  // A new instance with a fresh value, owned by the caller.
  virtual Instance* Clone() = 0;
  virtual ~Instance() = default;

  void Ref() const { refs.fetch_add(1, std::memory_order_relaxed); }
  // Deletes the instance when this was the last reference.
  void Unref() const;

  InstanceLink link;
  void* value = nullptr;
  // The table of the owning thread; null in a prototype.
  ThreadInfo* owner = nullptr;
  mutable std::atomic<int32_t> refs{1};
};

// The instances of one thread, indexed by variable id.
class ThreadInfo {
 public:
  ThreadInfo() = default;
  ThreadInfo(const ThreadInfo&) = delete;
  ThreadInfo& operator=(const ThreadInfo&) = delete;
  // Thread exit: unlinks and releases every instance of the thread.
  ~ThreadInfo();

  std::vector<Instance*> instances;
};

// The untyped engine of one variable.
class Var {
 public:
  // Takes the prototype's one reference.
  explicit Var(Instance* prototype);
  Var(const Var&) = delete;
  Var& operator=(const Var&) = delete;
  ~Var();

  // The calling thread's value, made on first use.
  ABSL_ATTRIBUTE_ALWAYS_INLINE void* Get() {
    absl::Span<Instance*>* span = &per_thread_instances_;
    if (static_cast<uint64_t>(id_) < span->size()) {
      Instance* instance = (*span)[id_];
      if (instance != nullptr) return instance->value;
    }
    return SlowGet(span);
  }
  void* SlowGet(absl::Span<Instance*>* span);

  // Appends every live per-thread instance with one reference added; the
  // caller drops them with Unref().
  void CopyInstances(std::vector<const Instance*>* out) const;

  int64_t id() const { return id_; }

  // A view of the calling thread's table; empty until its first slow path.
  // Defined here, so that readers see its constant initialisation and use
  // the slot directly, not through a TLS wrapper call: GCC 12 under
  // -fsanitize=null miscompiles the null check of the wrapper's result in
  // large callers (it tests stale flags) and reports a null that is not there.
  static inline thread_local absl::Span<Instance*> per_thread_instances_;

 private:
  int64_t id_;
  Instance* prototype_;
  InstanceLink* instances_ = nullptr;
};

template <typename T>
class TypedInstance : public Instance {
 public:
  explicit TypedInstance(const T& prototype) : data_(prototype) {
    value = &data_;
  }
  Instance* Clone() override { return new TypedInstance(data_); }

 private:
  T data_;
};

}  // namespace internal
}  // namespace local
}  // namespace thread

template <typename T>
class ThreadLocal {
 public:
  // Each thread starts with a value-initialised T.
  ThreadLocal() : var_(new thread::local::internal::TypedInstance<T>(T())) {}
  // Each thread starts with a copy of `prototype`.
  explicit ThreadLocal(const T& prototype)
      : var_(new thread::local::internal::TypedInstance<T>(prototype)) {}
  ThreadLocal(const ThreadLocal&) = delete;
  ThreadLocal& operator=(const ThreadLocal&) = delete;

  T* pointer() { return static_cast<T*>(var_.Get()); }
  const T& get() { return *pointer(); }
  void set(const T& value) { *pointer() = value; }

  thread::local::internal::Var* var() { return &var_; }

 private:
  thread::local::internal::Var var_;
};

#endif  // THREAD_THREAD_LOCAL_H_
