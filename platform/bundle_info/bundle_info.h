// Facts about the application's main bundle and the framework's own bundle.
#ifndef PLATFORM_BUNDLE_INFO_BUNDLE_INFO_H_
#define PLATFORM_BUNDLE_INFO_BUNDLE_INFO_H_

#include <string>

#include "absl/flags/declare.h"

ABSL_DECLARE_FLAG(std::string, main_bundle_identifier);
ABSL_DECLARE_FLAG(std::string, main_bundle_version);
ABSL_DECLARE_FLAG(std::string, framework_resource_dir);

namespace platform {

class BundleInfo {
 public:
  // The application's identifier and version; empty when unset.
  static std::string MainBundleIdentifier();
  static std::string MainBundleVersion();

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
