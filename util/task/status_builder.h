// StatusBuilder: creates and decorates an error status at its call site.
//
//   return util::NotFoundErrorBuilder() << "no model for " << language;
//   return util::StatusBuilder(status).LogAt(absl::LogSeverity::kWarning)
//          << "while loading " << path;
//
// Finishing (converting to absl::Status) joins the streamed text into the
// message, logs when asked and records the builder's source location. A
// builder around an OK status is inert and converts to OK.
#ifndef UTIL_TASK_STATUS_BUILDER_H_
#define UTIL_TASK_STATUS_BUILDER_H_

#include <memory>
#include <ostream>
#include <string>
#include <utility>

#include "absl/base/log_severity.h"
#include "absl/base/optimization.h"
#include "absl/log/log_sink.h"
#include "absl/status/status.h"
#include "absl/strings/string_view.h"
#include "absl/time/time.h"
#include "absl/types/source_location.h"
#include "strings/ostringstream.h"

namespace util {

class StatusBuilder {
 public:
  enum class MessageJoinStyle { kAnnotate = 0, kAppend = 1, kPrepend = 2 };

  StatusBuilder() = default;
  explicit StatusBuilder(
      const absl::Status& status,
      absl::SourceLocation location = absl::SourceLocation::current())
      : location_(location), rep_(InitRep(status)) {}
  explicit StatusBuilder(
      absl::Status&& status,
      absl::SourceLocation location = absl::SourceLocation::current())
      : location_(location), rep_(InitRep(std::move(status))) {}
  // A status with `code` and an empty message.
  explicit StatusBuilder(
      absl::StatusCode code,
      absl::SourceLocation location = absl::SourceLocation::current());

  StatusBuilder(const StatusBuilder& other);
  StatusBuilder& operator=(const StatusBuilder& other);
  StatusBuilder(StatusBuilder&&) = default;
  StatusBuilder& operator=(StatusBuilder&&) = default;
  // Inline, as is the check of an OK status: RETURN_IF_ERROR builds one
  // of these around every status it looks at.
  ~StatusBuilder() = default;

  bool ok() const { return rep_ == nullptr; }
  absl::StatusCode code() const;
  absl::SourceLocation source_location() const { return location_; }

  // Appends to the text joined into the message; ignored when OK.
  template <typename T>
  StatusBuilder& operator<<(const T& value) & {
    if (rep_ != nullptr) rep_->stream << value;
    return *this;
  }
  template <typename T>
  StatusBuilder&& operator<<(const T& value) && {
    return std::move(*this << value);
  }

  // Logging when finished.
  StatusBuilder& LogAt(absl::LogSeverity severity) &;
  StatusBuilder&& LogAt(absl::LogSeverity severity) && {
    return std::move(LogAt(severity));
  }
  StatusBuilder& LogVerbose(int level) &;
  StatusBuilder&& LogVerbose(int level) && { return std::move(LogVerbose(level)); }
  // The 1st, (n+1)th, (2n+1)th... builder finished at this call site logs.
  StatusBuilder& LogEveryNth(absl::LogSeverity severity, unsigned n) &;
  StatusBuilder&& LogEveryNth(absl::LogSeverity severity, unsigned n) && {
    return std::move(LogEveryNth(severity, n));
  }
  // At most one line per `period` from this call site.
  StatusBuilder& LogAtMostEvery(absl::LogSeverity severity,
                                absl::Duration period) &;
  StatusBuilder&& LogAtMostEvery(absl::LogSeverity severity,
                                 absl::Duration period) && {
    return std::move(LogAtMostEvery(severity, period));
  }
  StatusBuilder& DisableLogging() &;
  StatusBuilder&& DisableLogging() && { return std::move(DisableLogging()); }
  // Appends the current stack to the log line (and logs at INFO if no
  // logging was asked for).
  StatusBuilder& AttachStackTrace() &;
  StatusBuilder&& AttachStackTrace() && { return std::move(AttachStackTrace()); }
  StatusBuilder& SendLogToSink(absl::LogSink* sink,
                               bool also_to_default_log = true) &;
  StatusBuilder&& SendLogToSink(absl::LogSink* sink,
                                bool also_to_default_log = true) && {
    return std::move(SendLogToSink(sink, also_to_default_log));
  }

  // How the streamed text joins the message: "old; text" by default, or
  // "oldtext" / "textold" without a separator.
  StatusBuilder& JoinByAppending() &;
  StatusBuilder&& JoinByAppending() && { return std::move(JoinByAppending()); }
  StatusBuilder& JoinByPrepending() &;
  StatusBuilder&& JoinByPrepending() && { return std::move(JoinByPrepending()); }

  // Finishing. A live builder finishes a copy, so it logs on each
  // conversion; a temporary finishes itself and is left OK.
  operator absl::Status() const&;  // NOLINT
  operator absl::Status() &&;      // NOLINT

  // Finishes the builder, then hands the status to `adaptor`.
  template <typename Adaptor>
  auto With(Adaptor&& adaptor) & -> decltype(std::forward<Adaptor>(adaptor)(
      std::declval<StatusBuilder&&>())) {
    return std::forward<Adaptor>(adaptor)(StatusBuilder(*this));
  }
  template <typename Adaptor>
  auto With(Adaptor&& adaptor) && -> decltype(std::forward<Adaptor>(adaptor)(
      std::declval<StatusBuilder&&>())) {
    return std::forward<Adaptor>(adaptor)(std::move(*this));
  }

  absl::Status CreateStatusAndConditionallyLog() &&;

 private:
  enum class LoggingMode {
    kDisabled = 0,
    kLog = 1,
    kVLog = 2,
    kLogEveryN = 3,
    kLogEveryPeriod = 4
  };

  struct Rep {
    explicit Rep(const absl::Status& s) : status(s) {}
    explicit Rep(absl::Status&& s) : status(std::move(s)) {}
    Rep(const Rep& other);

    absl::Status status;
    LoggingMode logging_mode = LoggingMode::kDisabled;
    absl::LogSeverity log_severity = absl::LogSeverity::kInfo;
    int verbose_level = 0;
    unsigned n = 0;
    absl::Duration period = absl::ZeroDuration();
    std::string stream_message;
    VANTRx_strings::OStringStream stream{&stream_message};
    bool should_log_stack_trace = false;
    MessageJoinStyle message_join_style = MessageJoinStyle::kAnnotate;
    absl::LogSink* sink = nullptr;
    bool also_to_default_log = true;
  };

  // Ends a Rep out of line.
  struct RepDeleter {
    void operator()(Rep* rep) const;
  };
  using RepPtr = std::unique_ptr<Rep, RepDeleter>;

  static RepPtr InitRep(const absl::Status& status) {
    if (ABSL_PREDICT_TRUE(status.ok())) return nullptr;
    return MakeRep(status);
  }
  static RepPtr InitRep(absl::Status&& status) {
    if (ABSL_PREDICT_TRUE(status.ok())) return nullptr;
    return MakeRep(std::move(status));
  }
  static RepPtr MakeRep(const absl::Status& status);
  static RepPtr MakeRep(absl::Status&& status);

  static absl::Status JoinMessageToStatus(absl::Status status,
                                          absl::string_view message,
                                          MessageJoinStyle style);
  void ConditionallyLog(const absl::Status& status) const;

  absl::SourceLocation location_;
  RepPtr rep_;
};

// Writes StatusToString of the finished status.
std::ostream& operator<<(std::ostream& os, const StatusBuilder& builder);
std::ostream& operator<<(std::ostream& os, StatusBuilder&& builder);

// Starters, one per canonical code.
#define LW_DECLARE_ERROR_BUILDER(name)        \
  StatusBuilder name##ErrorBuilder(           \
      absl::SourceLocation location = absl::SourceLocation::current());
LW_DECLARE_ERROR_BUILDER(Aborted)
LW_DECLARE_ERROR_BUILDER(AlreadyExists)
LW_DECLARE_ERROR_BUILDER(Cancelled)
LW_DECLARE_ERROR_BUILDER(DataLoss)
LW_DECLARE_ERROR_BUILDER(DeadlineExceeded)
LW_DECLARE_ERROR_BUILDER(FailedPrecondition)
LW_DECLARE_ERROR_BUILDER(Internal)
LW_DECLARE_ERROR_BUILDER(InvalidArgument)
LW_DECLARE_ERROR_BUILDER(NotFound)
LW_DECLARE_ERROR_BUILDER(OutOfRange)
LW_DECLARE_ERROR_BUILDER(PermissionDenied)
LW_DECLARE_ERROR_BUILDER(Unauthenticated)
LW_DECLARE_ERROR_BUILDER(ResourceExhausted)
LW_DECLARE_ERROR_BUILDER(Unavailable)
LW_DECLARE_ERROR_BUILDER(Unimplemented)
LW_DECLARE_ERROR_BUILDER(Unknown)
#undef LW_DECLARE_ERROR_BUILDER

// A builder around the status of `error_number` ("<message>: <strerror>").
StatusBuilder ErrnoToCanonicalStatusBuilder(
    int error_number, absl::string_view message,
    absl::SourceLocation location = absl::SourceLocation::current());

}  // namespace util

namespace status_macros {

// Adaptors for StatusBuilder::With.
struct ReturnVoid {
  void operator()(const absl::Status&) const {}
};

namespace internal_return {
template <typename T>
struct ReturnImpl {
  T value;
  T operator()(const absl::Status&) const { return value; }
};
}  // namespace internal_return

}  // namespace status_macros

#endif  // UTIL_TASK_STATUS_BUILDER_H_
