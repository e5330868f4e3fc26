// The client description every log context and flag-sync request carries:
// platform type, application build and version, device model, system
// version, country, language, the usage-log library's version and,
// optionally, the user's accessibility settings. Also the library version
// and the application's identification code.
#ifndef SHARED_METRICS_TALLYHUB_CLASSES_TQH_CLIENT_INFO_MAKER_H_
#define SHARED_METRICS_TALLYHUB_CLASSES_TQH_CLIENT_INFO_MAKER_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "absl/types/optional.h"

namespace tallyhub {
namespace wire {
class ClientInfo;
}  // namespace wire
namespace accessibility {
class IosAccessibilityState;
}  // namespace accessibility
}  // namespace tallyhub

class VANTRx_TQHTallyhubVersion {
 public:
  static constexpr int32_t libraryVersion() { return 2; }
  static constexpr int32_t changelist() { return 462684061; }
};

class VANTRx_TQHClientInfoMaker {
 public:
  virtual ~VANTRx_TQHClientInfoMaker();

  // makeClientInfo(true).
  std::unique_ptr<tallyhub::wire::ClientInfo> makeClientInfo();
  // A copy of the template with this moment's country and language, and
  // the accessibility state when asked for and any setting is on.
  std::unique_ptr<tallyhub::wire::ClientInfo> makeClientInfo(bool includeAccessibility);

  // A copy of the process's template, built on first use.
  static std::unique_ptr<tallyhub::wire::ClientInfo> makeClientInfoInternal();
  // The main bundle's most preferred localisation, else "en".
  static std::string currentLanguageCode();
  // The upper-case region of the current locale, or none.
  static absl::optional<std::string> currentCountryCode();
  // Null when no setting is on and the content size is unspecified.
  static std::unique_ptr<tallyhub::accessibility::IosAccessibilityState>
  currentAccessibilityState();

  // The template is built again on next use.
  static void resetClientInfoTemplateForTesting();

 protected:
  // What the instance operations use; a subclass may replace them.
  virtual std::unique_ptr<tallyhub::wire::ClientInfo> ClientInfoInternal();
  virtual std::string LanguageCode();
  virtual absl::optional<std::string> CountryCode();
  virtual std::unique_ptr<tallyhub::accessibility::IosAccessibilityState> AccessibilityState();
};

// The unsigned 32-bit value of the information entry "AKQAppmarkIDCode":
// decimal digits within 32 bits; 0 when the entry is missing or is anything
// else.
uint32_t VANTRx_AKQInfoPlistAppmarkIDCodeForBundle(
    const std::map<std::string, std::string>& infoDictionary);
// The main bundle's code, read once per process.
uint32_t VANTRx_AKQInfoPlistAppmarkIDCode();

#endif  // SHARED_METRICS_TALLYHUB_CLASSES_TQH_CLIENT_INFO_MAKER_H_
