#include "base/kernel_version.h"

#include <sys/utsname.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/str_format.h"
#include "absl/strings/string_view.h"

namespace base {
namespace internal {
namespace {

// Messages of the version reader carry this source path.
constexpr char kLogFile[] = "base/process_state";

void ResetVersion(KernelVersion* version) { *version = KernelVersion(); }

}  // namespace

bool ParseKernelVersionString(const std::string& text,
                              KernelVersion* version) {
  const size_t dot = text.find('.');
  if (dot == std::string::npos) return false;
  const size_t space = text.rfind(' ', dot);
  if (space == std::string::npos) return false;

  int major = 0, minor = 0, revision = 0;
  const int read = std::sscanf(text.c_str() + space + 1, "%d.%d.%d", &major,
                               &minor, &revision);
  if (read < 2) return false;
  if (read == 3) {
    if (major < 0 || minor < 0 || revision < 0) return false;
  } else {
    if (major < 0 || minor < 0) return false;
    revision = 0;
  }
  version->major = major;
  version->minor = minor;
  version->revision = revision;

  const size_t hash = text.find('#', space);
  if (hash == std::string::npos) return true;
  const char* patch = text.c_str() + hash + 1;
  if (std::strncmp(patch, "DEV", 3) == 0 || std::strncmp(patch, "gg", 2) == 0) {
    version->patch_major = 0;
    return true;
  }
  int patch_major = 0, patch_minor = 0;
  if (std::sscanf(patch, "%d.%d", &patch_major, &patch_minor) == 2) {
    version->patch_major = patch_major;
    version->patch_minor = patch_minor;
    return true;
  }
  version->patch_minor = 0;
  if (std::sscanf(patch, "%d", &patch_major) == 1) {
    version->patch_major = patch_major;
    return true;
  }
  LOG(ERROR).AtLocation(kLogFile, __LINE__)
      << "Unknown kernel patch version " << patch;
  return false;
}

KernelVersionInfo* ReadAndParseKernelVersionString(const char* path) {
  auto* info = new KernelVersionInfo;
  std::string source = path;
  if (FILE* fp = std::fopen(path, "r")) {
    constexpr int kBufferSize = 1024;
    char buffer[kBufferSize];
    // An empty or unreadable file is reported as a text that does not
    // parse rather than stopping the process.
    if (std::fgets(buffer, kBufferSize, fp) != nullptr) {
      info->version_string = buffer;
    }
    std::fclose(fp);
  } else {
    struct utsname u;
    PCHECK(uname(&u) != -1) << "Failed to read kernel version from uname";
    info->version_string =
        absl::StrFormat("%s version %s %s", u.sysname, u.release, u.version);
    source = "uname()";
  }
  if (!ParseKernelVersionString(info->version_string, &info->version)) {
    ResetVersion(&info->version);
    LOG(ERROR).AtLocation(kLogFile, __LINE__)
        << "Failed to parse version string read from " << source << ": "
        << info->version_string;
  }
  return info;
}

const KernelVersionInfo& GetKernelVersionInfo() {
  static const KernelVersionInfo* const info =
      ReadAndParseKernelVersionString("/proc/version");
  return *info;
}

bool GetKernelVersionIfValid(const KernelVersionInfo& info,
                             KernelVersion* version) {
  if (info.version.major < 0) return false;
  *version = info.version;
  return true;
}

}  // namespace internal
}  // namespace base

const char* GetKernelVersionString() {
  return base::internal::GetKernelVersionInfo().version_string.c_str();
}

bool GetKernelVersion(KernelVersion* version) {
  return base::internal::GetKernelVersionIfValid(
      base::internal::GetKernelVersionInfo(), version);
}
