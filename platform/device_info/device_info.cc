#include "platform/device_info/device_info.h"

#include <sys/utsname.h>

#include <cstdlib>
#include <utility>

#include "absl/strings/str_replace.h"
#include "absl/strings/str_split.h"
#include "absl/synchronization/mutex.h"

namespace platform {
namespace {

absl::Mutex overrides_mutex(absl::kConstInit);
absl::optional<std::vector<std::string>>* languages_override = nullptr;
absl::optional<std::string>* machine_override = nullptr;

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

}  // namespace platform
