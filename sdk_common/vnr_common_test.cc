#include "sdk_common/vnr_common.h"

#include <atomic>

#include "absl/synchronization/notification.h"
#include "gtest/gtest.h"
#include "platform/device_info/device_info.h"
#include "sdk_common/vnr_feature_flags.h"

namespace {

TEST(VNRCommonTest, Comparisons) {
  EXPECT_TRUE(VNRAreStringsEqualOrBothEmpty(absl::nullopt, std::string("")));
  EXPECT_TRUE(VNRAreStringsEqualOrBothEmpty(absl::nullopt, absl::nullopt));
  EXPECT_FALSE(VNRAreStringsEqualOrBothEmpty(std::string("a"), absl::nullopt));
  EXPECT_TRUE(VNRAreStringsEqualOrBothEmpty(std::string("a"), std::string("a")));
  EXPECT_FALSE(VNRAreStringsEqualOrBothEmpty(std::string("a"), std::string("b")));

  auto one = std::make_shared<int>(1);
  EXPECT_TRUE(VNRAreEqualOrBothNil(one, std::make_shared<int>(1)));
  EXPECT_TRUE(VNRAreEqualOrBothNil(std::shared_ptr<int>(), std::shared_ptr<int>()));
  EXPECT_FALSE(VNRAreEqualOrBothNil(one, std::shared_ptr<int>()));

  EXPECT_TRUE(VNRAreFloatsEqual(0.5f, 0.500009f));
  EXPECT_FALSE(VNRAreFloatsEqual(0.5f, 0.50002f));
  EXPECT_TRUE(VNRIsConfidenceValid(0));
  EXPECT_TRUE(VNRIsConfidenceValid(1));
  EXPECT_FALSE(VNRIsConfidenceValid(-0.0001f));
  EXPECT_FALSE(VNRIsConfidenceValid(1.0001f));
}

TEST(VNRCommonTest, PlatformTests) {
  EXPECT_FALSE(VNRIs32BitApp());
  const std::pair<const char*, bool> machines[] = {
      {"i386", true},    {"i686", true},     {"x86", true},    {"armv7l", true},
      {"armv6l", true},  {"armv8l", true},   {"x86_64", false}, {"aarch64", false},
      {"arm64", false},  {"riscv64", false}, {"i786", false},
  };
  for (const auto& [machine, expected] : machines) {
    platform::DeviceInfo::SetMachineNameForTesting(std::string(machine));
    EXPECT_EQ(VNRIs32BitCPU(), expected) << machine;
  }
  platform::DeviceInfo::SetMachineNameForTesting(absl::nullopt);
  static_assert(!VNRFeatureFlags::isFeature1Enabled(), "");
  static_assert(VNRFeatureFlags::isFeatureODMLEnabled(), "");
}

TEST(VNRCommonTest, SafeDispatchOnMain) {
  // The test thread becomes the main thread.
  platform::dispatch::RunMainQueueUntil([] { return true; }, absl::ZeroDuration());
  bool ran_in_place = false;
  VNRSafeDispatchOnMain([&] { ran_in_place = true; });
  EXPECT_TRUE(ran_in_place);
  VNRSafeDispatchOnMain(nullptr);

  std::atomic<bool> ran{false};
  absl::Notification submitted;
  platform::dispatch::GlobalQueue()->Async([&] {
    VNRSafeDispatchOnMain([&] { ran = platform::dispatch::IsMainThread(); });
    submitted.Notify();
  });
  submitted.WaitForNotification();
  EXPECT_FALSE(ran);
  EXPECT_TRUE(platform::dispatch::RunMainQueueUntil([&] { return ran.load(); },
                                                    absl::Seconds(10)));
}

}  // namespace
