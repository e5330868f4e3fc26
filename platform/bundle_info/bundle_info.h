// Facts about the application's main bundle and the framework's own bundle.
#ifndef PLATFORM_BUNDLE_INFO_BUNDLE_INFO_H_
#define PLATFORM_BUNDLE_INFO_BUNDLE_INFO_H_

#include <map>
#include <string>
#include <vector>

#include "absl/flags/declare.h"

ABSL_DECLARE_FLAG(std::string, main_bundle_identifier);
ABSL_DECLARE_FLAG(std::string, main_bundle_version);
ABSL_DECLARE_FLAG(std::string, main_bundle_short_version);
ABSL_DECLARE_FLAG(std::vector<std::string>, main_bundle_localizations);
ABSL_DECLARE_FLAG(std::string, main_bundle_path);
ABSL_DECLARE_FLAG(std::string, framework_resource_dir);

namespace platform {

class BundleInfo {
 public:
  // The application's identifier and version; empty when unset.
  static std::string MainBundleIdentifier();
  static std::string MainBundleVersion();
  // The application's short version string ("CFBundleShortVersionString");
  // empty when unset.
  static std::string MainBundleShortVersion();
  // The application's localisations in the order the user prefers them;
  // none unless set.
  static std::vector<std::string> MainBundlePreferredLocalizations();
  // The main bundle's directory: --main_bundle_path, else the directory of
  // the running program.
  static std::string MainBundlePath();
  // The main bundle's information entries (key to text). A program on Linux
  // has none unless a test sets them.
  static std::map<std::string, std::string> MainBundleInfoEntries();
  static void SetMainBundleInfoEntriesForTesting(
      std::map<std::string, std::string> entries);

  // The framework's identifier, build version and short version, fixed by
  // the build.
  static std::string FrameworkBundleIdentifier();
  static std::string FrameworkBundleVersion();
  static std::string FrameworkShortVersion();

  // The directory holding the framework's resources (it holds
  // "VantorTranslate_resource.bundle").
  static std::string FrameworkResourceDirectory();
};

}  // namespace platform

#endif  // PLATFORM_BUNDLE_INFO_BUNDLE_INFO_H_
