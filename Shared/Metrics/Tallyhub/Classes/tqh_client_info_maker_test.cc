#include "Shared/Metrics/Tallyhub/Classes/tqh_client_info_maker.h"

#include <string>
#include <thread>
#include <vector>

#include "Shared/Metrics/Tallyhub/Classes/ios_accessibility_state.pb.h"
#include "Shared/Metrics/Tallyhub/Classes/tqh_uikit_ax_utils.h"
#include "Shared/Metrics/Tallyhub/Classes/usage_log_wire.pb.h"
#include "absl/flags/flag.h"
#include "gtest/gtest.h"
#include "platform/accessibility/accessibility.h"
#include "platform/bundle_info/bundle_info.h"
#include "platform/device_info/device_info.h"
#include "platform/dispatch/dispatch.h"
#include "platform/notifications/notification_center.h"

namespace {

using platform::AccessibilitySetting;

// The test thread is the main thread; every fact starts from a known value.
class ClientInfoMakerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::dispatch::DrainMainQueue();
    platform::ResetAccessibilityForTesting();
    platform::DeviceInfo::SetSystemVersionForTesting("17.4.1");
    platform::DeviceInfo::SetMachineNameForTesting("arm64");
    platform::DeviceInfo::SetRegionCodeForTesting(absl::optional<std::string>("de"));
    absl::SetFlag(&FLAGS_main_bundle_localizations, std::vector<std::string>{});
    VANTRx_TQHClientInfoMaker::resetClientInfoTemplateForTesting();
  }
  void TearDown() override {
    platform::ResetAccessibilityForTesting();
    platform::DeviceInfo::SetSystemVersionForTesting(absl::nullopt);
    platform::DeviceInfo::SetMachineNameForTesting(absl::nullopt);
    platform::DeviceInfo::SetRegionCodeForTesting(absl::nullopt);
    VANTRx_TQHClientInfoMaker::resetClientInfoTemplateForTesting();
  }
};

TEST_F(ClientInfoMakerTest, TemplateFieldsAndPerCallFacts) {
  VANTRx_TQHClientInfoMaker maker;
  std::unique_ptr<tallyhub::wire::ClientInfo> info = maker.makeClientInfo();
  EXPECT_EQ(info->client_type(), 3);
  const tallyhub::wire::IosClientInfo& ios = info->ios_client_info();
  EXPECT_EQ(ios.tallyhub_version(), 2);
  EXPECT_EQ(ios.application_build_cl(), 462684061);
  EXPECT_EQ(ios.os_full_version(), "17.4.1");
  EXPECT_EQ(ios.os_major_version(), "17");
  EXPECT_EQ(ios.model(), "arm64");
  EXPECT_EQ(ios.country(), "DE");
  EXPECT_EQ(ios.language_code(), "en");
  EXPECT_FALSE(ios.has_client_id());
  EXPECT_FALSE(ios.has_logging_id());
  EXPECT_FALSE(ios.has_accessibility_state());

  // Country and language are read per call; the rest is fixed.
  platform::DeviceInfo::SetRegionCodeForTesting(absl::optional<std::string>());
  absl::SetFlag(&FLAGS_main_bundle_localizations, std::vector<std::string>{"fr", "en"});
  platform::DeviceInfo::SetSystemVersionForTesting("18.0");
  info = maker.makeClientInfo(false);
  EXPECT_FALSE(info->ios_client_info().has_country());
  EXPECT_EQ(info->ios_client_info().language_code(), "fr");
  EXPECT_EQ(info->ios_client_info().os_full_version(), "17.4.1");

  // A version without a dot is its own major version.
  VANTRx_TQHClientInfoMaker::resetClientInfoTemplateForTesting();
  platform::DeviceInfo::SetSystemVersionForTesting("17");
  EXPECT_EQ(maker.makeClientInfo()->ios_client_info().os_major_version(), "17");
}

TEST_F(ClientInfoMakerTest, AccessibilityStateHoldsOnlyTheSettingsThatAreOn) {
  VANTRx_TQHClientInfoMaker maker;
  EXPECT_EQ(VANTRx_TQHClientInfoMaker::currentAccessibilityState(), nullptr);

  platform::SetAccessibilitySettingForTesting(AccessibilitySetting::kBoldTextEnabled, true);
  std::unique_ptr<tallyhub::wire::ClientInfo> info = maker.makeClientInfo();
  ASSERT_TRUE(info->ios_client_info().has_accessibility_state());
  tallyhub::accessibility::IosAccessibilityState expected;
  expected.set_bold_text_enabled(true);
  EXPECT_EQ(info->ios_client_info().accessibility_state().SerializeAsString(),
            expected.SerializeAsString());
  EXPECT_FALSE(maker.makeClientInfo(false)->ios_client_info().has_accessibility_state());

  platform::SetPreferredContentSizeCategoryForTesting(
      std::string(platform::UIContentSizeCategoryAccessibilityLarge));
  auto state = VANTRx_TQHClientInfoMaker::currentAccessibilityState();
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->content_size_category(), 9);
}

TEST_F(ClientInfoMakerTest, CacheServesOtherThreadsAndFollowsNotifications) {
  const auto& utils = VANTRx_TQHUIKitAXUtils::sharedInstance();
  EXPECT_TRUE(utils->isCacheInitialized());
  auto read_elsewhere = [&] {
    bool value = false;
    std::thread([&] { value = utils->isMonoAudioEnabled(); }).join();
    return value;
  };
  EXPECT_FALSE(read_elsewhere());
  platform::SetAccessibilitySettingForTesting(AccessibilitySetting::kMonoAudioEnabled, true);
  EXPECT_FALSE(read_elsewhere()) << "other threads read the cache";
  // A notification posted on another thread is handled on the main queue.
  std::thread([] {
    platform::NotificationCenter::DefaultCenter().Post(
        platform::UIAccessibilityMonoAudioStatusDidChangeNotification, nullptr);
  }).join();
  EXPECT_FALSE(read_elsewhere());
  platform::dispatch::DrainMainQueue();
  EXPECT_TRUE(read_elsewhere());
  platform::ResetAccessibilityForTesting();
  platform::NotificationCenter::DefaultCenter().Post(
      platform::UIAccessibilityMonoAudioStatusDidChangeNotification, nullptr);
  EXPECT_FALSE(read_elsewhere());
}

TEST_F(ClientInfoMakerTest, UnfilledCacheAnswersOtherThreadsFromThePlatform) {
  auto utils = VANTRx_TQHUIKitAXUtils::makeWithUnfilledCacheForTesting();
  platform::SetAccessibilitySettingForTesting(AccessibilitySetting::kGrayscaleEnabled, true);
  platform::SetPreferredContentSizeCategoryForTesting(
      std::string(platform::UIContentSizeCategoryLarge));
  bool initialized = true, grayscale = false;
  int32_t size = -1;
  std::thread([&] {
    initialized = utils->isCacheInitialized();
    grayscale = utils->isGrayscaleEnabled();
    size = utils->contentSizeCategory();
  }).join();
  EXPECT_FALSE(initialized);
  EXPECT_TRUE(grayscale);
  EXPECT_EQ(size, 0);
  platform::dispatch::DrainMainQueue();
  std::thread([&] {
    initialized = utils->isCacheInitialized();
    size = utils->contentSizeCategory();
  }).join();
  EXPECT_TRUE(initialized);
  EXPECT_EQ(size, 4);
}

TEST(ContentSizeCategoryTest, StringsMapToTheStateNumbering) {
  EXPECT_EQ(VANTRx_TQHUIKitAXUtils::contentSizeCategoryEnumForString(absl::nullopt), 0);
  EXPECT_EQ(VANTRx_TQHUIKitAXUtils::contentSizeCategoryEnumForString(std::string("other")), 0);
  EXPECT_EQ(VANTRx_TQHUIKitAXUtils::contentSizeCategoryEnumForString(
                std::string(platform::UIContentSizeCategoryExtraSmall)),
            1);
  EXPECT_EQ(VANTRx_TQHUIKitAXUtils::contentSizeCategoryEnumForString(
                std::string(platform::UIContentSizeCategoryAccessibilityExtraExtraExtraLarge)),
            12);
}

TEST(AppmarkIDCodeTest, DecimalTextWithin32Bits) {
  struct Case {
    const char* text;
    uint32_t code;
  } cases[] = {{"1234", 1234}, {"x1", 0}, {"", 0}, {"-1", 0}, {"12 ", 0},
               {"4294967295", 4294967295u}, {"4294967296", 0}, {"99999999999999999999", 0}};
  EXPECT_EQ(VANTRx_AKQInfoPlistAppmarkIDCodeForBundle({}), 0u);
  for (const Case& c : cases) {
    EXPECT_EQ(VANTRx_AKQInfoPlistAppmarkIDCodeForBundle({{"AKQAppmarkIDCode", c.text}}), c.code)
        << c.text;
  }
  EXPECT_EQ(VANTRx_AKQInfoPlistAppmarkIDCode(), 0u);
}

}  // namespace
