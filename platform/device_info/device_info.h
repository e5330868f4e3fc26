// Facts about the device and the user: preferred languages, machine name.
#ifndef PLATFORM_DEVICE_INFO_DEVICE_INFO_H_
#define PLATFORM_DEVICE_INFO_DEVICE_INFO_H_

#include <string>
#include <vector>

#include "absl/types/optional.h"

namespace platform {

class DeviceInfo {
 public:
  // From LANGUAGE (a colon-separated list), else the first set of LC_ALL,
  // LC_MESSAGES and LANG, as language tags ("pt_BR.UTF-8" gives "pt-BR");
  // "C" and "POSIX" are skipped.
  static std::vector<std::string> PreferredLanguages();
  static void SetPreferredLanguagesForTesting(
      absl::optional<std::vector<std::string>> languages);

  // The hardware name of uname ("x86_64", "armv7l", ...).
  static std::string MachineName();
  static void SetMachineNameForTesting(absl::optional<std::string> name);
};

}  // namespace platform

#endif  // PLATFORM_DEVICE_INFO_DEVICE_INFO_H_
