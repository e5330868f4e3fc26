// Logging macros shaped like Abseil's absl/log/log.h:
//
//   LOG(INFO) << "text";          INFO, WARNING, ERROR, FATAL, QFATAL, DFATAL
//   LOG(LEVEL(severity)) << ...;  severity chosen at run time
//   LOG_IF(ERROR, cond) << ...;
//   VLOG(2) << ...;               enabled per file with SetVLogLevel/SetVModule
//   LOG_EVERY_N(INFO, 10), LOG_FIRST_N(INFO, 3), LOG_EVERY_N_SEC(INFO, 1.5)
//   PLOG(ERROR) << "open";        appends the errno text
//   DLOG(...), DVLOG(...)         debug builds only
//
// The operands of a disabled line are not evaluated.
#ifndef PLATFORM_ABSL_LOG_ABSL_LOG_LOG_H_
#define PLATFORM_ABSL_LOG_ABSL_LOG_LOG_H_

#include "absl/log/internal/log_message.h"
#include "absl/log/vlog_site.h"

#define ABSL_LOG_INTERNAL_SEVERITY_INFO ::absl::LogSeverity::kInfo
#define ABSL_LOG_INTERNAL_SEVERITY_WARNING ::absl::LogSeverity::kWarning
#define ABSL_LOG_INTERNAL_SEVERITY_ERROR ::absl::LogSeverity::kError
#define ABSL_LOG_INTERNAL_SEVERITY_DFATAL ::absl::log_internal::kDebugFatal
#define ABSL_LOG_INTERNAL_SEVERITY_LEVEL(severity) \
  ::absl::NormalizeLogSeverity(severity)

// The message object of each severity.
#define ABSL_LOG_INTERNAL_MESSAGE_INFO                        \
  ::absl::log_internal::LogMessage(__FILE__, __LINE__,        \
                                   ::absl::LogSeverity::kInfo)
#define ABSL_LOG_INTERNAL_MESSAGE_WARNING                     \
  ::absl::log_internal::LogMessage(__FILE__, __LINE__,        \
                                   ::absl::LogSeverity::kWarning)
#define ABSL_LOG_INTERNAL_MESSAGE_ERROR                       \
  ::absl::log_internal::LogMessage(__FILE__, __LINE__,        \
                                   ::absl::LogSeverity::kError)
#define ABSL_LOG_INTERNAL_MESSAGE_FATAL \
  ::absl::log_internal::LogMessageFatal(__FILE__, __LINE__)
#define ABSL_LOG_INTERNAL_MESSAGE_QFATAL \
  ::absl::log_internal::LogMessageQuietFatal(__FILE__, __LINE__)
#define ABSL_LOG_INTERNAL_MESSAGE_DFATAL \
  ::absl::log_internal::LogMessage(__FILE__, __LINE__, ::absl::log_internal::kDebugFatal)
#define ABSL_LOG_INTERNAL_MESSAGE_LEVEL(severity)      \
  ::absl::log_internal::LogMessage(__FILE__, __LINE__, \
                                   ::absl::NormalizeLogSeverity(severity))

// Whether a line of the severity passes the minimum level.
#define ABSL_LOG_INTERNAL_ENABLED_INFO \
  ::absl::log_internal::ShouldLog(::absl::LogSeverity::kInfo)
#define ABSL_LOG_INTERNAL_ENABLED_WARNING \
  ::absl::log_internal::ShouldLog(::absl::LogSeverity::kWarning)
#define ABSL_LOG_INTERNAL_ENABLED_ERROR \
  ::absl::log_internal::ShouldLog(::absl::LogSeverity::kError)
#define ABSL_LOG_INTERNAL_ENABLED_FATAL true
#define ABSL_LOG_INTERNAL_ENABLED_QFATAL true
#define ABSL_LOG_INTERNAL_ENABLED_DFATAL \
  ::absl::log_internal::ShouldLog(::absl::log_internal::kDebugFatal)
#define ABSL_LOG_INTERNAL_ENABLED_LEVEL(severity) \
  ::absl::log_internal::ShouldLog(::absl::NormalizeLogSeverity(severity))

#define ABSL_LOG_INTERNAL_LOG_IF_IMPL(enabled, message) \
  switch (0)                                            \
  case 0:                                               \
  default:                                              \
    !(enabled) ? (void)0 : ::absl::log_internal::Voidify() && message

#define LOG(severity)                                                  \
  ABSL_LOG_INTERNAL_LOG_IF_IMPL(ABSL_LOG_INTERNAL_ENABLED_##severity, \
                                ABSL_LOG_INTERNAL_MESSAGE_##severity)

#define LOG_IF(severity, condition)                                    \
  ABSL_LOG_INTERNAL_LOG_IF_IMPL(                                       \
      ABSL_LOG_INTERNAL_ENABLED_##severity && (condition),             \
      ABSL_LOG_INTERNAL_MESSAGE_##severity)

#define PLOG(severity)                                                 \
  ABSL_LOG_INTERNAL_LOG_IF_IMPL(ABSL_LOG_INTERNAL_ENABLED_##severity, \
                                ABSL_LOG_INTERNAL_MESSAGE_##severity.WithPerror())

// A function-local static of the given type, unique to the call site.
#define ABSL_LOG_INTERNAL_SITE_STATE(type) \
  ([]() -> type& {                         \
    static type absl_log_internal_state;   \
    return absl_log_internal_state;        \
  }())

#define VLOG_IS_ON(verbose_level)                               \
  ([]() -> ::absl::VLogSite& {                                  \
    static ::absl::VLogSite absl_log_internal_vlog_site(__FILE__); \
    return absl_log_internal_vlog_site;                         \
  }()                                                           \
       .IsEnabled(verbose_level))

#define VLOG(verbose_level)                                                \
  switch (const int absl_log_internal_verbose_level = (verbose_level))     \
  case 0:                                                                  \
  default:                                                                 \
    ABSL_LOG_INTERNAL_LOG_IF_IMPL(                                         \
        ABSL_LOG_INTERNAL_ENABLED_INFO &&                                  \
            VLOG_IS_ON(absl_log_internal_verbose_level),                   \
        ABSL_LOG_INTERNAL_MESSAGE_INFO.WithVerbosity(                      \
            absl_log_internal_verbose_level))

#define LOG_EVERY_N(severity, n)                                           \
  ABSL_LOG_INTERNAL_LOG_IF_IMPL(                                           \
      ABSL_LOG_INTERNAL_ENABLED_##severity &&                              \
          ABSL_LOG_INTERNAL_SITE_STATE(::absl::log_internal::LogEveryNState) \
              .ShouldLog(n),                                               \
      ABSL_LOG_INTERNAL_MESSAGE_##severity)

#define LOG_FIRST_N(severity, n)                                           \
  ABSL_LOG_INTERNAL_LOG_IF_IMPL(                                           \
      ABSL_LOG_INTERNAL_ENABLED_##severity &&                              \
          ABSL_LOG_INTERNAL_SITE_STATE(::absl::log_internal::LogFirstNState) \
              .ShouldLog(n),                                               \
      ABSL_LOG_INTERNAL_MESSAGE_##severity)

#define LOG_EVERY_N_SEC(severity, n_seconds)                                 \
  ABSL_LOG_INTERNAL_LOG_IF_IMPL(                                             \
      ABSL_LOG_INTERNAL_ENABLED_##severity &&                                \
          ABSL_LOG_INTERNAL_SITE_STATE(::absl::log_internal::LogEveryNSecState) \
              .ShouldLog(n_seconds),                                         \
      ABSL_LOG_INTERNAL_MESSAGE_##severity)

#ifdef NDEBUG
#define DLOG(severity) \
  while (false) LOG(severity)
#define DVLOG(verbose_level) \
  while (false) VLOG(verbose_level)
#else
#define DLOG(severity) LOG(severity)
#define DVLOG(verbose_level) VLOG(verbose_level)
#endif

#endif  // PLATFORM_ABSL_LOG_ABSL_LOG_LOG_H_
