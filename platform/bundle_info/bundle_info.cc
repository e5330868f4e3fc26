#include "platform/bundle_info/bundle_info.h"

#include <unistd.h>

#include <utility>

#include "absl/base/const_init.h"
#include "absl/flags/flag.h"
#include "absl/synchronization/mutex.h"

ABSL_FLAG(std::string, main_bundle_identifier, "",
          "Identifier of the host application (empty: none).");
ABSL_FLAG(std::string, main_bundle_version, "",
          "Build version of the host application (empty: none).");
ABSL_FLAG(std::string, main_bundle_short_version, "",
          "Short version string of the host application (empty: none).");
ABSL_FLAG(std::vector<std::string>, main_bundle_localizations, {},
          "The host application's localisations, most preferred first.");
ABSL_FLAG(std::string, main_bundle_path, "",
          "Directory of the host application's bundle (empty: the directory "
          "of the running program).");
ABSL_FLAG(std::string, framework_resource_dir, LW_FRAMEWORK_RESOURCE_DIR,
          "Directory holding the framework's resource bundle.");

namespace platform {

std::string BundleInfo::MainBundleIdentifier() {
  return absl::GetFlag(FLAGS_main_bundle_identifier);
}

std::string BundleInfo::MainBundleVersion() {
  return absl::GetFlag(FLAGS_main_bundle_version);
}

std::string BundleInfo::MainBundleShortVersion() {
  return absl::GetFlag(FLAGS_main_bundle_short_version);
}

std::vector<std::string> BundleInfo::MainBundlePreferredLocalizations() {
  return absl::GetFlag(FLAGS_main_bundle_localizations);
}

std::string BundleInfo::MainBundlePath() {
  std::string path = absl::GetFlag(FLAGS_main_bundle_path);
  if (!path.empty()) return path;
  char buffer[4096];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  if (n <= 0) return "";
  path.assign(buffer, static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

namespace {

absl::Mutex info_entries_mutex(absl::kConstInit);
std::map<std::string, std::string>& InfoEntriesOverride() {
  static auto* entries = new std::map<std::string, std::string>();
  return *entries;
}

}  // namespace

std::map<std::string, std::string> BundleInfo::MainBundleInfoEntries() {
  absl::MutexLock lock(&info_entries_mutex);
  return InfoEntriesOverride();
}

void BundleInfo::SetMainBundleInfoEntriesForTesting(
    std::map<std::string, std::string> entries) {
  absl::MutexLock lock(&info_entries_mutex);
  InfoEntriesOverride() = std::move(entries);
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
