// One log line as handed to sinks.
#ifndef PLATFORM_ABSL_LOG_ABSL_LOG_LOG_ENTRY_H_
#define PLATFORM_ABSL_LOG_ABSL_LOG_LOG_ENTRY_H_

#include <string>

#include "absl/base/log_severity.h"
#include "absl/strings/string_view.h"
#include "absl/time/time.h"

namespace absl {
namespace log_internal {
class LogMessage;
}  // namespace log_internal

class LogEntry {
 public:
  // Verbosity of a line that did not come from VLOG.
  static constexpr int kNoVerbosityLevel = -1;

  absl::string_view source_filename() const { return source_filename_; }
  absl::string_view source_basename() const;
  int source_line() const { return source_line_; }
  absl::LogSeverity log_severity() const { return severity_; }
  int verbosity() const { return verbosity_; }
  absl::Time timestamp() const { return timestamp_; }
  long tid() const { return tid_; }

  // The message alone, without prefix or newline.
  absl::string_view text_message() const {
    return absl::string_view(text_).substr(prefix_length_,
                                           text_.size() - prefix_length_ - 1);
  }
  // "I1212 17:47:35.123456   12345 file.cc:42] message\n"
  absl::string_view text_message_with_prefix_and_newline() const { return text_; }
  absl::string_view text_message_with_prefix() const {
    return absl::string_view(text_).substr(0, text_.size() - 1);
  }
  // Filled for FATAL lines only.
  absl::string_view stacktrace() const { return stacktrace_; }

 private:
  friend class log_internal::LogMessage;
  LogEntry() = default;

  absl::string_view source_filename_;
  int source_line_ = 0;
  absl::LogSeverity severity_ = absl::LogSeverity::kInfo;
  int verbosity_ = kNoVerbosityLevel;
  absl::Time timestamp_;
  long tid_ = 0;
  std::string text_;
  size_t prefix_length_ = 0;
  std::string stacktrace_;
};

}  // namespace absl

#endif  // PLATFORM_ABSL_LOG_ABSL_LOG_LOG_ENTRY_H_
