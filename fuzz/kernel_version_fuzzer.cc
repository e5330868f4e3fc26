// The kernel's version text as /proc/version or uname gives it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "absl/log/check.h"
#include "absl/log/globals.h"
#include "base/kernel_version.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    absl::SetMinLogLevel(absl::LogSeverityAtLeast::kFatal);
    return true;
  }();
  (void)quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);
  KernelVersion version;
  if (base::internal::ParseKernelVersionString(text, &version)) {
    CHECK_NE(text.find('.'), std::string::npos) << text;
    CHECK_GE(version.major, 0);
    CHECK_GE(version.minor, 0);
    CHECK_GE(version.revision, 0);
  }
  return 0;
}
