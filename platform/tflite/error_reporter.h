// Where the interpreter and its kernels report errors.
#ifndef PLATFORM_TFLITE_ERROR_REPORTER_H_
#define PLATFORM_TFLITE_ERROR_REPORTER_H_

#include <cstdarg>

namespace tflite {

class ErrorReporter {
 public:
  virtual ~ErrorReporter() = default;
  virtual int Report(const char* format, va_list args) = 0;
  int Report(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

// Writes each report through the logging layer at error severity. Process
// lifetime.
ErrorReporter* DefaultErrorReporter();

}  // namespace tflite

#endif  // PLATFORM_TFLITE_ERROR_REPORTER_H_
