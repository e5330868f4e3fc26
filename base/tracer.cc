#include "base/tracer.h"

#include <unistd.h>

#include <cstdlib>

#include "absl/base/call_once.h"
#include "absl/base/internal/cycleclock.h"
#include "absl/base/internal/raw_logging.h"
#include "absl/strings/numbers.h"
#include "base/walltime.h"

namespace base {

void TraceEntrySink::EmitLazy(int channel, absl::Time time,
                              void (*formatter)(void* arg, std::string* text),
                              void* arg) {
  std::string text;
  formatter(arg, &text);
  Emit(channel, time, text);
}

Tracer::Tracer() = default;

Tracer::Tracer(const TraceContext& context)
    : rpc_id_(context.rpc_id()),
      parent_rpc_id_(context.parent_rpc_id()),
      global_id_(context.global_id()) {
  const Tracer* parent = context.tracer();
  const uint32_t mask = parent != nullptr ? parent->mask() : context.mask();
  mask_.store(mask, std::memory_order_release);
  if ((mask & TraceContext::kInterestingBit) != 0) {
    inherited_initiator_id_ =
        parent != nullptr ? parent->inherited_initiator_id_ : 1;
  }
}

Tracer::~Tracer() {
  ABSL_RAW_CHECK(0 == ref_count_.load(std::memory_order_relaxed),
                 "Deleting a Tracer with a non-zero refcount");
}

void Tracer::InternalInit() {
  ref_count_.store(0, std::memory_order_relaxed);
  rpc_id_ = 0;
  parent_rpc_id_ = 0;
  global_id_ = 0;
  inherited_initiator_id_ = 0;
  mask_.store(0, std::memory_order_relaxed);
  inverse_sampling_probability_ = 0;
  start_cycletime_ = 0;
  stop_cycletime_ = 0;
  stop_record_ = nullptr;
}

void Tracer::UnrefSlow() {
  for (;;) {
    if (stop_record_ != nullptr) {
      delete this;
      return;
    }
    // Revive while stopping: consumers may take references meanwhile.
    ref_count_.fetch_add(1, std::memory_order_relaxed);
    StopUnreferenced();
    NotifyTraceConsumers();
    if (ref_count_.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  }
}

void Tracer::UpdateMask(uint32_t set, uint32_t clear) {
  uint32_t old = mask_.load(std::memory_order_relaxed);
  while (!mask_.compare_exchange_weak(old, (old & ~clear) | set,
                                      std::memory_order_acq_rel,
                                      std::memory_order_relaxed)) {
  }
}

void Tracer::set_inherited_initiator_id(uint64_t id) {
  inherited_initiator_id_ = id & ~uint64_t{0x200000000};
}

void Tracer::set_initiator_id() {
  const absl::optional<uint64_t> uid = internal::GetEffectiveUserId();
  inherited_initiator_id_ =
      uid.has_value() ? 0x300000000 + (*uid & 0xFFFFFFFF) : 0x200000000;
}

void Tracer::set_stop_cycletime(int64_t t) {
  if (stop_cycletime_ == 0) stop_cycletime_ = t;
}

double Tracer::ElapsedSeconds() const {
  const int64_t end = stop_cycletime_ != 0
                          ? stop_cycletime_
                          : absl::base_internal::CycleClock::Now();
  return static_cast<double>(end - start_cycletime_) * WallTime_SPC();
}

namespace {

class NoopTracer : public Tracer {
 public:
  void Attach(TraceEntrySource* source) override {}
  void Detach(TraceEntrySource* source, bool last) override {}
  void SetMaxBytesToKeep(int bytes) override {}
  void SetMaxBytesToKeepPerEntry(int bytes) override {}
  std::string ToString() const override { return ""; }
  void EmitTraceEntrySources(TraceEntrySink* sink) const override {}
  std::string name() const override { return ""; }
  TraceAnnotationMap* GetAnnotationMap() override { return nullptr; }
  void AttachTraceConsumer(TraceConsumer* consumer) override {}
  void ChannelPrintFormattedString(
      int channel,
      absl::FunctionRef<absl::string_view(char* buffer, size_t size)> format)
      override {}
  void NotifyTraceConsumers() override {}
  void ChannelPrintLiteral(int channel, const char* text) override {}
  void ChannelPrintStringView(int channel, absl::string_view text) override {}
  void ChannelPrintProto(int channel,
                         const google::protobuf::MessageLite& message) override {
  }
  void StopUnreferenced() override {}
};

}  // namespace

Tracer* GetNoopTracer() {
  static absl::once_flag once;
  static NoopTracer* tracer;
  absl::call_once(once, [] {
    tracer = new NoopTracer;
    // Its stop does nothing, so it must never lose its last reference.
    tracer->Ref();
  });
  return tracer;
}

namespace internal {

absl::optional<uint64_t> GetEffectiveUserId() {
  struct Override {
    bool parsed = false;
    uint64_t uid = 0;
  };
  static const Override override_uid = [] {
    Override result;
    if (const char* text = getenv("DROVEL_USER_PROD_UID")) {
      result.parsed = absl::numbers_internal::safe_strtou64_base(
          text, &result.uid, 10);
    }
    return result;
  }();
  if (override_uid.parsed) return override_uid.uid;
  return static_cast<uint64_t>(geteuid());
}

}  // namespace internal
}  // namespace base
