#include "sdk_common/remote_config/vnr_remote_config_project.h"

#include "absl/flags/flag.h"
#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace {

constexpr char kTestKey[] = "AbCdEfGhIjKlMnOpQrStUvWxYz0123456789+/Q";  // 39

TEST(VNRRemoteConfigProjectTest, ApiKeyIsReturnedOnlyWhenWellFormed) {
  static_assert(sizeof(kTestKey) - 1 == 39, "");
  absl::CaptureLogSink capture;
  EXPECT_EQ(VNRRemoteConfigProject::projectAPIKey(), "");
  absl::SetFlag(&FLAGS_remote_config_api_key, kTestKey);
  EXPECT_EQ(VNRRemoteConfigProject::projectAPIKey(), kTestKey);
  absl::SetFlag(&FLAGS_remote_config_api_key, std::string(kTestKey).substr(1));
  EXPECT_EQ(VNRRemoteConfigProject::projectAPIKey(), "");
  std::string bad = kTestKey;
  bad[5] = '-';
  absl::SetFlag(&FLAGS_remote_config_api_key, bad);
  EXPECT_EQ(VNRRemoteConfigProject::projectAPIKey(), "");
  absl::SetFlag(&FLAGS_remote_config_api_key, "");
  for (const auto& message : capture.Messages()) {
    EXPECT_THAT(message, ::testing::Not(::testing::HasSubstr(
                             std::string(kTestKey).substr(1))));
  }
}

TEST(VNRRemoteConfigProjectTest, AppIdNeedsNumberAndSuffix) {
  EXPECT_EQ(VNRRemoteConfigProject::quillonAppId(), "");
  absl::SetFlag(&FLAGS_remote_config_project_number, "123456789012");
  EXPECT_EQ(VNRRemoteConfigProject::projectNumber(), "123456789012");
  EXPECT_EQ(VNRRemoteConfigProject::quillonAppId(), "");
  absl::SetFlag(&FLAGS_remote_config_app_id_suffix, "0123456789abcdef012345");
  EXPECT_EQ(VNRRemoteConfigProject::quillonAppId(),
            "1:123456789012:ios:0123456789abcdef012345");
  absl::SetFlag(&FLAGS_remote_config_project_number, "");
  EXPECT_EQ(VNRRemoteConfigProject::quillonAppId(), "");
  absl::SetFlag(&FLAGS_remote_config_app_id_suffix, "");
}

}  // namespace
