#include "nlp/kelp/components/common/mobile/lite_logging.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace nlp_kelp {
namespace mobile {
namespace internal_logging {
namespace {

const char* SeverityName(LogSeverity severity) {
  switch (severity) {
    case FATAL:
      return "FATAL";
    case ERROR:
      return "ERROR";
    case WARNING:
      return "WARNING";
    case INFO:
      return "INFO";
    default:
      return "UNKNOWN";
  }
}

}  // namespace

void LowLevelLogging(LogSeverity severity, const std::string& tag,
                     const std::string& message) {
  std::fprintf(stderr, "[%s] %s : %s\n", SeverityName(severity), tag.c_str(),
               message.c_str());
  std::fflush(stderr);
}

LogMessage::LogMessage(LogSeverity severity, const char* file, int line)
    : severity_(severity) {
  const char* slash = std::strrchr(file, '/');
  stream_ << (slash == nullptr ? file : slash + 1) << ":" << line << ": ";
}

LogMessage::~LogMessage() {
  const LogSeverity written = severity_ == DFATAL ? ERROR : severity_;
  LowLevelLogging(written, "kelpm", stream_.text());
  if (written == FATAL) {
    // Standard error is flushed; flush buffered output too, then leave
    // without running static destructors that other threads may still use.
    std::fflush(nullptr);
    std::_Exit(1);
  }
}

}  // namespace internal_logging
}  // namespace mobile
}  // namespace nlp_kelp
