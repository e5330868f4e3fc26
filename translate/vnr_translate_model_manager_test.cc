#include "translate/vnr_translate_model_manager.h"

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "platform/dispatch/dispatch.h"
#include "platform/notifications/notification_center.h"
#include "sdk_common/telemetry/emberly_ml_sdk.pb.h"
#include "sdk_common/vnr_context.h"
#include "sdk_common/vnr_model_downloader.h"
#include "sdk_common/vnr_model_manager.h"
#include "translate/translate_test_environment.h"
#include "translate/vnr_translate_model_loader.h"
#include "translate/vnr_translator.h"
#include "translate/vnr_translator_options.h"

namespace {

namespace ml_sdk = ::logs::proto::emberly::ml_sdk;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

class TranslateModelManagerTest : public translate_testing::TranslateTestEnvironment {
 protected:
  TranslateModelManagerTest() : TranslateTestEnvironment("model_manager") {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TranslateTestEnvironment::SetUp());
    VNRModelManager::clearModelManagerInstances();
    context_ = VNRContext::defaultContext();
    manager_ = std::static_pointer_cast<VNRTranslateModelManager>(
        context_->container()->Instance<VNRTranslateModelManagerInterop>(
            VNRTranslateModelManagerInteropProtocol));
    client_->TakeRecords();
  }

  void TearDown() override {
    DrainQueues();
    manager_.reset();
    context_->Delete();
    VNRModelManager::clearModelManagerInstances();
    RestoreEnvironment();
  }

  static std::vector<int> EventNames() {
    std::vector<int> names;
    for (const auto& record : client_->TakeRecords()) {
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
  EXPECT_EQ(first->error(), nullptr);
  EXPECT_EQ(server_->RequestCount(kArchivePath), 1);
  // The completions dropped it (its queue may still finish the step that
  // posted them).
  WaitFor([&] { return weak.expired(); });
  EXPECT_TRUE(weak.expired());

  auto modelManager = VNRModelManager::modelManagerForContext(context_);
  EXPECT_THAT(Languages(downloadedTranslateModels(*modelManager)), ElementsAre("de", "en"));

  client_->TakeRecords();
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
  EXPECT_EQ(progress->error(), error);
}

TEST_F(TranslateModelManagerTest, FailedDownloadCompletesTheProgressWithItsError) {
  ServeGermanPackage(/*status=*/404);
  auto german = VNRTranslateRemoteModel::translateRemoteModelWithLanguage("de");
  std::vector<platform::Notification> notifications;
  auto& center = platform::NotificationCenter::DefaultCenter();
  const int64_t failed = center.AddObserver(
      VNRModelDownloadDidFailNotification, manager_.get(),
      [&](const platform::Notification& notification) { notifications.push_back(notification); });
  auto progress = manager_->downloadModel(german, std::make_shared<VNRModelDownloadConditions>());
  platform::ErrorPtr seen_by_observer;
  progress->AddFinishedObserver([&](bool done) {
    if (done) seen_by_observer = progress->error();
  });
  WaitFor([&] { return !notifications.empty(); });
  platform::dispatch::DrainMainQueue();
  center.RemoveObserver(failed);
  ASSERT_EQ(notifications.size(), 1u);
  auto error = absl::any_cast<platform::ErrorPtr>(
      notifications[0].user_info.at(VNRModelDownloadUserInfoKeyError));
  ASSERT_NE(error, nullptr);
  EXPECT_TRUE(progress->is_finished());
  EXPECT_EQ(progress->error(), error);
  EXPECT_EQ(seen_by_observer, error);
}

TEST(MutableRemoteModelTest, InitialConditions) {
  VNRMutableRemoteModel model("m", &VNRTranslateModelManagerInteropProtocol);
  EXPECT_EQ(model.initialConditions(), nullptr);
  auto conditions = std::make_shared<VNRModelDownloadConditions>(true, false);
  model.setInitialConditions(conditions);
  EXPECT_EQ(model.initialConditions(), conditions);
}

}  // namespace
