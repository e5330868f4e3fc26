#include "base/trace_context.h"

#include <utility>

#include "absl/strings/str_format.h"
#include "base/context.h"
#include "base/tracer.h"

TraceContext::TraceContext(TraceContext&& other) noexcept
    : rpc_id_(other.rpc_id_),
      parent_rpc_id_(other.parent_rpc_id_),
      global_id_(other.global_id_),
      thread_status_(other.thread_status_),
      tracer_(other.tracer_),
      mask_(other.mask_),
      census_handle_(std::move(other.census_handle_)) {
  other.tracer_ = nullptr;
}

TraceContext& TraceContext::operator=(TraceContext&& other) noexcept {
  if (this == &other) return *this;
  AbandonTracer();
  rpc_id_ = other.rpc_id_;
  parent_rpc_id_ = other.parent_rpc_id_;
  global_id_ = other.global_id_;
  thread_status_ = other.thread_status_;
  mask_ = other.mask_;
  tracer_ = other.tracer_;
  other.tracer_ = nullptr;
  census_handle_ = std::move(other.census_handle_);
  return *this;
}

void TraceContext::set_rpc_id(uint64_t id) {
  AbandonTracer();
  rpc_id_ = id;
}

void TraceContext::set_parent_rpc_id(uint64_t id) {
  AbandonTracer();
  parent_rpc_id_ = id;
}

void TraceContext::set_global_id(uint64_t id) {
  AbandonTracer();
  global_id_ = id;
}

void TraceContext::RefTracer() { tracer_->Ref(); }

void TraceContext::AbandonTracer() {
  if (tracer_ == nullptr) return;
  base::Tracer* old = tracer_;
  mask_ = old->mask();
  tracer_ = nullptr;
  old->Unref();
}

void TraceContext::ReplaceTracer(base::Tracer* t) {
  if (t == tracer_) return;
  // Referenced before the old one goes, so replacing a tracer by itself
  // through another context never frees it in between.
  if (t != nullptr) t->Ref();
  AbandonTracer();
  tracer_ = t;
}

void TraceContext::AdoptTracer(base::Tracer* t) {
  t->rpc_id_ = rpc_id_;
  t->parent_rpc_id_ = parent_rpc_id_;
  t->global_id_ = global_id_;
  t->mask_.store(EffectiveMask(), std::memory_order_release);
  ReplaceTracer(t);
}

void TraceContext::CopyTo(TraceContext* other) const {
  other->ReplaceTracer(tracer_);
  other->rpc_id_ = rpc_id_;
  other->parent_rpc_id_ = parent_rpc_id_;
  other->global_id_ = global_id_;
  other->thread_status_ = thread_status_;
  other->mask_ = mask_;
  other->census_handle_ = census_handle_;
}

void TraceContext::FromThread() {
  base::internal::MutableCurrentContext::MutableCurrentTrace()->CopyTo(this);
}

void TraceContext::Swap(TraceContext* other) {
  std::swap(rpc_id_, other->rpc_id_);
  std::swap(parent_rpc_id_, other->parent_rpc_id_);
  std::swap(global_id_, other->global_id_);
  std::swap(thread_status_, other->thread_status_);
  std::swap(mask_, other->mask_);
  std::swap(tracer_, other->tracer_);
  census_handle_.Swap(&other->census_handle_);
}

void TraceContext::RestoreFrom(TraceContext* saved) {
  if (tracer_ != nullptr || saved->tracer_ != nullptr) {
    std::swap(tracer_, saved->tracer_);
  }
  rpc_id_ = saved->rpc_id_;
  parent_rpc_id_ = saved->parent_rpc_id_;
  global_id_ = saved->global_id_;
  thread_status_ = saved->thread_status_;
  mask_ = saved->mask_;
  census_handle_ = saved->census_handle_;
}

void TraceContext::Reset() {
  AbandonTracer();
  mask_ = 0;
  rpc_id_ = 0;
  parent_rpc_id_ = 0;
  global_id_ = 0;
  thread_status_ = nullptr;
  census_handle_ = VANTRx_CensusHandle();
}

void TraceContext::UpdateMask(uint32_t set, uint32_t clear) {
  mask_ = (mask_ & ~clear) | set;
  if (tracer_ != nullptr) tracer_->UpdateMask(set, clear);
}

uint32_t TraceContext::TracerMask() const { return tracer_->mask(); }

void TraceContext::SetTraceLevel(int level) {
  if (level <= 0) {
    mask_ &= ~(kLevelBit | kInterestingBit);
  } else if (level == 2) {
    mask_ |= kLevelBit | kInterestingBit;
  } else {
    mask_ = (mask_ | kLevelBit) & ~kInterestingBit;
  }
}

absl::optional<uint64_t> TraceContext::initiator_id() const {
  if (tracer_ == nullptr ||
      (tracer_->mask() & (kInterestingBit | kInitiatorValidBit)) == 0 ||
      tracer_->inherited_initiator_id() <= 1) {
    return absl::nullopt;
  }
  return tracer_->inherited_initiator_id();
}

absl::optional<uint64_t> TraceContext::inverse_sampling_probability() const {
  if (tracer_ == nullptr ||
      (tracer_->mask() & (kInterestingBit | kInitiatorValidBit)) == 0) {
    return absl::nullopt;
  }
  return tracer_->inverse_sampling_probability();
}

uint32_t TraceContext::EffectiveMask() const {
  return tracer_ != nullptr ? tracer_->mask() : mask_;
}

void TraceContext::SignalSafeDebugString(char* buffer, size_t size) const {
  absl::SNPrintF(buffer, size,
                 "[rpc_id: 0x%016x, parent_rpc_id: 0x%016x, global_id: "
                 "0x%016x, mask: 0x%08x]",
                 rpc_id_, parent_rpc_id_, global_id_, EffectiveMask());
}

std::string TraceContext::DebugString() const {
  char buffer[128];
  SignalSafeDebugString(buffer, sizeof(buffer));
  return buffer;
}

base::Tracer* TraceContext::GetNoopTracer() { return base::GetNoopTracer(); }
