// An ICU error-code holder that reports failures nobody handled.
//
//   velkicu::ErrorCode error;
//   icu::Normalizer2::getNFCInstance(error);
//   if (error.isFailure()) ...
//
// assertSuccess() on a failure is fatal. A holder destroyed while holding an
// error logs the error's name: by default at debug-fatal severity (fatal in
// debug builds, ERROR otherwise), which suits code where a failure is a
// programming error. Code that deliberately leaves ICU failures to the log
// (the caller falls back to a default) constructs it with kLogError.
#ifndef I18N_ICU_ERRORCODE_H_
#define I18N_ICU_ERRORCODE_H_

#include "unicode/errorcode.h"

namespace velkicu {

class ErrorCode : public icu::ErrorCode {
 public:
  // What the destructor does with an error that is still held.
  enum UnhandledFailure { kDebugFatal, kLogError };

  ErrorCode() = default;
  explicit ErrorCode(UnhandledFailure unhandled) : unhandled_(unhandled) {}
  ~ErrorCode() override;

 protected:
  void handleFailure() const override;

 private:
  UnhandledFailure unhandled_ = kDebugFatal;
};

}  // namespace velkicu

#endif  // I18N_ICU_ERRORCODE_H_
