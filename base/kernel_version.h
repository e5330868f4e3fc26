// The kernel's version, read once per process from /proc/version (or
// uname when that file is missing) and parsed into numbers.
#ifndef BASE_KERNEL_VERSION_H_
#define BASE_KERNEL_VERSION_H_

#include <cstdint>
#include <string>

// A major below 0 means that the version is not available.
struct KernelVersion {
  int32_t major = -1;
  int32_t minor = -1;
  int32_t revision = -1;
  int32_t patch_major = -1;
  int32_t patch_minor = -1;
};

// The version text of the process.
const char* GetKernelVersionString();
// Copies the numbers and returns true when the major is known.
bool GetKernelVersion(KernelVersion* version);

namespace base {
namespace internal {

struct KernelVersionInfo {
  std::string version_string;
  KernelVersion version;
};

// The process-wide instance, read on first use and never freed.
const KernelVersionInfo& GetKernelVersionInfo();
bool GetKernelVersionIfValid(const KernelVersionInfo& info,
                             KernelVersion* version);
// Reads the first line of `path` (uname when it does not open) and parses
// it; a text that does not parse leaves all numbers -1.
KernelVersionInfo* ReadAndParseKernelVersionString(const char* path);
bool ParseKernelVersionString(const std::string& text, KernelVersion* version);

}  // namespace internal
}  // namespace base

#endif  // BASE_KERNEL_VERSION_H_
