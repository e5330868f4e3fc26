#include "util/task/status_builder.h"

#include <utility>

#include "absl/base/const_init.h"
#include "absl/container/flat_hash_map.h"
#include "absl/log/log.h"
#include "absl/log/vlog_site.h"
#include "absl/strings/str_cat.h"
#include "absl/synchronization/mutex.h"
#include "absl/time/clock.h"
#include "base/stack_dump.h"
#include "util/task/status.h"

namespace util {
namespace {

// Rate-limit state per call site, keyed by the address of the file-name
// text and the line.
using SiteKey = std::pair<const void*, uint32_t>;

struct EveryNSites {
  absl::Mutex mutex;
  absl::flat_hash_map<SiteKey, unsigned> counts ABSL_GUARDED_BY(mutex);
};

struct EveryPeriodSites {
  absl::Mutex mutex;
  absl::flat_hash_map<SiteKey, absl::Time> next_log ABSL_GUARDED_BY(mutex);
};

struct VLogSites {
  absl::Mutex mutex;
  absl::flat_hash_map<const void*, absl::VLogSite*> sites
      ABSL_GUARDED_BY(mutex);
};

EveryNSites& log_every_n_sites() {
  static auto* const sites = new EveryNSites;
  return *sites;
}

EveryPeriodSites& log_every_sites() {
  static auto* const sites = new EveryPeriodSites;
  return *sites;
}

VLogSites& vlog_sites() {
  static auto* const sites = new VLogSites;
  return *sites;
}

SiteKey KeyOf(absl::SourceLocation location) {
  return {location.file_name(), location.line()};
}

}  // namespace

StatusBuilder::StatusBuilder(absl::StatusCode code,
                             absl::SourceLocation location)
    : location_(location) {
  if (code == absl::StatusCode::kOk) return;
  absl::Status status(code, "");
  if (StatusSavesStackTrace()) SaveStackTraceToStatus(&status, 32, 1);
  rep_ = MakeRep(std::move(status));
}

StatusBuilder::Rep::Rep(const Rep& other)
    : status(other.status),
      logging_mode(other.logging_mode),
      log_severity(other.log_severity),
      verbose_level(other.verbose_level),
      n(other.n),
      period(other.period),
      stream_message(other.stream_message),
      should_log_stack_trace(other.should_log_stack_trace),
      message_join_style(other.message_join_style),
      sink(other.sink),
      also_to_default_log(other.also_to_default_log) {}

StatusBuilder::StatusBuilder(const StatusBuilder& other)
    : location_(other.location_),
      rep_(other.rep_ ? RepPtr(new Rep(*other.rep_)) : nullptr) {}

StatusBuilder& StatusBuilder::operator=(const StatusBuilder& other) {
  if (this != &other) {
    location_ = other.location_;
    rep_ = other.rep_ ? RepPtr(new Rep(*other.rep_)) : nullptr;
  }
  return *this;
}

void StatusBuilder::RepDeleter::operator()(Rep* rep) const { delete rep; }

StatusBuilder::RepPtr StatusBuilder::MakeRep(const absl::Status& status) {
  return RepPtr(new Rep(status));
}

StatusBuilder::RepPtr StatusBuilder::MakeRep(absl::Status&& status) {
  return RepPtr(new Rep(std::move(status)));
}

absl::StatusCode StatusBuilder::code() const {
  return rep_ == nullptr ? absl::StatusCode::kOk
                         : status_internal::CanonicalCode(rep_->status);
}

StatusBuilder& StatusBuilder::LogAt(absl::LogSeverity severity) & {
  if (rep_ != nullptr) {
    rep_->logging_mode = LoggingMode::kLog;
    rep_->log_severity = severity;
  }
  return *this;
}

StatusBuilder& StatusBuilder::LogVerbose(int level) & {
  if (rep_ != nullptr) {
    rep_->logging_mode = LoggingMode::kVLog;
    rep_->verbose_level = level;
  }
  return *this;
}

StatusBuilder& StatusBuilder::LogEveryNth(absl::LogSeverity severity,
                                          unsigned n) & {
  if (rep_ != nullptr) {
    rep_->logging_mode = LoggingMode::kLogEveryN;
    rep_->log_severity = severity;
    rep_->n = n;
  }
  return *this;
}

StatusBuilder& StatusBuilder::LogAtMostEvery(absl::LogSeverity severity,
                                             absl::Duration period) & {
  if (rep_ != nullptr) {
    rep_->logging_mode = LoggingMode::kLogEveryPeriod;
    rep_->log_severity = severity;
    rep_->period = period;
  }
  return *this;
}

StatusBuilder& StatusBuilder::DisableLogging() & {
  if (rep_ != nullptr) rep_->logging_mode = LoggingMode::kDisabled;
  return *this;
}

StatusBuilder& StatusBuilder::AttachStackTrace() & {
  if (rep_ != nullptr) {
    if (rep_->logging_mode == LoggingMode::kDisabled) {
      rep_->logging_mode = LoggingMode::kLog;
      rep_->log_severity = absl::LogSeverity::kInfo;
    }
    rep_->should_log_stack_trace = true;
  }
  return *this;
}

StatusBuilder& StatusBuilder::SendLogToSink(absl::LogSink* sink,
                                            bool also_to_default_log) & {
  if (rep_ != nullptr) {
    rep_->sink = sink;
    rep_->also_to_default_log = also_to_default_log;
  }
  return *this;
}

StatusBuilder& StatusBuilder::JoinByAppending() & {
  if (rep_ != nullptr) rep_->message_join_style = MessageJoinStyle::kAppend;
  return *this;
}

StatusBuilder& StatusBuilder::JoinByPrepending() & {
  if (rep_ != nullptr) rep_->message_join_style = MessageJoinStyle::kPrepend;
  return *this;
}

StatusBuilder::operator absl::Status() const& {
  if (rep_ == nullptr) return absl::OkStatus();
  return StatusBuilder(*this).CreateStatusAndConditionallyLog();
}

StatusBuilder::operator absl::Status() && {
  if (rep_ == nullptr) return absl::OkStatus();
  return std::move(*this).CreateStatusAndConditionallyLog();
}

absl::Status StatusBuilder::CreateStatusAndConditionallyLog() && {
  if (rep_ == nullptr) return absl::OkStatus();
  absl::Status result = JoinMessageToStatus(
      std::move(rep_->status), rep_->stream_message, rep_->message_join_style);
  ConditionallyLog(result);
  AddSourceLocation(&result, location_);
  rep_.reset();
  return result;
}

absl::Status StatusBuilder::JoinMessageToStatus(absl::Status status,
                                                absl::string_view message,
                                                MessageJoinStyle style) {
  if (message.empty()) return status;
  switch (style) {
    case MessageJoinStyle::kAnnotate:
      return Annotate(status, message);
    case MessageJoinStyle::kPrepend:
      return SetMessage(status, absl::StrCat(message, status.message()));
    case MessageJoinStyle::kAppend:
      break;
  }
  return SetMessage(status, absl::StrCat(status.message(), message));
}

void StatusBuilder::ConditionallyLog(const absl::Status& status) const {
  absl::LogSeverity severity = rep_->log_severity;
  int verbosity = absl::LogEntry::kNoVerbosityLevel;
  switch (rep_->logging_mode) {
    case LoggingMode::kDisabled:
      return;
    case LoggingMode::kLog:
      break;
    case LoggingMode::kLogEveryPeriod: {
      const absl::Time now = absl::Now();
      EveryPeriodSites& sites = log_every_sites();
      absl::MutexLock lock(&sites.mutex);
      absl::Time& next_log = sites.next_log[KeyOf(location_)];
      if (now < next_log) return;
      next_log = now + rep_->period;
      break;
    }
    case LoggingMode::kLogEveryN: {
      EveryNSites& sites = log_every_n_sites();
      absl::MutexLock lock(&sites.mutex);
      const unsigned count = sites.counts[KeyOf(location_)]++;
      const bool log = rep_->n != 0 ? count % rep_->n == 0 : count == 0;
      if (!log) return;
      break;
    }
    case LoggingMode::kVLog: {
      absl::VLogSite* site;
      {
        VLogSites& sites = vlog_sites();
        absl::MutexLock lock(&sites.mutex);
        absl::VLogSite*& entry = sites.sites[location_.file_name()];
        if (entry == nullptr) entry = new absl::VLogSite(location_.file_name());
        site = entry;
      }
      if (!site->IsEnabled(rep_->verbose_level)) return;
      severity = absl::LogSeverity::kInfo;
      verbosity = rep_->verbose_level;
      break;
    }
  }

  severity = absl::NormalizeLogSeverity(severity);
  if (!absl::log_internal::ShouldLog(severity)) return;
  std::string stack_trace;
  if (rep_->should_log_stack_trace) {
    stack_trace = absl::StrCat("\n", base::CurrentStackTrace());
  }
  absl::log_internal::LogMessage message(location_.file_name(),
                                         static_cast<int>(location_.line()),
                                         severity);
  message.WithVerbosity(verbosity);
  if (rep_->also_to_default_log) {
    message.ToSinkAlso(rep_->sink);
  } else {
    message.ToSinkOnly(rep_->sink);
  }
  message << status_internal::StatusLibraryText(status) << stack_trace;
}

std::ostream& operator<<(std::ostream& os, const StatusBuilder& builder) {
  return os << StatusToString(absl::Status(builder));
}

std::ostream& operator<<(std::ostream& os, StatusBuilder&& builder) {
  return os << StatusToString(absl::Status(std::move(builder)));
}

#define LW_DEFINE_ERROR_BUILDER(name, code)                    \
  StatusBuilder name##ErrorBuilder(absl::SourceLocation location) { \
    return StatusBuilder(absl::StatusCode::code, location);    \
  }
LW_DEFINE_ERROR_BUILDER(Aborted, kAborted)
LW_DEFINE_ERROR_BUILDER(AlreadyExists, kAlreadyExists)
LW_DEFINE_ERROR_BUILDER(Cancelled, kCancelled)
LW_DEFINE_ERROR_BUILDER(DataLoss, kDataLoss)
LW_DEFINE_ERROR_BUILDER(DeadlineExceeded, kDeadlineExceeded)
LW_DEFINE_ERROR_BUILDER(FailedPrecondition, kFailedPrecondition)
LW_DEFINE_ERROR_BUILDER(Internal, kInternal)
LW_DEFINE_ERROR_BUILDER(InvalidArgument, kInvalidArgument)
LW_DEFINE_ERROR_BUILDER(NotFound, kNotFound)
LW_DEFINE_ERROR_BUILDER(OutOfRange, kOutOfRange)
LW_DEFINE_ERROR_BUILDER(PermissionDenied, kPermissionDenied)
LW_DEFINE_ERROR_BUILDER(Unauthenticated, kUnauthenticated)
LW_DEFINE_ERROR_BUILDER(ResourceExhausted, kResourceExhausted)
LW_DEFINE_ERROR_BUILDER(Unavailable, kUnavailable)
LW_DEFINE_ERROR_BUILDER(Unimplemented, kUnimplemented)
LW_DEFINE_ERROR_BUILDER(Unknown, kUnknown)
#undef LW_DEFINE_ERROR_BUILDER

StatusBuilder ErrnoToCanonicalStatusBuilder(int error_number,
                                            absl::string_view message,
                                            absl::SourceLocation location) {
  absl::Status status = absl::ErrnoToStatus(error_number, message);
  AddSourceLocation(&status, absl::SourceLocation::DoNotInvokeDirectly(
                                 20, "util/task/errno_mapping"));
  return StatusBuilder(std::move(status), location);
}

}  // namespace util
