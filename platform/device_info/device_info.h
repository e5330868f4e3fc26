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
  // The region of the first set of LC_ALL, LC_MESSAGES and LANG, lower-case
  // ("de_DE.UTF-8" gives "de"); none without one.
  static absl::optional<std::string> RegionCode();
  // An override of absl::nullopt-in-optional means "no region".
  static void SetRegionCodeForTesting(absl::optional<absl::optional<std::string>> region);
  // The name of the system time zone ("Europe/Berlin"), as ICU detects it.
  static std::string TimeZoneName();
  static void SetTimeZoneNameForTesting(absl::optional<std::string> name);
  // The kernel release of uname ("6.1.0-13-amd64").
  static std::string SystemVersion();
  static void SetSystemVersionForTesting(absl::optional<std::string> version);
};

}  // namespace platform

#endif  // PLATFORM_DEVICE_INFO_DEVICE_INFO_H_
