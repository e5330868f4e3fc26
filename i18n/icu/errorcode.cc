#include "i18n/icu/errorcode.h"

#include "absl/log/log.h"

namespace velkicu {

ErrorCode::~ErrorCode() {
  if (isFailure()) {
    LOG(LEVEL(unhandled_ == kDebugFatal ? absl::log_internal::kDebugFatal
                                        : absl::LogSeverity::kError))
            .AtLocation("i18n/icu/errorcode", 8)
        << errorName();
  }
}

void ErrorCode::handleFailure() const {
  LOG(FATAL).AtLocation("i18n/icu/errorcode", 12) << errorName();
}

}  // namespace velkicu
