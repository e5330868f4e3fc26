#include "absl/log/internal/log_message.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <atomic>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <vector>

#include "absl/base/thread_annotations.h"
#include "absl/log/check.h"
#include "absl/log/globals.h"
#include "absl/log/initialize.h"
#include "absl/log/internal/globals.h"
#include "absl/log/internal/log_format.h"
#include "absl/log/internal/stack_trace.h"
#include "absl/log/log_entry.h"
#include "absl/log/log_sink_registry.h"
#include "absl/strings/str_cat.h"
#include "absl/synchronization/mutex.h"
#include "absl/time/clock.h"

namespace absl {
namespace log_internal {

std::atomic<int> min_log_level{static_cast<int>(absl::LogSeverityAtLeast::kInfo)};

namespace {

std::atomic<int> stderr_threshold{static_cast<int>(absl::LogSeverityAtLeast::kInfo)};
std::atomic<bool> symbolize_stack_trace{true};
std::atomic<bool> initialized{false};
std::atomic<int> max_frames_in_stack_trace{64};

struct SinkList {
  absl::Mutex mutex;
  std::vector<absl::LogSink*> sinks ABSL_GUARDED_BY(mutex);
};

SinkList& Sinks() {
  static SinkList* const list = new SinkList;
  return *list;
}

std::atomic<FatalMessageHook> fatal_message_hook{nullptr};

long CurrentThreadId() {
  thread_local const long tid = static_cast<long>(syscall(SYS_gettid));
  return tid;
}

// Writes all of `text` to standard error, without buffering.
void WriteToStderr(absl::string_view text) {
  const int saved_errno = errno;
  while (!text.empty()) {
    const ssize_t written = write(STDERR_FILENO, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      break;
    }
    text.remove_prefix(static_cast<size_t>(written));
  }
  errno = saved_errno;
}

void AppendToString(const char* text, void* arg) {
  static_cast<std::string*>(arg)->append(text);
}

std::string StackTraceForFatalLine() {
  std::string trace = "*** Check failure stack trace: ***\n";
  DumpStackTrace(/*skip=*/2, max_frames_in_stack_trace.load(),
                 symbolize_stack_trace.load(), AppendToString, &trace);
  return trace;
}

char SeverityLetter(absl::LogSeverity severity) {
  return absl::LogSeverityName(severity)[0];
}

// Floor division, for times before the epoch.
int64_t FloorDiv(int64_t a, int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

}  // namespace

void WriteToStderr(absl::string_view text, absl::LogSeverity) {
  WriteToStderr(text);
}

void SetFatalMessageHook(FatalMessageHook hook) {
  fatal_message_hook.store(hook, std::memory_order_release);
}

size_t FormatLogPrefix(absl::LogSeverity severity, absl::Time timestamp,
                       long tid, absl::string_view basename, int line,
                       absl::Span<char>& buf) {
  if (buf.empty()) return 0;
  const int64_t micros = absl::ToUnixMicros(timestamp);
  const int64_t seconds = FloorDiv(micros, 1000000);
  const int64_t days = FloorDiv(seconds, 86400);
  const int64_t second_of_day = seconds - days * 86400;
  // Month and day of the proleptic Gregorian calendar, from days since the
  // epoch, without the C library's time-zone lock.
  const int64_t z = days + 719468;
  const int64_t era = FloorDiv(z, 146097);
  const int64_t day_of_era = z - era * 146097;
  const int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 -
       day_of_era / 146096) / 365;
  const int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t mp = (5 * day_of_year + 2) / 153;
  const int day = static_cast<int>(day_of_year - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int n = snprintf(
      buf.data(), buf.size(), "%c%02d%02d %02d:%02d:%02d.%06d %7ld %.*s:%d] ",
      SeverityLetter(severity), month, day,
      static_cast<int>(second_of_day / 3600),
      static_cast<int>(second_of_day / 60 % 60),
      static_cast<int>(second_of_day % 60),
      static_cast<int>(micros - seconds * 1000000), tid,
      static_cast<int>(basename.size()), basename.data(), line);
  const size_t written =
      n < 0 ? 0 : std::min(static_cast<size_t>(n), buf.size() - 1);
  buf.remove_prefix(written);
  return written;
}

bool IsInitialized() { return initialized.load(std::memory_order_acquire); }

namespace {
std::atomic<bool> suppress_sigabort_trace{false};
}  // namespace

bool SuppressSigabortTrace() {
  return suppress_sigabort_trace.load(std::memory_order_acquire);
}

bool SetSuppressSigabortTrace(bool on) {
  return suppress_sigabort_trace.exchange(on, std::memory_order_acq_rel);
}

LogMessage::LogMessage(const char* file, int line, absl::LogSeverity severity)
    : file_(file),
      line_(line),
      severity_(severity),
      verbosity_(absl::LogEntry::kNoVerbosityLevel),
      saved_errno_(errno) {}

LogMessage::~LogMessage() { Flush(); }

LogMessage& LogMessage::AtLocation(absl::string_view file, int line) {
  file_ = file;
  line_ = line;
  return *this;
}

LogMessage& LogMessage::WithVerbosity(int verbosity) {
  verbosity_ = verbosity < 0 ? absl::LogEntry::kNoVerbosityLevel : verbosity;
  return *this;
}

LogMessage& LogMessage::ToSinkAlso(absl::LogSink* sink) {
  if (sink != nullptr) extra_sink_ = sink;
  return *this;
}

LogMessage& LogMessage::ToSinkOnly(absl::LogSink* sink) {
  if (sink != nullptr) {
    extra_sink_ = sink;
    to_default_log_ = false;
  }
  return *this;
}

LogMessage& LogMessage::WithPerror() {
  perror_ = true;
  return *this;
}

void LogMessage::Flush() {
  const bool fatal = severity_ >= absl::LogSeverity::kFatal;
  if (perror_) {
    stream_ << ": " << std::strerror(saved_errno_) << " [" << saved_errno_
            << "]";
  }

  absl::LogEntry entry;
  entry.source_filename_ = file_;
  entry.source_line_ = line_;
  entry.severity_ = severity_;
  entry.verbosity_ = verbosity_;
  entry.timestamp_ = absl::Now();
  entry.tid_ = CurrentThreadId();
  entry.text_.resize(64 + entry.source_basename().size());
  absl::Span<char> prefix(&entry.text_[0], entry.text_.size());
  entry.prefix_length_ =
      FormatLogPrefix(severity_, entry.timestamp_, entry.tid_,
                      entry.source_basename(), line_, prefix);
  entry.text_.resize(entry.prefix_length_);
  entry.text_.append(stream_.str());
  entry.text_.push_back('\n');
  if (fatal && !quiet_) {
    entry.stacktrace_ = StackTraceForFatalLine();
  }

  if (extra_sink_ != nullptr) extra_sink_->Send(entry);
  if (to_default_log_) {
    {
      SinkList& list = Sinks();
      absl::ReaderMutexLock lock(&list.mutex);
      for (absl::LogSink* sink : list.sinks) sink->Send(entry);
    }
    if (fatal || static_cast<int>(severity_) >= stderr_threshold.load()) {
      WriteToStderr(entry.text_message_with_prefix_and_newline());
    }
  } else if (fatal) {
    WriteToStderr(entry.text_message_with_prefix_and_newline());
  }

  if (fatal) {
    WriteToStderr(entry.stacktrace());
    if (FatalMessageHook hook =
            fatal_message_hook.load(std::memory_order_acquire)) {
      hook(entry);
    }
    absl::FlushLogSinks();
    if (quiet_) FailWithoutStackTrace();
    abort();
  }
}

void LogMessage::FailWithoutStackTrace() { _exit(1); }

LogMessageFatal::LogMessageFatal(const char* file, int line)
    : LogMessage(file, line, absl::LogSeverity::kFatal) {}

LogMessageFatal::LogMessageFatal(const char* file, int line,
                                 absl::string_view failure)
    : LogMessage(file, line, absl::LogSeverity::kFatal) {
  stream() << "Check failed: " << failure << " ";
}

LogMessageFatal::~LogMessageFatal() {
  Flush();
  abort();  // Flush does not return for FATAL; this tells the compiler so.
}

LogMessageQuietFatal::LogMessageQuietFatal(const char* file, int line)
    : LogMessage(file, line, absl::LogSeverity::kFatal) {
  quiet_ = true;
}

LogMessageQuietFatal::LogMessageQuietFatal(const char* file, int line,
                                           absl::string_view failure)
    : LogMessage(file, line, absl::LogSeverity::kFatal) {
  quiet_ = true;
  stream() << "Check failed: " << failure << " ";
}

LogMessageQuietFatal::~LogMessageQuietFatal() {
  Flush();
  FailWithoutStackTrace();
}

bool LogEveryNSecState::ShouldLog(double seconds) {
  const int64_t now = absl::GetCurrentTimeNanos();
  int64_t next = next_log_time_ns_.load(std::memory_order_relaxed);
  do {
    if (now < next) return false;
  } while (!next_log_time_ns_.compare_exchange_weak(
      next, now + static_cast<int64_t>(seconds * 1e9),
      std::memory_order_relaxed));
  return true;
}

// Check helpers.

void MakeCheckOpValueString(std::ostream& os, char v) {
  if (v >= 32 && v <= 126) {
    os << "'" << v << "'";
  } else {
    os << "char value " << static_cast<int>(v);
  }
}

void MakeCheckOpValueString(std::ostream& os, signed char v) {
  if (v >= 32 && v <= 126) {
    os << "'" << static_cast<char>(v) << "'";
  } else {
    os << "signed char value " << static_cast<int>(v);
  }
}

void MakeCheckOpValueString(std::ostream& os, unsigned char v) {
  if (v >= 32 && v <= 126) {
    os << "'" << static_cast<char>(v) << "'";
  } else {
    os << "unsigned char value " << static_cast<int>(v);
  }
}

void MakeCheckOpValueString(std::ostream& os, std::nullptr_t) {
  os << "nullptr";
}

void MakeCheckOpValueString(std::ostream& os, const char* v) {
  if (v == nullptr) {
    os << "nullptr";
  } else {
    os << v;
  }
}

void MakeCheckOpValueString(std::ostream& os, const signed char* v) {
  MakeCheckOpValueString(os, reinterpret_cast<const char*>(v));
}
void MakeCheckOpValueString(std::ostream& os, const unsigned char* v) {
  MakeCheckOpValueString(os, reinterpret_cast<const char*>(v));
}
void MakeCheckOpValueString(std::ostream& os, char* v) {
  MakeCheckOpValueString(os, static_cast<const char*>(v));
}
void MakeCheckOpValueString(std::ostream& os, signed char* v) {
  MakeCheckOpValueString(os, reinterpret_cast<const char*>(v));
}
void MakeCheckOpValueString(std::ostream& os, unsigned char* v) {
  MakeCheckOpValueString(os, reinterpret_cast<const char*>(v));
}

CheckOpMessageBuilder::CheckOpMessageBuilder(const char* exprtext) {
  stream_ << exprtext << " (";
}

std::ostream& CheckOpMessageBuilder::ForVar2() {
  stream_ << " vs. ";
  return stream_;
}

std::string* CheckOpMessageBuilder::NewString() {
  stream_ << ")";
  return new std::string(stream_.str());
}

std::string* CheckOkFailure(const absl::Status& status, const char* exprtext) {
  return new std::string(absl::StrCat(exprtext, " is OK (", status.ToString(), ")"));
}

namespace {
std::string* CompareStrings(bool want_equal, const char* s1, const char* s2,
                            const char* exprtext) {
  const bool equal = (s1 == nullptr || s2 == nullptr)
                         ? s1 == s2
                         : std::strcmp(s1, s2) == 0;
  if (equal == want_equal) return nullptr;
  return MakeCheckOpString(s1, s2, exprtext);
}
}  // namespace

std::string* Check_STREQImpl(const char* s1, const char* s2,
                             const char* exprtext) {
  return CompareStrings(true, s1, s2, exprtext);
}

std::string* Check_STRNEImpl(const char* s1, const char* s2,
                             const char* exprtext) {
  return CompareStrings(false, s1, s2, exprtext);
}

}  // namespace log_internal

absl::string_view LogEntry::source_basename() const {
  const size_t slash = source_filename_.rfind('/');
  return slash == absl::string_view::npos ? source_filename_
                                          : source_filename_.substr(slash + 1);
}

void InitializeLog() {
  log_internal::initialized.store(true, std::memory_order_release);
}

void AddLogSink(absl::LogSink* sink) {
  log_internal::SinkList& list = log_internal::Sinks();
  absl::WriterMutexLock lock(&list.mutex);
  for (absl::LogSink* existing : list.sinks) {
    if (existing == sink) {
      // Logging here would deadlock on the sink list.
      log_internal::WriteToStderr("AddLogSink: sink added twice\n",
                                  absl::LogSeverity::kFatal);
      abort();
    }
  }
  list.sinks.push_back(sink);
}

void RemoveLogSink(absl::LogSink* sink) {
  log_internal::SinkList& list = log_internal::Sinks();
  absl::WriterMutexLock lock(&list.mutex);
  for (auto it = list.sinks.begin(); it != list.sinks.end(); ++it) {
    if (*it == sink) {
      list.sinks.erase(it);
      return;
    }
  }
}

void FlushLogSinks() {
  log_internal::SinkList& list = log_internal::Sinks();
  absl::ReaderMutexLock lock(&list.mutex);
  for (absl::LogSink* sink : list.sinks) sink->Flush();
}

absl::LogSeverityAtLeast MinLogLevel() {
  return static_cast<absl::LogSeverityAtLeast>(log_internal::min_log_level.load());
}

void SetMinLogLevel(absl::LogSeverityAtLeast severity) {
  log_internal::min_log_level.store(static_cast<int>(severity));
}

absl::LogSeverityAtLeast StderrThreshold() {
  return static_cast<absl::LogSeverityAtLeast>(
      log_internal::stderr_threshold.load());
}

void SetStderrThreshold(absl::LogSeverityAtLeast severity) {
  log_internal::stderr_threshold.store(static_cast<int>(severity));
}

void EnableSymbolizeLogStackTrace(bool on) {
  log_internal::symbolize_stack_trace.store(on);
}

void SetMaxFramesInLogStackTrace(int max_num_frames) {
  log_internal::max_frames_in_stack_trace.store(max_num_frames);
}

}  // namespace absl
