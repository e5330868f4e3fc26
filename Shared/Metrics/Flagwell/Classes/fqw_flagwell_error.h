// The flag library's error domain, its codes and error constructors.
#ifndef SHARED_METRICS_FLAGWELL_CLASSES_FQW_FLAGWELL_ERROR_H_
#define SHARED_METRICS_FLAGWELL_CLASSES_FQW_FLAGWELL_ERROR_H_

#include <cstdint>

#include "platform/errors/error.h"

inline constexpr char kFQWFlagwellErrorDomain[] = "com.quillon.flagwell";

enum FQWFlagwellErrorCode : int64_t {
  // A malformed argument or state.
  kFQWErrorMalformed = -1,
  kFQWErrorNotRegistered = -2,
  // Nothing committed for the package and user.
  kFQWErrorNoCommit = -3,
  // No shared store directory.
  kFQWErrorNoDirectory = -9,
  kFQWErrorFile = -10,
  // The sync lock is held by another holder.
  kFQWErrorLockHeld = -11,
  kFQWErrorFlagsHashMismatch = -13,
  kFQWErrorNoAccounts = -14,
};

class VANTRx_FQWFlagwellError {
 public:
  // Both store an error (when `error` is given) and answer false.
  static bool error(platform::ErrorPtr* error, int64_t code);
  // Code -10, with the error `error` held before as its underlying error.
  static bool fileError(platform::ErrorPtr* error);
};

#endif  // SHARED_METRICS_FLAGWELL_CLASSES_FQW_FLAGWELL_ERROR_H_
