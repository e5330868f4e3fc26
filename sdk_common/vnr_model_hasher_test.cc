#include "sdk_common/vnr_model_hasher.h"

#include <openssl/sha.h>
#include <unistd.h>

#include <fstream>

#include "Shared/Metrics/Tallyhub/Classes/recording_tallyhub_client.h"
#include "absl/flags/flag.h"
#include "absl/log/capture_sink.h"
#include "absl/strings/escaping.h"
#include "absl/synchronization/notification.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "platform/file_manager/file_manager.h"
#include "platform/user_defaults/user_defaults.h"
#include "sdk_common/telemetry/emberly_ml_sdk.pb.h"
#include "sdk_common/telemetry/vnr_analytics_logger.h"
#include "sdk_common/vnr_context.h"
#include "sdk_common/vnr_model_download_support.h"
#include "sdk_common/vnr_remote_model.h"

namespace {

using ::testing::HasSubstr;

std::string OneShotSha256(const std::string& bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  return absl::BytesToHexString(
      absl::string_view(reinterpret_cast<const char*>(digest), sizeof(digest)));
}

class ModelHasherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/lw_hasher_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    queue_ = platform::dispatch::CreateSerialQueue("hash-test");
  }
  void TearDown() override { platform::FileManager::RemoveItem(directory_, nullptr); }

  std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = directory_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  std::pair<absl::optional<std::string>, platform::ErrorPtr> Hash(VNRModelHasher& hasher,
                                                                  const std::string& path) {
    std::pair<absl::optional<std::string>, platform::ErrorPtr> result;
    absl::Notification done;
    hasher.runWithFilePath(path, queue_,
                           [&](absl::optional<std::string> digest, platform::ErrorPtr error) {
                             EXPECT_TRUE(queue_->IsCurrent());
                             result = {digest, error};
                             done.Notify();
                           });
    EXPECT_TRUE(done.WaitForNotificationWithTimeout(absl::Seconds(10)));
    return result;
  }

  std::string directory_;
  std::shared_ptr<platform::dispatch::Queue> queue_;
};

TEST_F(ModelHasherTest, DigestsMatchOneShotSha256) {
  VNRModelHasher hasher;
  auto empty = Hash(hasher, WriteFile("empty", ""));
  EXPECT_EQ(empty.second, nullptr);
  EXPECT_EQ(empty.first, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  // One reused hasher, chunk boundaries exactly at and just past 1 MiB.
  for (size_t length : {VNRModelHasherReadBufferLength, VNRModelHasherReadBufferLength + 1,
                        3 * VNRModelHasherReadBufferLength - 7}) {
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(i * 131 + (i >> 12));
    auto result = Hash(hasher, WriteFile("data", bytes));
    EXPECT_EQ(result.second, nullptr);
    EXPECT_EQ(result.first, OneShotSha256(bytes)) << length;
  }
}

TEST_F(ModelHasherTest, MissingFileAnswersAnError) {
  VNRModelHasher hasher;
  auto result = Hash(hasher, directory_ + "/missing");
  EXPECT_FALSE(result.first.has_value());
  ASSERT_NE(result.second, nullptr);
  EXPECT_EQ(result.second->code(), 2);
  EXPECT_EQ(result.second->localized_description(), "Failed to open the model for hash");
  // A directory cannot be read as a file.
  auto directory = Hash(hasher, directory_);
  ASSERT_NE(directory.second, nullptr);
  EXPECT_EQ(directory.second->code(), 2);
}

TEST_F(ModelHasherTest, FakeHasherAnswersWithoutReading) {
  auto fake = VNRModelHasher::fakeModelHasherWithSHA256Hash(std::string("abc"), nullptr);
  auto result = Hash(*fake, "/nonexistent/file");
  EXPECT_EQ(result.first, "abc");
  EXPECT_EQ(result.second, nullptr);
}

TEST(ModelDownloadUtilitiesTest, AppVersionFallsBackThroughTheBundleEntries) {
  EXPECT_EQ(VNRModelDownloadUtilities::appVersionWithBundleVersion("7", "1.2", 3), "7");
  EXPECT_EQ(VNRModelDownloadUtilities::appVersionWithBundleVersion("", "1.2", 3), "1.2");
  EXPECT_EQ(VNRModelDownloadUtilities::appVersionWithBundleVersion("", "", 3), "3");
  EXPECT_FALSE(VNRModelDownloadUtilities::appVersion().empty());
}

TEST(ModelPreferencesManagerTest, IncompatibleModelRecords) {
  char pattern[] = "/tmp/lw_prefs_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  platform::UserDefaults defaults(std::string(pattern) + "/defaults.json");
  VNRModelPreferencesManager manager(&defaults);
  auto context = VNRContext::defaultContext();

  VNRRemoteModelInfo noHash("de_en", "https://host/de_en.zip", "");
  absl::CaptureLogSink capture;
  manager.saveIncompatibleModelInfo(noHash, context);
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].severity, absl::LogSeverity::kWarning);
  EXPECT_THAT(capture.Lines()[0].message, HasSubstr("I-VNR003000"));
  EXPECT_THAT(capture.Lines()[0].message, HasSubstr("Invalid model info: (ModelHash: , "));
  EXPECT_FALSE(manager.modelHashForIncompatibleModelInfo(noHash, context).has_value());
  EXPECT_FALSE(manager.appVersionForIncompatibleModelInfo(noHash, context).has_value());

  VNRRemoteModelInfo info("de_en", "https://host/de_en.zip", "abc");
  manager.saveIncompatibleModelInfo(info, context);
  EXPECT_EQ(manager.modelHashForIncompatibleModelInfo(info, context), "abc");
  EXPECT_EQ(manager.appVersionForIncompatibleModelInfo(info, context),
            VNRModelDownloadUtilities::appVersion());
  EXPECT_TRUE(defaults.DictionaryForKey(
                          "com.quillon.emberly.ml.cloud.__VANTOR_DEFAULT.de_en.incompatible_model")
                  .has_value());
  platform::FileManager::RemoveItem(pattern, nullptr);
}

TEST(ModelDownloadLoggerTest, EventsCarryStatusCodeAndHttpCode) {
  namespace ml_sdk = ::logs::proto::emberly::ml_sdk;
  auto client = RecordingTallyhubClient::RegisterForProcess();
  client->TakeRecords();
  VNRAnalyticsLogger::clearLoggerInstances();
  auto model = std::make_shared<VNRRemoteModel>("de_en", nullptr);
  VNRModelDownloadLogger logger(model, VNRContext::defaultContext());
  logger.logDownloadEventWithStatus(8, 104);
  logger.logDownloadEventWithStatus(4, 105, 503);
  auto records = client->TakeRecords();
  ASSERT_EQ(records.size(), 2u);
  ml_sdk::EmberlyMlSdkLogEvent first, second;
  ASSERT_TRUE(first.ParseFromString(records[0].extensionBytes));
  ASSERT_TRUE(second.ParseFromString(records[1].extensionBytes));
  EXPECT_EQ(first.event_name(), ml_sdk::MODEL_DOWNLOAD);
  EXPECT_EQ(first.model_download_log_event().download_status(), 8);
  EXPECT_EQ(first.model_download_log_event().error_code(), 104);
  EXPECT_TRUE(first.model_download_log_event().has_download_failure_status());
  EXPECT_EQ(first.model_download_log_event().download_failure_status(), 0);
  EXPECT_EQ(first.model_download_log_event().options().model_info().name(), "de_en");
  EXPECT_EQ(second.model_download_log_event().download_failure_status(), 503);
}

}  // namespace
