#include "base/context.h"

#include <utility>

#include "absl/base/attributes.h"
#include "absl/base/call_once.h"
#include "base/per_thread.h"

// Defaults of the census library's exports; a census library linked into the
// process replaces them.
extern "C" {
ABSL_ATTRIBUTE_WEAK const void* stats_census_get_root_identifier(
    const void* handle) {
  return nullptr;
}
ABSL_ATTRIBUTE_WEAK int
stats_census_experimental_export_root_scoped_data_signal_safe(void* info) {
  return 0;
}
}  // extern "C"

namespace base {
namespace {

ABSL_CONST_INIT std::atomic<int> s_key_per_thread_context{0};

void DestroyContext(void* context) { delete static_cast<Context*>(context); }

Context* MutableCurrent() {
  return PerThread::GetOrCreate<Context>(&s_key_per_thread_context,
                                         &DestroyContext, Context::kDefaultInit);
}

const Context* CurrentIfAny() {
  return PerThread::Query<Context>(&s_key_per_thread_context);
}

}  // namespace

Context::InternalSecurityBase::~InternalSecurityBase() = default;
void Context::InternalSecurityBase::UnusedKeyMethod() {}

Context::Context(ThreadInitType) : Context(*MutableCurrent()) {}

Context::Context(Initializer init) : Context(kDefaultInit) {
  if (init != kInitDefault) *this = *MutableCurrent();
}

Context::Context(const TraceContext* trace, RefcountedSecurity* security,
                 absl::Time deadline)
    : trace_(*trace), security_(security), deadline_(deadline) {}

Context::Context(const Context& other)
    : trace_(other.trace_),
      security_(SecurityAccess::RefIfNotNull(other.security_)),
      deadline_(other.deadline_) {}

Context::Context(Context&& other) noexcept
    : trace_(std::move(other.trace_)),
      security_(other.security_),
      deadline_(other.deadline_) {
  other.security_ = nullptr;
}

Context& Context::operator=(const Context& other) {
  if (this == &other) return *this;
  trace_ = other.trace_;
  RefcountedSecurity* security = SecurityAccess::RefIfNotNull(other.security_);
  SecurityAccess::UnrefSecurity(security_);
  security_ = security;
  deadline_ = other.deadline_;
  return *this;
}

Context& Context::operator=(Context&& other) noexcept {
  if (this == &other) return *this;
  trace_ = std::move(other.trace_);
  // The source's destructor drops the old security reference.
  std::swap(security_, other.security_);
  deadline_ = other.deadline_;
  return *this;
}

Context::~Context() { SecurityAccess::UnrefSecurity(security_); }

security::context::SecurityContext* Context::security() const {
  return security_ == nullptr ? nullptr : security_->security();
}

void Context::Swap(Context* other) {
  trace_.Swap(&other->trace_);
  std::swap(security_, other->security_);
  std::swap(deadline_, other->deadline_);
}

void Context::SwapSecurity(RefcountedSecurity** security) {
  std::swap(security_, *security);
}

void Context::SwapDeadline(absl::Time* deadline) {
  std::swap(deadline_, *deadline);
}

void Context::SwapCensusHandle(VANTRx_CensusHandle* handle) {
  trace_.mutable_census_handle()->Swap(handle);
}

void Context::RestoreFrom(Context* saved) {
  trace_.RestoreFrom(&saved->trace_);
  std::swap(security_, saved->security_);
  deadline_ = saved->deadline_;
}

RefcountedSecurity::~RefcountedSecurity() { delete security_; }

Context& CurrentContext() { return *MutableCurrent(); }

void SwapCurrentContext(Context* context) { MutableCurrent()->Swap(context); }

void RestoreCurrentContext(Context* saved) {
  MutableCurrent()->RestoreFrom(saved);
}

void SwapCurrentTraceContext(TraceContext* trace) {
  internal::MutableCurrentContext::MutableCurrentTrace()->Swap(trace);
}

void RestoreCurrentTraceContextFrom(TraceContext* saved) {
  internal::MutableCurrentContext::MutableCurrentTrace()->RestoreFrom(saved);
}

const Context* CurrentTraceContextNoAlloc() { return CurrentIfAny(); }

const char* CurrentThreadStatus() {
  const Context* context = CurrentIfAny();
  return context == nullptr ? nullptr : context->thread_status();
}

void SetCurrentThreadStatus(const char* status) {
  MutableCurrent()->set_thread_status(status);
}

const Context& BackgroundContext() {
  static absl::once_flag once;
  static const Context* background;
  absl::call_once(once, [] { background = new Context(Context::kDefaultInit); });
  return *background;
}

const void* GetCensusRootIdentifierSignalSafe() {
  const Context* context = CurrentIfAny();
  if (context == nullptr) return nullptr;
  const VANTRx_CensusHandle handle = context->trace_context().census_handle();
  return stats_census::weak::GetRootIdentifierSignalSafe(handle);
}

TraceContext* internal::MutableCurrentContext::MutableCurrentTrace() {
  return &MutableCurrent()->trace_;
}

void SecurityAccess::SwapCurrentSecurity(RefcountedSecurity** security) {
  MutableCurrent()->SwapSecurity(security);
}

RefcountedSecurity* SecurityAccess::RefSecurity(
    security::context::SecurityContext* security) {
  return new RefcountedSecurity(security);
}

void SecurityAccess::UnrefSecurity(RefcountedSecurity* security) {
  if (security != nullptr &&
      security->ref_count_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    delete security;
  }
}

RefcountedSecurity* SecurityAccess::RefIfNotNull(RefcountedSecurity* security) {
  if (security != nullptr) {
    security->ref_count_.fetch_add(1, std::memory_order_relaxed);
  }
  return security;
}

RefcountedSecurity* SecurityAccess::GetSecurity(const Context& context) {
  return context.security_;
}

security::context::SecurityContext* SecurityAccess::ExtractSecurityContext(
    RefcountedSecurity* security) {
  return security == nullptr ? nullptr : security->security();
}

const VANTRx_CensusHandle& CensusAccess::GetCurrentHandle() {
  return MutableCurrent()->trace_.census_handle();
}

void CensusAccess::SwapCurrentHandle(VANTRx_CensusHandle* handle) {
  MutableCurrent()->SwapCensusHandle(handle);
}

WithContext::WithContext(const Context& context) : saved_(context) {
  SwapCurrentContext(&saved_);
}

WithContext::WithContext(Context&& context) : saved_(std::move(context)) {
  SwapCurrentContext(&saved_);
}

WithContext::~WithContext() { RestoreCurrentContext(&saved_); }

WithDeadline::WithDeadline(absl::Time deadline) : saved_(deadline) {
  Context* current = MutableCurrent();
  if (deadline < current->deadline()) {
    current->SwapDeadline(&saved_);
    installed_ = true;
  }
}

WithDeadline::~WithDeadline() {
  if (installed_) MutableCurrent()->SwapDeadline(&saved_);
}

WithCensusHandle::WithCensusHandle(const VANTRx_CensusHandle& handle)
    : saved_(handle) {
  CensusAccess::SwapCurrentHandle(&saved_);
}

WithCensusHandle::WithCensusHandle(VANTRx_CensusHandle&& handle)
    : saved_(std::move(handle)) {
  CensusAccess::SwapCurrentHandle(&saved_);
}

WithCensusHandle::~WithCensusHandle() {
  CensusAccess::SwapCurrentHandle(&saved_);
}

WithThreadStatus::WithThreadStatus(const char* status)
    : saved_(MutableCurrent()->thread_status()) {
  SetCurrentThreadStatus(status);
}

WithThreadStatus::~WithThreadStatus() { SetCurrentThreadStatus(saved_); }

ContextBuilder::~ContextBuilder() { delete pending_security_; }

void ContextBuilder::adopt_security_context(
    security::context::SecurityContext* security) {
  has_security_ = true;
  delete pending_security_;
  pending_security_ = security;
}

RefcountedSecurity* ContextBuilder::BuildSecurity() {
  if (!has_security_) return SecurityAccess::RefIfNotNull(base_.security_);
  security::context::SecurityContext* pending = pending_security_;
  pending_security_ = nullptr;
  return new RefcountedSecurity(
      pending == nullptr ? nullptr : pending->ShareSecurityContext());
}

std::unique_ptr<Context> ContextBuilder::Build() {
  return std::make_unique<Context>(trace_ != nullptr ? trace_ : &base_.trace_,
                                   BuildSecurity(),
                                   has_deadline_ ? deadline_ : base_.deadline_);
}

Context ContextBuilder::BuildValue() {
  return Context(trace_ != nullptr ? trace_ : &base_.trace_, BuildSecurity(),
                 has_deadline_ ? deadline_ : base_.deadline_);
}

}  // namespace base

security::context::SecurityContext::~SecurityContext() = default;

namespace stats_census {
namespace weak {

const void* GetRootIdentifierSignalSafe(const VANTRx_CensusHandle& handle) {
  return stats_census_get_root_identifier(&handle);
}

bool GetRootInfoSignalSafe(RootInfo* info) {
  return stats_census_experimental_export_root_scoped_data_signal_safe(info) !=
         0;
}

}  // namespace weak
}  // namespace stats_census
