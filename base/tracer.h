// Tracers collect the trace output of a request. A tracer is shared by the
// contexts that refer to it and counts their references; it is deleted only
// after it has been stopped. The program itself attaches none: the only
// concrete tracer is the no-op tracer.
#ifndef BASE_TRACER_H_
#define BASE_TRACER_H_

#include <atomic>
#include <cstdint>
#include <string>

#include "absl/functional/function_ref.h"
#include "absl/strings/string_view.h"
#include "absl/time/time.h"
#include "absl/types/optional.h"
#include "base/trace_context.h"

class IOBuffer;
namespace google {
namespace protobuf {
class MessageLite;
}  // namespace protobuf
}  // namespace google

namespace base {

class Tracer;

// Receives trace entries.
class TraceEntrySink {
 public:
  virtual ~TraceEntrySink() = default;
  virtual void Emit(int channel, absl::Time time, absl::string_view text) = 0;
  // Lets `formatter(arg, &text)` build the text, then emits it.
  virtual void EmitLazy(int channel, absl::Time time,
                        void (*formatter)(void* arg, std::string* text),
                        void* arg);
};

// Something whose entries a tracer can collect.
class TraceEntrySource {
 public:
  virtual ~TraceEntrySource() = default;
  virtual void EmitEntries(TraceEntrySink* sink) const = 0;
  virtual size_t ApproximateBytes() const = 0;
};

// Told about a tracer's trace when the tracer notifies its consumers.
class TraceConsumer {
 public:
  virtual ~TraceConsumer() = default;
  virtual void Consume(const Tracer& tracer) = 0;
  virtual void Detached(const Tracer& tracer) = 0;
};

// Annotations a concrete tracer keeps; opaque here.
class TraceAnnotationMap;

class Tracer {
 public:
  Tracer();
  // Takes the context's ids and effective mask; when the trace is wanted,
  // inherits the initiator id of the context's tracer (invalid without one).
  explicit Tracer(const TraceContext& context);
  Tracer(const Tracer&) = delete;
  Tracer& operator=(const Tracer&) = delete;
  // Dies when references are left.
  virtual ~Tracer();

  virtual void Attach(TraceEntrySource* source) = 0;
  virtual bool IsInteresting() const {
    return (mask() & TraceContext::kInterestingBit) != 0;
  }
  virtual void Detach(TraceEntrySource* source, bool last) = 0;
  virtual void SetMaxBytesToKeep(int bytes) = 0;
  virtual void SetMaxBytesToKeepPerEntry(int bytes) = 0;
  virtual std::string ToString() const = 0;
  virtual void EmitPreformattedHTML(IOBuffer* out) const {}
  virtual void EmitTraceEntrySources(TraceEntrySink* sink) const = 0;
  virtual std::string name() const = 0;
  virtual void SetErrorStatus() {}
  virtual int GetErrorStatus() const { return 0; }
  virtual TraceAnnotationMap* GetAnnotationMap() = 0;
  virtual void AttachTraceConsumer(TraceConsumer* consumer) = 0;
  // `format` writes into the buffer it is given and returns the text.
  virtual void ChannelPrintFormattedString(
      int channel,
      absl::FunctionRef<absl::string_view(char* buffer, size_t size)>
          format) = 0;
  virtual void NotifyTraceConsumers() = 0;
  virtual void ChannelPrintLiteral(int channel, const char* text) = 0;
  virtual void ChannelPrintStringView(int channel, absl::string_view text) = 0;
  virtual void ChannelPrintProto(
      int channel, const google::protobuf::MessageLite& message) = 0;
  // Zeroes every field, the reference count included.
  virtual void ResetForReuse() { InternalInit(); }
  // Runs when the last reference goes; a concrete tracer records its stop
  // there (stop_record_), after which the tracer can be deleted.
  virtual void StopUnreferenced() = 0;

  void Ref() { ref_count_.fetch_add(1, std::memory_order_relaxed); }
  void Unref() {
    if (ref_count_.fetch_sub(1, std::memory_order_acq_rel) == 1) UnrefSlow();
  }
  int ref_count() const { return ref_count_.load(std::memory_order_relaxed); }

  uint64_t rpc_id() const { return rpc_id_; }
  uint64_t parent_rpc_id() const { return parent_rpc_id_; }
  uint64_t global_id() const { return global_id_; }

  uint32_t mask() const { return mask_.load(std::memory_order_acquire); }
  // mask = (mask & ~clear) | set, atomically.
  void UpdateMask(uint32_t set, uint32_t clear);

  // 1 means invalid.
  uint64_t inherited_initiator_id() const { return inherited_initiator_id_; }
  void set_inherited_initiator_id(uint64_t id);
  void set_invalid_inherited_initiator_id() { inherited_initiator_id_ = 1; }
  // 0x300000000 plus the low 32 bits of the effective user id.
  void set_initiator_id();

  uint64_t inverse_sampling_probability() const {
    return inverse_sampling_probability_;
  }

  // Keeps the first stop time only.
  void set_stop_cycletime(int64_t t);
  int64_t stop_cycletime() const { return stop_cycletime_; }
  // Seconds from the start to the stop, or to now while running.
  double ElapsedSeconds() const;

 protected:
  void InternalInit();

  uint64_t inverse_sampling_probability_ = 0;
  int64_t start_cycletime_ = 0;
  // Non-zero once StopUnreferenced has recorded the stop.
  void* stop_record_ = nullptr;

 private:
  friend class ::TraceContext;

  // The last reference went: delete a stopped tracer, else stop it first.
  void UnrefSlow();

  uint64_t rpc_id_ = 0;
  uint64_t parent_rpc_id_ = 0;
  uint64_t global_id_ = 0;
  uint64_t inherited_initiator_id_ = 0;
  std::atomic<uint32_t> mask_{0};
  int64_t stop_cycletime_ = 0;
  std::atomic<int32_t> ref_count_{0};
};

// The one no-op tracer, created on first use and never destroyed.
Tracer* GetNoopTracer();

namespace internal {
// $DROVEL_USER_PROD_UID when it parses as a decimal number, else the
// effective user id; read once.
absl::optional<uint64_t> GetEffectiveUserId();
}  // namespace internal

}  // namespace base

#endif  // BASE_TRACER_H_
