// The object behind every LOG and CHECK statement: it collects the streamed
// text and, when destroyed at the end of the statement, emits one line.
#ifndef PLATFORM_ABSL_LOG_ABSL_LOG_INTERNAL_LOG_MESSAGE_H_
#define PLATFORM_ABSL_LOG_ABSL_LOG_INTERNAL_LOG_MESSAGE_H_

#include <atomic>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>

#include "absl/base/attributes.h"
#include "absl/base/log_severity.h"
#include "absl/base/optimization.h"
#include "absl/log/globals.h"
#include "absl/log/log_sink.h"
#include "absl/strings/string_view.h"

namespace absl {
namespace log_internal {

#ifdef NDEBUG
inline constexpr absl::LogSeverity kDebugFatal = absl::LogSeverity::kError;
#else
inline constexpr absl::LogSeverity kDebugFatal = absl::LogSeverity::kFatal;
#endif

// Mirrors of the settings in globals.h, read inline by the LOG macros so
// that a disabled line costs one relaxed load and a compare.
extern std::atomic<int> min_log_level;

inline bool ShouldLog(absl::LogSeverity severity) {
  return static_cast<int>(severity) >=
             min_log_level.load(std::memory_order_relaxed) ||
         severity >= absl::LogSeverity::kFatal;
}

class LogMessage {
 public:
  LogMessage(const char* file, int line, absl::LogSeverity severity);
  LogMessage(const LogMessage&) = delete;
  LogMessage& operator=(const LogMessage&) = delete;
  ~LogMessage();

  // Reports the line as coming from another place (e.g. a builder's site).
  LogMessage& AtLocation(absl::string_view file, int line);
  // Marks the line as a VLOG line of the given level.
  LogMessage& WithVerbosity(int verbosity);
  // Also (or only) sends the line to `sink`; null does nothing.
  LogMessage& ToSinkAlso(absl::LogSink* sink);
  LogMessage& ToSinkOnly(absl::LogSink* sink);
  // Appends ": <strerror(errno)> [<errno>]", with errno as it was when the
  // message was created.
  LogMessage& WithPerror();

  std::ostream& stream() { return stream_; }

  template <typename T>
  LogMessage& operator<<(const T& value) {
    stream_ << value;
    return *this;
  }
  LogMessage& operator<<(std::ostream& (*manipulator)(std::ostream&)) {
    stream_ << manipulator;
    return *this;
  }

 protected:
  // Emits the line; for FATAL severities also ends the process.
  void Flush();
  [[noreturn]] static void FailWithoutStackTrace();

  // QFATAL: no stack trace, exit status 1 instead of abort.
  bool quiet_ = false;

 private:
  absl::string_view file_;
  int line_;
  absl::LogSeverity severity_;
  int verbosity_;
  int saved_errno_;
  bool perror_ = false;
  bool to_default_log_ = true;
  absl::LogSink* extra_sink_ = nullptr;
  std::ostringstream stream_;
};

// FATAL lines: the destructor writes the line and a stack trace, then aborts.
class LogMessageFatal : public LogMessage {
 public:
  LogMessageFatal(const char* file, int line);
  // A failed check: "Check failed: <failure> ".
  LogMessageFatal(const char* file, int line, absl::string_view failure);
  [[noreturn]] ~LogMessageFatal();
};

// QFATAL lines: no stack trace, the process exits with status 1.
class LogMessageQuietFatal : public LogMessage {
 public:
  LogMessageQuietFatal(const char* file, int line);
  LogMessageQuietFatal(const char* file, int line, absl::string_view failure);
  [[noreturn]] ~LogMessageQuietFatal();
};

// Turns the streamed LogMessage into void so that the LOG macros can be
// used as statements in a conditional expression.
struct Voidify {
  void operator&&(const LogMessage&) const {}
};

// State of LOG_EVERY_N / LOG_FIRST_N / LOG_EVERY_N_SEC call sites.
class LogEveryNState {
 public:
  bool ShouldLog(int n) {
    const uint32_t count = counter_.fetch_add(1, std::memory_order_relaxed);
    return n > 0 && count % static_cast<uint32_t>(n) == 0;
  }

 private:
  std::atomic<uint32_t> counter_{0};
};

class LogFirstNState {
 public:
  bool ShouldLog(int n) {
    if (counter_.load(std::memory_order_relaxed) >= static_cast<uint32_t>(n)) {
      return false;
    }
    return counter_.fetch_add(1, std::memory_order_relaxed) <
           static_cast<uint32_t>(n);
  }

 private:
  std::atomic<uint32_t> counter_{0};
};

class LogEveryNSecState {
 public:
  bool ShouldLog(double seconds);

 private:
  std::atomic<int64_t> next_log_time_ns_{0};
};

}  // namespace log_internal
}  // namespace absl

#endif  // PLATFORM_ABSL_LOG_ABSL_LOG_INTERNAL_LOG_MESSAGE_H_
