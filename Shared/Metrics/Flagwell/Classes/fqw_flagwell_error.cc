#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_error.h"

bool VANTRx_FQWFlagwellError::error(platform::ErrorPtr* error, int64_t code) {
  if (error != nullptr) {
    *error = platform::Error::Make(kFQWFlagwellErrorDomain, code, {});
  }
  return false;
}

bool VANTRx_FQWFlagwellError::fileError(platform::ErrorPtr* error) {
  if (error == nullptr) return false;
  platform::UserInfo info;
  if (*error != nullptr) info[platform::kUnderlyingErrorKey] = *error;
  *error = platform::Error::Make(kFQWFlagwellErrorDomain, kFQWErrorFile,
                                 std::move(info));
  return false;
}
