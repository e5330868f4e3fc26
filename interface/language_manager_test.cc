#include "interface/language_manager.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "interface/localization_test_fixture.h"
#include "platform/progress/progress.h"

namespace {

using interface_testing::LocalizationTest;

TEST(LanguageManagerNameTest, EnglishNamesByExactCode) {
  EXPECT_EQ(LanguageManager::name("ht"), "Haitian Creole");
  EXPECT_EQ(LanguageManager::name("cy"), "Welsh");
  EXPECT_EQ(LanguageManager::name("he"), "Hebrew");
  for (const char* code : {"nb", "EN", "eng", "", "iw"}) {
    EXPECT_EQ(LanguageManager::name(code), "Undefined") << code;
  }
  // Every supported code has its own name.
  std::vector<std::string> names;
  for (const auto& language : VNRTranslateAllLanguages()) {
    names.push_back(LanguageManager::name(language));
    EXPECT_NE(names.back(), "Undefined") << language;
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
  EXPECT_EQ(names.size(), 59u);
}

using LanguageManagerTest = LocalizationTest;

TEST_F(LanguageManagerTest, IsDownloadedFollowsThePackagesOnTheDevice) {
  LanguageManager& manager = LanguageManager::shared();
  EXPECT_TRUE(manager.isDownloaded("en"));
  EXPECT_FALSE(manager.isDownloaded("de"));
  EXPECT_FALSE(manager.isDownloaded("xx"));
  MakePresent("de");
  EXPECT_TRUE(manager.isDownloaded("de"));
}

TEST_F(LanguageManagerTest, DownloadPrintsTheNameAndReturnsTheModelManagersProgress) {
  ::testing::internal::CaptureStdout();
  auto progress = LanguageManager::shared().download("cy");
  const std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed, "Downloading Welsh\n");
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(progress->total_unit_count(), 1);
  // No profile entry for Welsh: the download ends at once, as failed.
  ::testing::internal::CaptureStdout();
  WaitFor([&] { return progress->is_finished(); });
  Settle();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Couldn't download language\n");
  EXPECT_FALSE(LanguageManager::shared().isDownloaded("cy"));
}

}  // namespace
