#include "translate/vnr_translate_model_manager.h"

#include <minizip/zip.h>
#include <openssl/sha.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Shared/Metrics/Tallyhub/Classes/recording_tallyhub_client.h"
#include "absl/flags/flag.h"
#include "absl/strings/escaping.h"
#include "absl/strings/str_cat.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "platform/bundle_info/bundle_info.h"
#include "platform/dispatch/dispatch.h"
#include "platform/file_manager/file_manager.h"
#include "platform/http_fetcher/loopback_server.h"
#include "platform/notifications/notification_center.h"
#include "platform/user_defaults/user_defaults.h"
#include "sdk_common/remote_config/vnr_exponential_backoff.h"
#include "sdk_common/telemetry/emberly_ml_sdk.pb.h"
#include "sdk_common/telemetry/vnr_logging_transport.h"
#include "sdk_common/vnr_context.h"
#include "sdk_common/vnr_model_downloader.h"
#include "sdk_common/vnr_model_manager.h"
#include "translate/vnr_translate_model_info_retriever.h"
#include "translate/vnr_translate_model_loader.h"
#include "translate/vnr_translate_rapid_response.h"
#include "translate/vnr_translator.h"
#include "translate/vnr_translator_options.h"

namespace {

namespace ml_sdk = ::logs::proto::emberly::ml_sdk;
namespace fs = std::filesystem;
using platform::testing::LoopbackServer;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

const std::shared_ptr<RecordingTallyhubClient> client =
    RecordingTallyhubClient::RegisterForProcess();

void WaitFor(const std::function<bool()>& condition) {
  const absl::Time deadline = absl::Now() + absl::Seconds(20);
  while (!platform::dispatch::RunMainQueueUntil(condition, absl::Milliseconds(5)) &&
         absl::Now() < deadline) {
  }
}

std::string Sha256Hex(const std::string& bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  return absl::BytesToHexString(
      absl::string_view(reinterpret_cast<const char*>(digest), sizeof(digest)));
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

class TranslateModelManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::dispatch::DrainMainQueue();  // this thread is the main thread
    char pattern[] = "/tmp/lw_model_manager_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    absl::SetFlag(&FLAGS_data_root, root_ + "/data");
    absl::SetFlag(&FLAGS_main_bundle_identifier, "org.example.app");
    saved_resources_ = absl::GetFlag(FLAGS_framework_resource_dir);
    absl::SetFlag(&FLAGS_framework_resource_dir, root_ + "/res");
    platform::UserDefaults::SetStandardPathForTesting(root_ + "/defaults.json");
    platform::FileManager::SetFreeSpaceForTesting(uint64_t{1} << 40);
    server_ = LoopbackServer::Start();
    absl::SetFlag(&FLAGS_translate_model_edge_server_url, server_->BaseURL());
    saved_throttling_disabled_ = VNRNLAnalyticsLogger::isThrottlingDisabled();
    VNRNLAnalyticsLogger::setThrottlingDisabled(true);
    RegisterTallyhubClient(client);
    VNRTallyhubTransport::clearAllInstances();
    VNRNLAnalyticsLogger::clearLoggerInstances();
    VNRTranslateModelLoader::clearTranslateModelLoaderInstances();
    VNRModelDownloader::clearModelDownloaderInstances();
    VNRModelManager::clearModelManagerInstances();
    VNRTranslateModelLoader::exponentialBackoff().reset();
    context_ = VNRContext::defaultContext();
    manager_ = std::static_pointer_cast<VNRTranslateModelManager>(
        context_->container()->Instance<VNRTranslateModelManagerInterop>(
            VNRTranslateModelManagerInteropProtocol));
    client->TakeRecords();
  }

  void TearDown() override {
    VNRTranslateModelLoader::modelLoaderDispatchQueue()->Sync([] {});
    platform::dispatch::DrainMainQueue();
    manager_.reset();
    context_->Delete();
    VNRTranslateModelLoader::clearTranslateModelLoaderInstances();
    VNRModelDownloader::clearModelDownloaderInstances();
    VNRModelManager::clearModelManagerInstances();
    VNRTranslateModelLoader::exponentialBackoff().reset();
    server_.reset();
    VNRNLAnalyticsLogger::setThrottlingDisabled(saved_throttling_disabled_);
    absl::SetFlag(&FLAGS_translate_model_edge_server_url, "");
    absl::SetFlag(&FLAGS_framework_resource_dir, saved_resources_);
    platform::FileManager::SetFreeSpaceForTesting(absl::nullopt);
    platform::FileManager::RemoveItem(root_, nullptr);
    absl::SetFlag(&FLAGS_data_root, "");
  }

  // Publishes a de_en archive holding the package directory.
  void ServeGermanPackage() {
    const std::string path = root_ + "/build.zip";
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    zip_fileinfo info = {};
    ASSERT_EQ(zipOpenNewFileInZip(zip, "dict.de_en_25/merged.bin", &info, nullptr, 0, nullptr, 0,
                                  nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION),
              ZIP_OK);
    zipWriteInFileInZip(zip, "v1", 2);
    ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
    const std::string archive = ReadFile(path);
    fs::remove(path);
    const std::string bundle = root_ + "/res/" + VNRTranslateModelProfileBundleName;
    fs::create_directories(bundle);
    std::ofstream(bundle + "/" + VNRTranslateModelProfileFileName)
        << "{\"PKG_HIGH\": {\"de_en\": {\"RV\": 3, \"HASH\": \"" << Sha256Hex(archive)
        << "\", \"SZ\": " << archive.size() << "}}}";
    server_->Script(kArchivePath, {{200, archive, {}}});
  }
  static constexpr char kArchivePath[] = "/edgedl/translate/offline/v5/high/r3/de_en.zip";

  static std::vector<int> EventNames() {
    std::vector<int> names;
    for (const auto& record : client->TakeRecords()) {
      ml_sdk::EmberlyMlSdkLogEvent event;
      EXPECT_TRUE(event.ParseFromString(record.extensionBytes));
      names.push_back(event.event_name());
    }
    return names;
  }

  static std::vector<std::string> Languages(
      const std::vector<std::shared_ptr<VNRTranslateRemoteModel>>& models) {
    std::vector<std::string> languages;
    for (const auto& model : models) languages.push_back(model->language().value_or("?"));
    return languages;
  }

  std::string root_;
  std::string saved_resources_;
  bool saved_throttling_disabled_ = false;
  std::unique_ptr<LoopbackServer> server_;
  std::shared_ptr<VNRContext> context_;
  std::shared_ptr<VNRTranslateModelManager> manager_;
};

TEST_F(TranslateModelManagerTest, RegisteredComponentAndEnglish) {
  EXPECT_THAT(platform::RegisteredComponentRegistrantNames(), Contains("VNRTranslateModelManager"));
  ASSERT_NE(manager_, nullptr);
  auto modelManager = VNRModelManager::modelManagerForContext(context_);
  auto english = VNRTranslateRemoteModel::translateRemoteModelWithLanguage("en");
  auto german = VNRTranslateRemoteModel::translateRemoteModelWithLanguage("de");
  EXPECT_TRUE(modelManager->isModelDownloaded(english));
  EXPECT_FALSE(modelManager->isModelDownloaded(german));
  EXPECT_THAT(EventNames(), ElementsAre(int{ml_sdk::REMOTE_MODEL_IS_DOWNLOADED},
                                        int{ml_sdk::REMOTE_MODEL_IS_DOWNLOADED}));
  bool deleted = false;
  manager_->deleteDownloadedModel(english, [&](platform::ErrorPtr error) {
    EXPECT_EQ(error, nullptr);
    deleted = true;
  });
  EXPECT_TRUE(deleted);
  EXPECT_TRUE(EventNames().empty());
  EXPECT_THAT(Languages(downloadedTranslateModels(*modelManager)), ElementsAre("en"));
}

TEST_F(TranslateModelManagerTest, TwoDownloadsShareOneTranslatorAndLoaderThenDelete) {
  ServeGermanPackage();
  auto german = VNRTranslateRemoteModel::translateRemoteModelWithLanguage("de");
  std::vector<platform::Notification> notifications;
  auto& center = platform::NotificationCenter::DefaultCenter();
  const int64_t succeeded = center.AddObserver(
      VNRModelDownloadDidSucceedNotification, manager_.get(),
      [&](const platform::Notification& notification) { notifications.push_back(notification); });
  const int64_t failed = center.AddObserver(
      VNRModelDownloadDidFailNotification, manager_.get(),
      [&](const platform::Notification& notification) { notifications.push_back(notification); });

  auto conditions = std::make_shared<VNRModelDownloadConditions>();
  auto first = manager_->downloadModel(german, conditions);
  auto second = manager_->downloadModel(german, conditions);
  ASSERT_NE(first, second);
  int finished = 0;
  for (const auto& progress : {first, second}) {
    EXPECT_EQ(progress->total_unit_count(), 1);
    EXPECT_FALSE(progress->cancellable());
    EXPECT_FALSE(progress->pausable());
    progress->AddFinishedObserver([&finished](bool done) { finished += done ? 1 : 0; });
  }
  // The translator the downloads use is the cached one.
  auto translator = VNRTranslator::translatorForContext(
      context_, std::make_shared<VNRTranslatorOptions>("de", "en"), manager_->analyticslogger());
  std::weak_ptr<VNRTranslator> weak = translator;
  translator.reset();
  EXPECT_FALSE(weak.expired());

  WaitFor([&] { return notifications.size() >= 2; });
  VNRTranslateModelLoader::modelLoaderDispatchQueue()->Sync([] {});
  platform::dispatch::DrainMainQueue();
  center.RemoveObserver(succeeded);
  center.RemoveObserver(failed);
  ASSERT_EQ(notifications.size(), 2u);
  for (const auto& notification : notifications) {
    EXPECT_EQ(notification.name, "com.quillon.vantor.notif.model-download-did-succeed");
    auto model = absl::any_cast<std::shared_ptr<VNRRemoteModel>>(
        notification.user_info.at(VNRModelDownloadUserInfoKeyRemoteModel));
    EXPECT_EQ(model, german);
  }
  EXPECT_EQ(finished, 2);
  EXPECT_EQ(first->completed_unit_count(), 1);
  EXPECT_EQ(second->completed_unit_count(), 1);
  EXPECT_EQ(server_->RequestCount(kArchivePath), 1);
  // The completions dropped it (its queue may still finish the step that
  // posted them).
  WaitFor([&] { return weak.expired(); });
  EXPECT_TRUE(weak.expired());

  auto modelManager = VNRModelManager::modelManagerForContext(context_);
  EXPECT_THAT(Languages(downloadedTranslateModels(*modelManager)), ElementsAre("de", "en"));

  client->TakeRecords();
  bool deleted = false;
  manager_->deleteDownloadedModel(german, [&](platform::ErrorPtr error) {
    EXPECT_EQ(error, nullptr);
    deleted = true;
  });
  WaitFor([&] { return deleted; });
  EXPECT_THAT(EventNames(), Contains(int{ml_sdk::REMOTE_MODEL_DELETE_ON_DEVICE}));
  EXPECT_THAT(Languages(downloadedTranslateModels(*modelManager)), ElementsAre("en"));
}

TEST_F(TranslateModelManagerTest, UnsupportedLanguageFailsWithTheTranslatorsError) {
  auto unknown = VNRTranslateRemoteModel::translateRemoteModelWithLanguage("xx");
  std::vector<platform::Notification> notifications;
  auto& center = platform::NotificationCenter::DefaultCenter();
  const int64_t failed = center.AddObserver(
      VNRModelDownloadDidFailNotification, manager_.get(),
      [&](const platform::Notification& notification) { notifications.push_back(notification); });
  auto progress = manager_->downloadModel(unknown, std::make_shared<VNRModelDownloadConditions>());
  center.RemoveObserver(failed);
  ASSERT_EQ(notifications.size(), 1u);
  auto error = absl::any_cast<platform::ErrorPtr>(
      notifications[0].user_info.at(VNRModelDownloadUserInfoKeyError));
  EXPECT_EQ(error->localized_description(), "Asked to download an unsupported language.");
  EXPECT_EQ(progress->completed_unit_count(), 1);
}

TEST(MutableRemoteModelTest, InitialConditions) {
  VNRMutableRemoteModel model("m", &VNRTranslateModelManagerInteropProtocol);
  EXPECT_EQ(model.initialConditions(), nullptr);
  auto conditions = std::make_shared<VNRModelDownloadConditions>(true, false);
  model.setInitialConditions(conditions);
  EXPECT_EQ(model.initialConditions(), conditions);
}

}  // namespace
