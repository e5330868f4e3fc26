#include "platform/tflite/error_reporter.h"

#include <cstdio>
#include <string>

#include "absl/log/log.h"

namespace tflite {
namespace {

class LoggingErrorReporter : public ErrorReporter {
 public:
  int Report(const char* format, va_list args) override {
    char buffer[1024];
    const int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
    LOG(ERROR) << buffer;
    return n;
  }
};

}  // namespace

int ErrorReporter::Report(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = Report(format, args);
  va_end(args);
  return n;
}

ErrorReporter* DefaultErrorReporter() {
  static auto* reporter = new LoggingErrorReporter;
  return reporter;
}

}  // namespace tflite
