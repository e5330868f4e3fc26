#include "platform/device_info/device_info.h"

#include <sys/utsname.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <utility>

#include "absl/strings/ascii.h"
#include "absl/strings/str_replace.h"
#include "absl/strings/str_split.h"
#include "absl/synchronization/mutex.h"
#include "platform/device_info/random_uuid.h"
#include "platform/file_manager/file_manager.h"
#include "unicode/timezone.h"
#include "unicode/unistr.h"

namespace platform {
namespace {

absl::Mutex overrides_mutex(absl::kConstInit);
absl::optional<std::vector<std::string>>* languages_override = nullptr;
absl::optional<std::string>* machine_override = nullptr;
absl::optional<absl::optional<std::string>>* region_override = nullptr;
absl::optional<std::string>* time_zone_override = nullptr;
absl::optional<std::string>* system_version_override = nullptr;
absl::optional<absl::optional<std::string>>* vendor_identifier_override = nullptr;

template <typename T>
void SetOverride(T** slot, T value) {
  absl::MutexLock lock(&overrides_mutex);
  if (*slot == nullptr) *slot = new T();
  **slot = std::move(value);
}

// "pt_BR.UTF-8@euro" gives "pt-BR"; "C" and "POSIX" give "".
std::string LocaleToTag(absl::string_view locale) {
  locale = locale.substr(0, locale.find_first_of(".@"));
  if (locale.empty() || locale == "C" || locale == "POSIX") return "";
  return absl::StrReplaceAll(locale, {{"_", "-"}});
}

const char* NonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0' ? value : nullptr;
}

}  // namespace

std::vector<std::string> DeviceInfo::PreferredLanguages() {
  {
    absl::MutexLock lock(&overrides_mutex);
    if (languages_override != nullptr && languages_override->has_value()) {
      return **languages_override;
    }
  }
  std::vector<std::string> result;
  auto add = [&result](absl::string_view locale) {
    std::string tag = LocaleToTag(locale);
    if (!tag.empty()) result.push_back(std::move(tag));
  };
  // LANGUAGE lists the languages in order; the locale variables give one.
  const char* locale = NonEmptyEnv("LC_ALL");
  if (locale == nullptr) locale = NonEmptyEnv("LC_MESSAGES");
  if (locale == nullptr) locale = NonEmptyEnv("LANG");
  if (const char* list = NonEmptyEnv("LANGUAGE")) {
    for (absl::string_view item : absl::StrSplit(list, ':', absl::SkipEmpty())) {
      add(item);
    }
  }
  if (result.empty() && locale != nullptr) add(locale);
  return result;
}

void DeviceInfo::SetPreferredLanguagesForTesting(
    absl::optional<std::vector<std::string>> languages) {
  absl::MutexLock lock(&overrides_mutex);
  if (languages_override == nullptr) {
    languages_override = new absl::optional<std::vector<std::string>>();
  }
  *languages_override = std::move(languages);
}

namespace {
std::atomic<int> battery_state{static_cast<int>(UIDeviceBatteryState::kUnknown)};
}  // namespace

UIDeviceBatteryState DeviceInfo::BatteryState() {
  return static_cast<UIDeviceBatteryState>(battery_state.load());
}

void DeviceInfo::SetBatteryStateForTesting(UIDeviceBatteryState state) {
  battery_state.store(static_cast<int>(state));
}

std::string DeviceInfo::MachineName() {
  {
    absl::MutexLock lock(&overrides_mutex);
    if (machine_override != nullptr && machine_override->has_value()) {
      return **machine_override;
    }
  }
  struct utsname name;
  if (uname(&name) != 0) return "";
  return name.machine;
}

void DeviceInfo::SetMachineNameForTesting(absl::optional<std::string> name) {
  absl::MutexLock lock(&overrides_mutex);
  if (machine_override == nullptr) machine_override = new absl::optional<std::string>();
  *machine_override = std::move(name);
}

absl::optional<std::string> DeviceInfo::RegionCode() {
  {
    absl::MutexLock lock(&overrides_mutex);
    if (region_override != nullptr && region_override->has_value()) return **region_override;
  }
  const char* locale = NonEmptyEnv("LC_ALL");
  if (locale == nullptr) locale = NonEmptyEnv("LC_MESSAGES");
  if (locale == nullptr) locale = NonEmptyEnv("LANG");
  if (locale == nullptr) return absl::nullopt;
  const std::string tag = LocaleToTag(locale);
  std::vector<std::string> parts = absl::StrSplit(tag, '-');
  // The region is the first later subtag of two letters or three digits.
  for (size_t i = 1; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    const bool letters = part.size() == 2 && absl::ascii_isalpha(part[0]) &&
                         absl::ascii_isalpha(part[1]);
    const bool digits = part.size() == 3 && absl::ascii_isdigit(part[0]) &&
                        absl::ascii_isdigit(part[1]) && absl::ascii_isdigit(part[2]);
    if (letters || digits) return absl::AsciiStrToLower(part);
  }
  return absl::nullopt;
}

void DeviceInfo::SetRegionCodeForTesting(absl::optional<absl::optional<std::string>> region) {
  SetOverride(&region_override, std::move(region));
}

std::string DeviceInfo::TimeZoneName() {
  {
    absl::MutexLock lock(&overrides_mutex);
    if (time_zone_override != nullptr && time_zone_override->has_value()) {
      return **time_zone_override;
    }
  }
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
  if (zone == nullptr) return "";
  icu::UnicodeString id;
  zone->getID(id);
  std::string name;
  id.toUTF8String(name);
  return name;
}

void DeviceInfo::SetTimeZoneNameForTesting(absl::optional<std::string> name) {
  SetOverride(&time_zone_override, std::move(name));
}

std::string DeviceInfo::SystemVersion() {
  {
    absl::MutexLock lock(&overrides_mutex);
    if (system_version_override != nullptr && system_version_override->has_value()) {
      return **system_version_override;
    }
  }
  struct utsname name;
  if (uname(&name) != 0) return "";
  return name.release;
}

void DeviceInfo::SetSystemVersionForTesting(absl::optional<std::string> version) {
  SetOverride(&system_version_override, std::move(version));
}

namespace {

constexpr char kVendorIdentifierFileName[] = "IdentifierForVendor";

// What NewRandomUUID() makes: 8-4-4-4-12 upper-case hexadecimal digits.
bool IsUpperCaseUUID(absl::string_view text) {
  if (text.size() != 36) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
      return false;
    }
  }
  return true;
}

}  // namespace

absl::optional<std::string> DeviceInfo::IdentifierForVendor() {
  {
    absl::MutexLock lock(&overrides_mutex);
    if (vendor_identifier_override != nullptr && vendor_identifier_override->has_value()) {
      return **vendor_identifier_override;
    }
  }
  // One maker at a time, so two threads of a first launch agree.
  static absl::Mutex make_mutex(absl::kConstInit);
  absl::MutexLock lock(&make_mutex);
  const std::string path = FileManager::DataRoot() + "/" + kVendorIdentifierFileName;
  std::string kept;
  if (FileManager::ReadFile(path, &kept, nullptr) && IsUpperCaseUUID(kept)) return kept;
  if (!FileManager::CreateDirectory(FileManager::DataRoot(), true, nullptr)) {
    return absl::nullopt;
  }
  std::string made = NewRandomUUID();
  if (!FileManager::WriteFileAtomically(path, made, nullptr)) return absl::nullopt;
  return made;
}

void DeviceInfo::SetIdentifierForVendorForTesting(
    absl::optional<absl::optional<std::string>> identifier) {
  SetOverride(&vendor_identifier_override, std::move(identifier));
}

}  // namespace platform
