// Rules and look-ups the whole flag library shares: package names, the app
// version as an integer, the store's default directory, error tests and the
// main app bundle.
#ifndef SHARED_METRICS_FLAGWELL_CLASSES_FQW_FLAGWELL_UTIL_H_
#define SHARED_METRICS_FLAGWELL_CLASSES_FQW_FLAGWELL_UTIL_H_

#include <cstdint>
#include <map>
#include <string>

#include "absl/strings/string_view.h"
#include "absl/types/optional.h"
#include "platform/errors/error.h"

class KZPAccountID;

// A bundle directory with what is known of it.
struct FQWBundle {
  std::string path;
  std::string identifier;
  // Information entries (key to text).
  std::map<std::string, std::string> infoEntries;
};

class VANTRx_FQWFlagwellUtil {
 public:
  // A random UUID in its 36-character text form.
  static std::string fqw_uuid();
  // With all missing parents; true when the directory exists afterwards.
  static bool fqw_createDirectoryIfMissing(const std::string& path,
                                           platform::ErrorPtr* error);

  // The main bundle's build version as an integer of M + m + p decimal
  // digits (standard width: 6 each).
  static int64_t appVersionAsIntegerWithStandardWidth();
  static int64_t appVersionAsIntegerWithWidth(int64_t width);
  static int64_t appVersionAsIntegerWithMajorWidth(int64_t majorWidth,
                                                   int64_t minorWidth,
                                                   int64_t patchWidth);
  static int64_t appVersionAsIntegerWithStandardWidthFromString(
      absl::string_view version);
  static int64_t appVersionAsInteger(absl::string_view version, int64_t width);
  // Each component is capped at what its width holds; widths of 0, widths
  // summing above 18 and results outside 64 bits give 0.
  static int64_t appVersionAsInteger(absl::string_view version,
                                     int64_t majorWidth, int64_t minorWidth,
                                     int64_t patchWidth);
  // base^power by repeated multiplication; power 0 gives 1.
  static int64_t intPow(int64_t base, int64_t power);

  // The flag library's own package, namespaced by the main app bundle.
  static std::string fqw_flagwellPackageName();
  static bool fqw_isFlagwellPackage(const absl::optional<std::string>& package);
  // The name has "#" followed at once by "@".
  static bool fqw_isMultiCommitPackage(absl::string_view package);
  // package "#" ["@"] sub-package, with the main app bundle's identifier.
  static std::string bundleNamespacedPackage(absl::string_view package,
                                             bool multiCommitMode);
  static std::string bundleNamespacedPackage(absl::string_view package,
                                             absl::string_view customSubpackage,
                                             bool multiCommitMode);
  // The part before "#"; error -1 when the name holds more than one "#".
  static absl::optional<std::string> fqw_staticPackageFromDynamicPackage(
      absl::string_view package, platform::ErrorPtr* error);
  static bool fqw_isNoCommitError(const platform::ErrorPtr& error);
  static bool fqw_isNotRegisteredError(const platform::ErrorPtr& error);
  // The Vessa id of a Vessa account, else empty.
  static std::string obfuscatedVessaIDFromKZPAccountID(
      const KZPAccountID* accountID);

  static bool fqw_isAppExtensionBundle(const FQWBundle& bundle);
  // The nearest enclosing directory (the bundle's own included) whose
  // extension is "app". Linux keeps no information on other bundles, so
  // the answer has its path only.
  static absl::optional<FQWBundle> fqw_mainAppBundleForBundle(
      const FQWBundle& bundle);
  // The main bundle, or the app enclosing it when it is an extension.
  static const FQWBundle& mainAppBundle();

  // Absent clears it.
  static void fqw_setDefaultDirectory(absl::optional<std::string> directory);
  // The stored default directory, else the shared app-group container.
  static absl::optional<std::string> fqw_defaultFlagwellDirectory();
};

#endif  // SHARED_METRICS_FLAGWELL_CLASSES_FQW_FLAGWELL_UTIL_H_
