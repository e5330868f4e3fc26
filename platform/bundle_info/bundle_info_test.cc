#include "platform/bundle_info/bundle_info.h"

#include <string>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
#include "gtest/gtest.h"

namespace platform {
namespace {

TEST(BundleInfoTest, SettingsAndBuildValues) {
  absl::FlagSaver saver;
  EXPECT_EQ(BundleInfo::MainBundleIdentifier(), "");
  EXPECT_EQ(BundleInfo::MainBundleVersion(), "");
  absl::SetFlag(&FLAGS_main_bundle_identifier, "com.example.app");
  absl::SetFlag(&FLAGS_main_bundle_version, "42");
  absl::SetFlag(&FLAGS_framework_resource_dir, "/res");
  EXPECT_EQ(BundleInfo::MainBundleIdentifier(), "com.example.app");
  EXPECT_EQ(BundleInfo::MainBundleVersion(), "42");
  EXPECT_EQ(BundleInfo::FrameworkResourceDirectory(), "/res");
  EXPECT_FALSE(BundleInfo::FrameworkBundleVersion().empty());
  EXPECT_FALSE(BundleInfo::FrameworkBundleIdentifier().empty());

  EXPECT_EQ(BundleInfo::MainBundleShortVersion(), "");
  EXPECT_TRUE(BundleInfo::MainBundlePreferredLocalizations().empty());
  absl::SetFlag(&FLAGS_main_bundle_short_version, "1.2");
  absl::SetFlag(&FLAGS_main_bundle_localizations, std::vector<std::string>{"de", "en"});
  EXPECT_EQ(BundleInfo::MainBundleShortVersion(), "1.2");
  EXPECT_EQ(BundleInfo::MainBundlePreferredLocalizations(),
            (std::vector<std::string>{"de", "en"}));
}

TEST(BundleInfoTest, MainBundlePathAndInfoEntries) {
  absl::FlagSaver saver;
  std::string program_directory = BundleInfo::MainBundlePath();
  EXPECT_FALSE(program_directory.empty());
  absl::SetFlag(&FLAGS_main_bundle_path, "/apps/Host.app");
  EXPECT_EQ(BundleInfo::MainBundlePath(), "/apps/Host.app");
  absl::SetFlag(&FLAGS_main_bundle_path, "");
  EXPECT_EQ(BundleInfo::MainBundlePath(), program_directory);

  EXPECT_TRUE(BundleInfo::MainBundleInfoEntries().empty());
  BundleInfo::SetMainBundleInfoEntriesForTesting({{"NSExtension", "x"}});
  EXPECT_EQ(BundleInfo::MainBundleInfoEntries().count("NSExtension"), 1u);
  BundleInfo::SetMainBundleInfoEntriesForTesting({});
}

}  // namespace
}  // namespace platform
