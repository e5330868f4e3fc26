#include "platform/bundle_info/bundle_info.h"

#include "absl/flags/flag.h"

ABSL_FLAG(std::string, main_bundle_identifier, "",
          "Identifier of the host application (empty: none).");
ABSL_FLAG(std::string, main_bundle_version, "",
          "Build version of the host application (empty: none).");
ABSL_FLAG(std::string, framework_resource_dir, LW_FRAMEWORK_RESOURCE_DIR,
          "Directory holding the framework's resource bundle.");

namespace platform {

std::string BundleInfo::MainBundleIdentifier() {
  return absl::GetFlag(FLAGS_main_bundle_identifier);
}

std::string BundleInfo::MainBundleVersion() {
  return absl::GetFlag(FLAGS_main_bundle_version);
}

std::string BundleInfo::FrameworkBundleIdentifier() {
  return LW_FRAMEWORK_BUNDLE_ID;
}

std::string BundleInfo::FrameworkBundleVersion() { return LW_FRAMEWORK_VERSION; }

std::string BundleInfo::FrameworkShortVersion() {
  return LW_FRAMEWORK_SHORT_VERSION;
}

std::string BundleInfo::FrameworkResourceDirectory() {
  return absl::GetFlag(FLAGS_framework_resource_dir);
}

}  // namespace platform
