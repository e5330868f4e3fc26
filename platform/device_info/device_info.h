// Facts about the device and the user: preferred languages, machine name.
#ifndef PLATFORM_DEVICE_INFO_DEVICE_INFO_H_
#define PLATFORM_DEVICE_INFO_DEVICE_INFO_H_

#include <string>
#include <vector>

#include "absl/types/optional.h"

namespace platform {

// The platform's battery states, with its numbering.
enum class UIDeviceBatteryState { kUnknown = 0, kUnplugged = 1, kCharging = 2, kFull = 3 };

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

  // The device's identifier for the vendor: a random version-4 UUID in
  // upper-case 36-character form, made once per data root and kept in it
  // ("IdentifierForVendor"), so it survives launches. None when it can be
  // neither read nor kept.
  static absl::optional<std::string> IdentifierForVendor();
  // A set value replaces the kept one; a set none means "no identifier";
  // none restores the kept one.
  static void SetIdentifierForVendorForTesting(
      absl::optional<absl::optional<std::string>> identifier);

  // A headless process has no battery to watch: unknown unless a test set
  // a state.
  static UIDeviceBatteryState BatteryState();
  static void SetBatteryStateForTesting(UIDeviceBatteryState state);
};

}  // namespace platform

#endif  // PLATFORM_DEVICE_INFO_DEVICE_INFO_H_
