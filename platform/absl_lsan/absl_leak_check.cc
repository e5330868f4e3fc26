// Makes Abseil's leak-check annotations reach the leak sanitizer.
//
// Debian's Abseil is not built with the sanitizer, so absl::IgnoreLeak and
// the other entry points of absl/debugging/leak_check.h do nothing, and
// objects the code keeps on purpose for the life of the process (published
// tables that signal handlers read, replaced maps that readers may still
// hold) are reported as leaks at exit. This file, linked into the test and
// fuzz binaries of -DLW_SANITIZE=address builds only, defines those entry
// points over the sanitizer's own interface; the binary's definitions take
// precedence over the shared library's.
#include <sanitizer/lsan_interface.h>

#include "absl/debugging/leak_check.h"

namespace absl {
ABSL_NAMESPACE_BEGIN

bool HaveLeakSanitizer() { return true; }

bool LeakCheckerIsActive() { return true; }

void DoIgnoreLeak(const void* ptr) { __lsan_ignore_object(ptr); }

bool FindAndReportLeaks() { return __lsan_do_recoverable_leak_check() != 0; }

LeakCheckDisabler::LeakCheckDisabler() { __lsan_disable(); }

LeakCheckDisabler::~LeakCheckDisabler() { __lsan_enable(); }

void RegisterLivePointers(const void* ptr, size_t size) {
  __lsan_register_root_region(ptr, size);
}

void UnRegisterLivePointers(const void* ptr, size_t size) {
  __lsan_unregister_root_region(ptr, size);
}

ABSL_NAMESPACE_END
}  // namespace absl
