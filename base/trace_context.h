// The tracing part of an execution context: request ids, trace flags, the
// thread status text, the census handle and an optional counted reference to
// a tracer. Contexts are copied into threads and fibers and swapped in and
// out as work moves between them.
#ifndef BASE_TRACE_CONTEXT_H_
#define BASE_TRACE_CONTEXT_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "absl/types/optional.h"
#include "base/census_handle.h"

namespace base {
class Tracer;
}  // namespace base

class TraceContext {
 public:
  // Trace mask bits.
  static constexpr uint32_t kInterestingBit = 0x1;
  static constexpr uint32_t kLevelBit = 0x800;
  static constexpr uint32_t kInitiatorValidBit = 0x8000;

  TraceContext() = default;
  // Copies take a tracer and a census reference of their own (CopyTo).
  TraceContext(const TraceContext& other) { other.CopyTo(this); }
  TraceContext& operator=(const TraceContext& other) {
    other.CopyTo(this);
    return *this;
  }
  // Moves take over the tracer and census handle; the source keeps its ids,
  // thread status and mask.
  TraceContext(TraceContext&& other) noexcept;
  TraceContext& operator=(TraceContext&& other) noexcept;
  ~TraceContext() { AbandonTracer(); }

  uint64_t rpc_id() const { return rpc_id_; }
  uint64_t parent_rpc_id() const { return parent_rpc_id_; }
  uint64_t global_id() const { return global_id_; }
  uint32_t mask() const { return mask_; }
  base::Tracer* tracer() const { return tracer_; }
  const VANTRx_CensusHandle& census_handle() const { return census_handle_; }
  VANTRx_CensusHandle* mutable_census_handle() { return &census_handle_; }
  // The text is owned elsewhere; only the pointer is kept.
  const char* thread_status() const { return thread_status_; }
  void set_thread_status(const char* status) { thread_status_ = status; }

  // Changing an id detaches the context from its tracer.
  void set_rpc_id(uint64_t id);
  void set_parent_rpc_id(uint64_t id);
  void set_global_id(uint64_t id);

  // One more reference on the attached tracer, which must exist.
  void RefTracer();
  // Keeps the tracer's mask, detaches and drops the reference.
  void AbandonTracer();
  // References `t` first, then abandons the old tracer; no-op for the same.
  void ReplaceTracer(base::Tracer* t);
  // Gives `t` this context's ids and mask, then attaches it.
  void AdoptTracer(base::Tracer* t);

  // Makes `other` a copy of this context, tracer reference included.
  void CopyTo(TraceContext* other) const;
  // Copies the calling thread's current trace context into this one.
  void FromThread();
  // Exchanges every member; no reference changes.
  void Swap(TraceContext* other);
  // Takes `saved`'s values back after a swap: `saved` then holds the tracer
  // this context had, so destroying it releases that reference once.
  void RestoreFrom(TraceContext* saved);
  // Abandons the tracer and zeroes everything.
  void Reset();

  // mask = (mask & ~clear) | set, on the tracer too when one is attached.
  void UpdateMask(uint32_t set, uint32_t clear);
  // The attached tracer's mask; a tracer must be attached.
  uint32_t TracerMask() const;
  // <= 0 off, 2 sets 0x801, other positive levels 0x800 without 0x1.
  void SetTraceLevel(int level);

  absl::optional<uint64_t> initiator_id() const;
  absl::optional<uint64_t> inverse_sampling_probability() const;

  // "[rpc_id: 0x..., parent_rpc_id: 0x..., global_id: 0x..., mask: 0x...]",
  // truncated to `size`; allocates nothing.
  void SignalSafeDebugString(char* buffer, size_t size) const;
  std::string DebugString() const;

  static base::Tracer* GetNoopTracer();

 private:
  // The tracer's mask while one is attached, else our own.
  uint32_t EffectiveMask() const;

  uint64_t rpc_id_ = 0;
  uint64_t parent_rpc_id_ = 0;
  uint64_t global_id_ = 0;
  const char* thread_status_ = nullptr;
  base::Tracer* tracer_ = nullptr;
  uint32_t mask_ = 0;
  VANTRx_CensusHandle census_handle_;
};

#endif  // BASE_TRACE_CONTEXT_H_
