// The toolkit's own minimal log: one line per message on standard error,
// "[LEVEL] kelpm : file:line: text". FATAL messages and failed checks end
// the process with exit status 1. This log stays apart from the project's
// logging layer on purpose: model consistency checks report through it.
#ifndef NLP_KELP_COMPONENTS_COMMON_MOBILE_LITE_LOGGING_H_
#define NLP_KELP_COMPONENTS_COMMON_MOBILE_LITE_LOGGING_H_

#include <string>

#include "absl/strings/str_cat.h"

namespace nlp_kelp {
namespace mobile {
namespace internal_logging {

enum LogSeverity : int {
  FATAL = 0,
  ERROR = 1,
  WARNING = 2,
  INFO = 3,
  // Errors of a model's configuration that the model survives; written
  // as ERROR and never ends the process.
  DFATAL = 4,
};

// The growing text of one message.
class LoggingStringStream {
 public:
  // Texts and numbers, as absl::StrCat writes them.
  template <typename T>
  LoggingStringStream& operator<<(const T& piece) {
    absl::StrAppend(&text_, piece);
    return *this;
  }
  LoggingStringStream& operator<<(char c) {
    text_.push_back(c);
    return *this;
  }
  LoggingStringStream& operator<<(bool b) {
    text_.append(b ? "true" : "false");
    return *this;
  }

  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// Writes "[%s] %s : %s\n" (level name, tag, message) to standard error in
// one write and flushes it.
void LowLevelLogging(LogSeverity severity, const std::string& tag,
                     const std::string& message);

// Created at the reporting site; writes its line when destroyed.
class LogMessage {
 public:
  // Starts the text with the base name of `file`, ":", `line` and ": ".
  LogMessage(LogSeverity severity, const char* file, int line);
  ~LogMessage();
  LogMessage(const LogMessage&) = delete;
  LogMessage& operator=(const LogMessage&) = delete;

  LoggingStringStream& stream() { return stream_; }

 private:
  const LogSeverity severity_;
  LoggingStringStream stream_;
};

}  // namespace internal_logging
}  // namespace mobile
}  // namespace nlp_kelp

#define KELPM_LOG(severity)                                       \
  ::nlp_kelp::mobile::internal_logging::LogMessage(               \
      ::nlp_kelp::mobile::internal_logging::severity, __FILE__, __LINE__) \
      .stream()

// A failed check is a FATAL message "<file>:<line>: check failed: "<cond>
// followed directly by whatever the site streams (its explanation).
#define KELPM_CHECK(condition)                                        \
  switch (0)                                                          \
  case 0:                                                             \
  default:                                                            \
    if (condition) {                                                  \
    } else /* NOLINT */                                               \
      KELPM_LOG(FATAL) << __FILE__ << ":" << __LINE__                 \
                       << ": check failed: \"" #condition

#define KELPM_CHECK_EQ(a, b) KELPM_CHECK((a) == (b))
#define KELPM_CHECK_NE(a, b) KELPM_CHECK((a) != (b))
#define KELPM_CHECK_LT(a, b) KELPM_CHECK((a) < (b))
#define KELPM_CHECK_LE(a, b) KELPM_CHECK((a) <= (b))
#define KELPM_CHECK_GT(a, b) KELPM_CHECK((a) > (b))
#define KELPM_CHECK_GE(a, b) KELPM_CHECK((a) >= (b))

#endif  // NLP_KELP_COMPONENTS_COMMON_MOBILE_LITE_LOGGING_H_
