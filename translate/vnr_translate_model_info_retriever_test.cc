#include "translate/vnr_translate_model_info_retriever.h"

#include <unistd.h>

#include <fstream>

#include "Shared/Metrics/Tallyhub/Classes/recording_tallyhub_client.h"
#include "absl/flags/flag.h"
#include "absl/synchronization/notification.h"
#include "gtest/gtest.h"
#include "platform/bundle_info/bundle_info.h"
#include "platform/file_manager/file_manager.h"
#include "platform/dispatch/operation_queue.h"
#include "platform/http_fetcher/loopback_server.h"
#include "platform/notifications/notification_center.h"
#include "platform/user_defaults/user_defaults.h"
#include "sdk_common/telemetry/emberly_ml_sdk.pb.h"
#include "sdk_common/vnr_context.h"
#include "sdk_common/vnr_remote_model.h"

namespace {

namespace ml_sdk = ::logs::proto::emberly::ml_sdk;

const std::shared_ptr<RecordingTallyhubClient> client =
    RecordingTallyhubClient::RegisterForProcess();

class TranslateModelInfoRetrieverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTallyhubClient(client);
    client->TakeRecords();
    VNRTallyhubTransport::clearAllInstances();
    VNRNLAnalyticsLogger::clearLoggerInstances();
    char pattern[] = "/tmp/lw_profile_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    resources_ = pattern;
    saved_resources_ = absl::GetFlag(FLAGS_framework_resource_dir);
    absl::SetFlag(&FLAGS_framework_resource_dir, resources_);
    absl::SetFlag(&FLAGS_translate_model_edge_server_url, "https://edge.example/");
    absl::SetFlag(&FLAGS_translate_model_origin_server_url, "https://origin.example");
    queue_ = platform::dispatch::CreateSerialQueue("retriever-test");
  }
  void TearDown() override {
    absl::SetFlag(&FLAGS_framework_resource_dir, saved_resources_);
    absl::SetFlag(&FLAGS_translate_model_edge_server_url, "");
    absl::SetFlag(&FLAGS_translate_model_origin_server_url, "");
    platform::FileManager::RemoveItem(resources_, nullptr);
  }

  void WriteProfile(const std::string& json) {
    const std::string bundle = resources_ + "/" + VNRTranslateModelProfileBundleName;
    ASSERT_TRUE(platform::FileManager::CreateDirectory(bundle, true, nullptr));
    std::ofstream(bundle + "/" + VNRTranslateModelProfileFileName) << json;
  }

  std::pair<std::shared_ptr<VNRRemoteModelInfo>, platform::ErrorPtr> Retrieve(
      const std::string& name) {
    auto context = VNRContext::defaultContext();
    auto retriever = VNRTranslateModelInfoRetriever::initWithTranslateModelName(
        name, "translate_zip:" + name,
        VNRNLAnalyticsLogger::statsLoggerForContext(
            context, "2.2.0", VNRTallyhubTransport::tallyhubTransportForContext(context), 2));
    std::pair<std::shared_ptr<VNRRemoteModelInfo>, platform::ErrorPtr> result;
    absl::Notification done;
    retriever->retrieveModelInfoForRemoteModel(
        nullptr, queue_,
        [&](std::shared_ptr<VNRRemoteModelInfo> info, platform::ErrorPtr error) {
          EXPECT_TRUE(queue_->IsCurrent());
          result = {info, error};
          done.Notify();
        });
    EXPECT_TRUE(done.WaitForNotificationWithTimeout(absl::Seconds(10)));
    return result;
  }

  // The statuses of the download events written so far.
  static std::vector<int> LoggedStatuses() {
    std::vector<int> statuses;
    for (const auto& record : client->TakeRecords()) {
      ml_sdk::EmberlyMlSdkLogEvent event;
      EXPECT_TRUE(event.ParseFromString(record.extensionBytes));
      statuses.push_back(event.on_device_translation_log_event().status());
    }
    return statuses;
  }

  std::string resources_;
  std::string saved_resources_;
  std::shared_ptr<platform::dispatch::Queue> queue_;
};

TEST_F(TranslateModelInfoRetrieverTest, EntryBecomesModelInfo) {
  WriteProfile(R"({"PKG_HIGH": {"de_en": {"RV": 3, "HASH": "abc", "SZ": 10},
                                "en_fr": {"RV": 12, "HASH": "def"}}})");
  auto [info, error] = Retrieve("de_en");
  ASSERT_EQ(error, nullptr);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->name(), "translate_zip:de_en");
  EXPECT_EQ(info->downloadURL(), "https://edge.example/edgedl/translate/offline/v5/high/r3/de_en.zip");
  EXPECT_EQ(info->fallbackDownloadURL(),
            "https://origin.example/translate/offline/v5/high/r3/de_en.zip");
  EXPECT_EQ(info->sha256Hash(), "abc");
  EXPECT_EQ(info->size(), 10);
  EXPECT_EQ(info->requestHeaders()->at("User-Agent"), "GCHSQPBJM_ELP1_MWIF_0");

  auto [fr, fr_error] = Retrieve("en_fr");
  ASSERT_NE(fr, nullptr);
  EXPECT_EQ(fr->fallbackDownloadURL(),
            "https://origin.example/translate/offline/v5/high/r12/en_fr.zip");
  EXPECT_FALSE(fr->size().has_value());
  EXPECT_TRUE(LoggedStatuses().empty());
}

TEST_F(TranslateModelInfoRetrieverTest, FailuresAreLoggedAndAnswered) {
  struct Case {
    const char* profile;  // null: no profile file
    int status;
    const char* message;
  };
  const Case cases[] = {
      {nullptr, 1,
       "Model profile was not found from JSON or JSON could not be parsed for model de_en."},
      {"{not json", 3,
       "Model profile was not found from JSON or JSON could not be parsed for model de_en."},
      {R"([{"PKG_HIGH": {}}])", 2,
       "Model profile was not found from JSON or JSON could not be parsed for model de_en."},
      {R"({"PKG_HIGH": {"de_en": {"RV": "3", "HASH": "abc"}}})", 2,
       "Model revision was not found from JSON for model de_en."},
      {R"({"PKG_HIGH": {"de_en": {"RV": 3, "HASH": 7}}})", 4,
       "Model hash was not found from JSON for model de_en."},
  };
  for (const Case& c : cases) {
    VNRNLAnalyticsLogger::clearLoggerInstances();  // a fresh throttle
    platform::FileManager::RemoveItem(resources_ + "/" + VNRTranslateModelProfileBundleName,
                                      nullptr);
    if (c.profile != nullptr) WriteProfile(c.profile);
    auto [info, error] = Retrieve("de_en");
    EXPECT_EQ(info, nullptr);
    ASSERT_NE(error, nullptr) << c.message;
    EXPECT_EQ(error->code(), 13);
    EXPECT_EQ(error->localized_description(), c.message);
    EXPECT_EQ(LoggedStatuses(), std::vector<int>{c.status}) << c.message;
  }
}

TEST_F(TranslateModelInfoRetrieverTest, ServersAreSettings) {
  WriteProfile(R"({"PKG_HIGH": {"de_en": {"RV": 3, "HASH": "abc"}}})");
  absl::SetFlag(&FLAGS_translate_model_edge_server_url, "");
  auto [origin_only, error] = Retrieve("de_en");
  ASSERT_NE(origin_only, nullptr);
  EXPECT_EQ(origin_only->downloadURL(),
            "https://origin.example/translate/offline/v5/high/r3/de_en.zip");
  EXPECT_FALSE(origin_only->fallbackDownloadURL().has_value());

  absl::SetFlag(&FLAGS_translate_model_origin_server_url, "");
  auto [none, none_error] = Retrieve("de_en");
  EXPECT_EQ(none, nullptr);
  ASSERT_NE(none_error, nullptr);
  EXPECT_EQ(none_error->code(), 13);
  EXPECT_EQ(none_error->localized_description(), "Model download server is not configured.");
}

// Installs by reading the verified archive.
class ReadingDelegate : public VNRModelDownloading {
 public:
  void modelDownloaderDidCompleteDownloadWithModelPath(
      const std::shared_ptr<VNRModelDownloader>& downloader,
      const absl::optional<std::string>& modelPath,
      const std::shared_ptr<VNRRemoteModelInfo>& modelInfo, const platform::ErrorPtr& error,
      std::function<void(platform::ErrorPtr)> completion) override {
    if (modelPath.has_value()) {
      std::ifstream in(*modelPath, std::ios::binary);
      content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    completion(error);
  }
  std::string content;
};

TEST_F(TranslateModelInfoRetrieverTest, ProfileDrivesAVerifiedDownload) {
  const std::string data_root = resources_ + "/data";
  absl::SetFlag(&FLAGS_data_root, data_root);
  platform::UserDefaults::SetStandardPathForTesting(data_root + "/defaults.json");
  auto server = platform::testing::LoopbackServer::Start();
  const std::string archive = "PK fake archive";
  server->Script("/edgedl/translate/offline/v5/high/r3/de_en.zip", {{200, archive, {}}});
  absl::SetFlag(&FLAGS_translate_model_edge_server_url, server->BaseURL());
  absl::SetFlag(&FLAGS_translate_model_origin_server_url, server->BaseURL());
  // SHA-256 of the archive above.
  WriteProfile(R"({"PKG_HIGH": {"de_en": {"RV": 3, "SZ": 15, "HASH": )"
               R"("e41e2b243864bccf38db6d2e29924f47ad42b015cacb057b1b50c877a4287d14"}}})");
  auto context = VNRContext::defaultContext();
  auto model = std::make_shared<VNRRemoteModel>("translate_zip:de_en", nullptr);
  model->setIdentifier("translate_zip:de_en");
  auto retriever = VNRTranslateModelInfoRetriever::initWithTranslateModelName(
      "de_en", "translate_zip:de_en",
      VNRNLAnalyticsLogger::statsLoggerForContext(
          context, "2.2.0", VNRTallyhubTransport::tallyhubTransportForContext(context), 2));
  auto downloader = VNRModelDownloader::initWithRemoteModel(model, context, retriever);
  auto delegate = std::make_shared<ReadingDelegate>();
  downloader->setDelegate(delegate);
  absl::Notification done;
  std::string outcome;
  int64_t token = platform::NotificationCenter::DefaultCenter().AddObserver(
      VNRModelDownloadDidFailNotification, downloader.get(),
      [&](const platform::Notification& notification) {
        outcome = absl::any_cast<platform::ErrorPtr>(
                      notification.user_info.at(VNRModelDownloadUserInfoKeyError))
                      ->localized_description();
        done.Notify();
      });
  int64_t success = platform::NotificationCenter::DefaultCenter().AddObserver(
      VNRModelDownloadDidSucceedNotification, downloader.get(),
      [&](const platform::Notification&) {
        outcome = "success";
        done.Notify();
      });
  downloader->downloadRemoteModelWithConditions(VNRModelDownloadConditions());
  ASSERT_TRUE(done.WaitForNotificationWithTimeout(absl::Seconds(20)));
  platform::NotificationCenter::DefaultCenter().RemoveObserver(token);
  platform::NotificationCenter::DefaultCenter().RemoveObserver(success);
  EXPECT_EQ(outcome, "success");
  EXPECT_EQ(delegate->content, archive);
  EXPECT_EQ(server->LastHeaders("/edgedl/translate/offline/v5/high/r3/de_en.zip")["User-Agent"],
            "GCHSQPBJM_ELP1_MWIF_0");
  downloader->downloaderSerialOperationQueue()->WaitUntilAllOperationsAreFinished();
  downloader->downloaderDispatchQueue()->Sync([] {});
  downloader.reset();
  absl::SetFlag(&FLAGS_data_root, "");
}

TEST(TranslateModelProfileTest, ParsesOnlyTheRequiredShape) {
  int32_t status = -1;
  auto entry = VNRParseTranslateModelProfile(
      R"({"PKG_HIGH": {"x": {"RV": 2.0, "HASH": "h", "SZ": -5}}})", "x", &status);
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(status, 0);
  EXPECT_EQ(entry->revision, "2");
  EXPECT_EQ(entry->size, -5);
  EXPECT_FALSE(VNRParseTranslateModelProfile(R"({"PKG_HIGH": []})", "x", &status));
  EXPECT_EQ(status, 2);
  EXPECT_FALSE(VNRParseTranslateModelProfile(R"({"PKG_HIGH": {"x": 1}})", "x", &status));
  EXPECT_EQ(status, 2);
  EXPECT_FALSE(VNRParseTranslateModelProfile("", "x", &status));
  EXPECT_EQ(status, 3);
}

}  // namespace
