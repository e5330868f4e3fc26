// The execution context of a thread: the request-scoped state (trace context,
// a counted security object, a deadline) that travels with work hopping from
// one thread to another. Work captures a copy of the current context when it
// is queued and installs it on the thread that runs it; scope objects change
// one part of the current context for the length of a block.
//
// The current context is private to its thread; nothing here locks.
#ifndef BASE_CONTEXT_H_
#define BASE_CONTEXT_H_

#include <atomic>
#include <cstdint>
#include <memory>

#include "absl/time/time.h"
#include "base/census_handle.h"
#include "base/trace_context.h"

namespace security {
namespace context {
class SecurityContext;
}  // namespace context
}  // namespace security

namespace base {

class RefcountedSecurity;
namespace internal {
class MutableCurrentContext;
}  // namespace internal

class Context {
 public:
  enum DefaultInitType { kDefaultInit };
  enum ThreadInitType { kThreadInit };
  // Zero gives the default context; non-zero a copy of the current one.
  enum Initializer { kInitDefault = 0, kInitFromThread = 1 };

  // The base of security objects that contexts can share.
  class InternalSecurityBase {
   public:
    virtual ~InternalSecurityBase();
    // Takes ownership of this object and returns the object that contexts
    // built from it share (typically this object itself).
    virtual security::context::SecurityContext* ShareSecurityContext() = 0;
    virtual void UnusedKeyMethod();
  };

  // No ids, no thread status, no tracer, no security, infinite deadline.
  explicit Context(DefaultInitType) {}
  // A copy of the calling thread's current context.
  explicit Context(ThreadInitType);
  explicit Context(Initializer init);
  // Copies `trace` (references taken), adopts `security` without adding to
  // its count.
  Context(const TraceContext* trace, RefcountedSecurity* security,
          absl::Time deadline);

  Context(const Context& other);
  // The source keeps its ids, status, mask and deadline but loses its
  // tracer, census handle and security.
  Context(Context&& other) noexcept;
  Context& operator=(const Context& other);
  Context& operator=(Context&& other) noexcept;
  ~Context();

  absl::Time deadline() const { return deadline_; }
  // The security object inside the counted holder, or null.
  security::context::SecurityContext* security() const;
  const char* thread_status() const { return trace_.thread_status(); }
  void set_thread_status(const char* status) {
    trace_.set_thread_status(status);
  }
  const TraceContext& trace_context() const { return trace_; }

  // Exchanges everything with `other`; no reference changes.
  void Swap(Context* other);
  // Each exchanges one member with the caller's variable.
  void SwapSecurity(RefcountedSecurity** security);
  void SwapDeadline(absl::Time* deadline);
  void SwapCensusHandle(VANTRx_CensusHandle* handle);
  // Takes `saved`'s values back after a swap; `saved` is left holding the
  // references this context had, released once when it is destroyed.
  void RestoreFrom(Context* saved);

 private:
  friend class SecurityAccess;
  friend class CensusAccess;
  friend class ContextBuilder;
  friend class internal::MutableCurrentContext;

  TraceContext trace_;
  RefcountedSecurity* security_ = nullptr;
  absl::Time deadline_ = absl::InfiniteFuture();
};

// A counted holder of a security object, which it owns.
class RefcountedSecurity {
 public:
  explicit RefcountedSecurity(security::context::SecurityContext* security)
      : security_(security) {}
  RefcountedSecurity(const RefcountedSecurity&) = delete;
  RefcountedSecurity& operator=(const RefcountedSecurity&) = delete;
  ~RefcountedSecurity();

  security::context::SecurityContext* security() const { return security_; }
  int32_t ref_count() const {
    return ref_count_.load(std::memory_order_relaxed);
  }

 private:
  friend class SecurityAccess;

  security::context::SecurityContext* security_;
  std::atomic<int32_t> ref_count_{1};
};

// The calling thread's context, created on first use.
Context& CurrentContext();
// Exchanges `context` with the current one, member by member.
void SwapCurrentContext(Context* context);
// Puts the context parked by SwapCurrentContext back.
void RestoreCurrentContext(Context* saved);
void SwapCurrentTraceContext(TraceContext* trace);
void RestoreCurrentTraceContextFrom(TraceContext* saved);
// The current context, or null when the thread has none. Never allocates,
// so signal handlers may call it.
const Context* CurrentTraceContextNoAlloc();
// The current thread status, or null without a context. Never allocates.
const char* CurrentThreadStatus();
void SetCurrentThreadStatus(const char* status);
// One process-wide default context, never destroyed.
const Context& BackgroundContext();
// The census root of the current context (null without a census library).
// Never allocates.
const void* GetCensusRootIdentifierSignalSafe();

namespace internal {
class MutableCurrentContext {
 public:
  // The current context's trace part, for change in place.
  static TraceContext* MutableCurrentTrace();
};
}  // namespace internal

class SecurityAccess {
 public:
  static void SwapCurrentSecurity(RefcountedSecurity** security);
  // A new holder with count 1 around `security`.
  static RefcountedSecurity* RefSecurity(
      security::context::SecurityContext* security);
  // Drops one reference; null is ignored.
  static void UnrefSecurity(RefcountedSecurity* security);
  static RefcountedSecurity* RefIfNotNull(RefcountedSecurity* security);
  static RefcountedSecurity* GetSecurity(const Context& context);
  static security::context::SecurityContext* ExtractSecurityContext(
      RefcountedSecurity* security);
};

class CensusAccess {
 public:
  static const VANTRx_CensusHandle& GetCurrentHandle();
  static void SwapCurrentHandle(VANTRx_CensusHandle* handle);
};

// Installs a copy of a context for the scope's length.
class WithContext {
 public:
  explicit WithContext(const Context& context);
  explicit WithContext(Context&& context);
  WithContext(const WithContext&) = delete;
  WithContext& operator=(const WithContext&) = delete;
  ~WithContext();

 private:
  Context saved_;
};

// Shortens the current deadline for the scope's length; a later or equal
// deadline changes nothing.
class WithDeadline {
 public:
  explicit WithDeadline(absl::Time deadline);
  WithDeadline(const WithDeadline&) = delete;
  WithDeadline& operator=(const WithDeadline&) = delete;
  ~WithDeadline();

 private:
  bool installed_ = false;
  absl::Time saved_;
};

class WithCensusHandle {
 public:
  explicit WithCensusHandle(const VANTRx_CensusHandle& handle);
  explicit WithCensusHandle(VANTRx_CensusHandle&& handle);
  WithCensusHandle(const WithCensusHandle&) = delete;
  WithCensusHandle& operator=(const WithCensusHandle&) = delete;
  ~WithCensusHandle();

 private:
  VANTRx_CensusHandle saved_;
};

class WithThreadStatus {
 public:
  explicit WithThreadStatus(const char* status);
  WithThreadStatus(const WithThreadStatus&) = delete;
  WithThreadStatus& operator=(const WithThreadStatus&) = delete;
  ~WithThreadStatus();

 private:
  const char* saved_;
};

// Builds a context from a base context with some parts replaced.
class ContextBuilder {
 public:
  explicit ContextBuilder(const Context& base) : base_(base) {}
  ContextBuilder(const ContextBuilder&) = delete;
  ContextBuilder& operator=(const ContextBuilder&) = delete;
  // Deletes a pending security object that no build consumed.
  ~ContextBuilder();

  // Takes ownership; replaces (and deletes) one adopted earlier. Null makes
  // the built context carry no security.
  void adopt_security_context(security::context::SecurityContext* security);
  // `trace` must live until the build.
  void set_trace_context(const TraceContext& trace) { trace_ = &trace; }
  void set_deadline(absl::Time deadline) {
    has_deadline_ = true;
    deadline_ = deadline;
  }

  // A new context owned by the caller.
  std::unique_ptr<Context> Build();
  Context BuildValue();

 private:
  RefcountedSecurity* BuildSecurity();

  const Context& base_;
  security::context::SecurityContext* pending_security_ = nullptr;
  bool has_security_ = false;
  bool has_deadline_ = false;
  const TraceContext* trace_ = nullptr;
  absl::Time deadline_;
};

}  // namespace base

namespace security {
namespace context {
// The security objects that contexts carry; the program defines no concrete
// type.
class SecurityContext : public base::Context::InternalSecurityBase {
 public:
  ~SecurityContext() override;
};
}  // namespace context
}  // namespace security

namespace stats_census {
namespace weak {

// An async-signal-safe read of the calling thread's request-tracing root.
struct RootInfo {
  uint64_t root_id;
  int64_t start_time_unix_nanos;
  uint64_t extra;
};

// Forward to the census library's exports; without one they answer null and
// false.
const void* GetRootIdentifierSignalSafe(const VANTRx_CensusHandle& handle);
bool GetRootInfoSignalSafe(RootInfo* info);

}  // namespace weak
}  // namespace stats_census

#endif  // BASE_CONTEXT_H_
