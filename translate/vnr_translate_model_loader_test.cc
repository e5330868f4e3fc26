#include "translate/vnr_translate_model_loader.h"

#include <filesystem>
#include <fstream>

#include "absl/flags/flag.h"
#include "absl/log/capture_sink.h"
#include "absl/strings/match.h"
#include "absl/synchronization/mutex.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "platform/dispatch/dispatch.h"
#include "platform/dispatch/operation_queue.h"
#include "platform/file_manager/file_manager.h"
#include "platform/notifications/notification_center.h"
#include "platform/system_log/system_log.h"
#include "platform/user_defaults/user_defaults.h"
#include "sdk_common/remote_config/vnr_exponential_backoff.h"
#include "sdk_common/telemetry/emberly_ml_sdk.pb.h"
#include "sdk_common/vnr_context.h"
#include "sdk_common/vnr_context_testing.h"
#include "sdk_common/vnr_errors.h"
#include "sdk_common/vnr_remote_model.h"
#include "translate/translate_test_environment.h"
#include "translate/vnr_translator_options.h"

namespace {

namespace ml_sdk = ::logs::proto::emberly::ml_sdk;
namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Entry = translate_testing::ZipEntry;

class TranslateModelLoaderTest : public translate_testing::TranslateTestEnvironment {
 protected:
  TranslateModelLoaderTest() : TranslateTestEnvironment("loader") {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TranslateTestEnvironment::SetUp());
    context_ = VNRContext::defaultContext();
    analytics_ = VNRNLAnalyticsLogger::statsLoggerForContext(
        context_, "2.2.0", VNRTallyhubTransport::tallyhubTransportForContext(context_), 2);
    client_->TakeRecords();
  }

  std::shared_ptr<VNRTranslateModelLoader> Loader(
      const std::string& language, std::shared_ptr<VNRContext> context = nullptr) {
    return VNRTranslateModelLoader::translateModelLoaderForTranslateModel(
        VNRTranslateRemoteModel::translateRemoteModelWithLanguage(language),
        context != nullptr ? context : context_, analytics_);
  }

  // Whether a download file of the loader's model is left in the temporary
  // directory.
  static bool DownloadFileLeft(const VNRTranslateModelLoader& loader) {
    const std::string prefix = loader.downloader()->downloadedModelTempFileURL() + ".";
    std::error_code ec;
    for (const auto& entry :
         fs::directory_iterator(platform::FileManager::TemporaryDirectory(), ec)) {
      if (absl::StartsWith(entry.path().string(), prefix)) return true;
    }
    return false;
  }

  std::string PackageDir() const {
    return root_ + "/data/Application Support/com.quillon.vantor.nl.translate/"
                   "de_en___VANTOR_DEFAULT/dict.de_en_25";
  }

  // Starts a load and waits for its completion notification; returns the
  // notifications' errors (one entry per notification).
  std::vector<platform::ErrorPtr> Load(const std::shared_ptr<VNRTranslateModelLoader>& loader) {
    absl::Mutex mutex;
    std::vector<platform::ErrorPtr> errors;
    const int64_t token = platform::NotificationCenter::DefaultCenter().AddObserver(
        VNRTranslateModelLoadingDidCompleteNotification, loader.get(),
        [&](const platform::Notification& notification) {
          platform::ErrorPtr error;
          auto it = notification.user_info.find("error");
          if (it != notification.user_info.end()) {
            error = absl::any_cast<platform::ErrorPtr>(it->second);
          }
          absl::MutexLock lock(&mutex);
          errors.push_back(error);
        });
    loader->loadWithConditions(VNRModelDownloadConditions());
    WaitFor([&] {
      absl::MutexLock lock(&mutex);
      return !errors.empty();
    });
    // Let a second, wrong notification show itself.
    VNRTranslateModelLoader::modelLoaderDispatchQueue()->Sync([] {});
    loader->downloader()->downloaderSerialOperationQueue()->WaitUntilAllOperationsAreFinished();
    platform::dispatch::DrainMainQueue();
    platform::NotificationCenter::DefaultCenter().RemoveObserver(token);
    absl::MutexLock lock(&mutex);
    return errors;
  }

  // (status, http code or -1) of the download events written so far.
  static std::vector<std::pair<int, int>> DownloadEvents() {
    std::vector<std::pair<int, int>> events;
    for (const auto& record : client_->TakeRecords()) {
      ml_sdk::EmberlyMlSdkLogEvent event;
      EXPECT_TRUE(event.ParseFromString(record.extensionBytes));
      if (event.event_name() != ml_sdk::ON_DEVICE_TRANSLATOR_DOWNLOAD) continue;
      const auto& translation = event.on_device_translation_log_event();
      events.emplace_back(translation.status(), translation.has_download_http_response_code()
                                                    ? translation.download_http_response_code()
                                                    : -1);
    }
    return events;
  }

  std::string DownloadedHash(const std::shared_ptr<VNRTranslateModelLoader>& loader) {
    return loader->downloader()->downloadedModelHash().value_or("<none>");
  }

  std::shared_ptr<VNRContext> context_;
  std::shared_ptr<VNRNLAnalyticsLogger> analytics_;
};

TEST_F(TranslateModelLoaderTest, StartUpComponentIsRegisteredAndQueuesTheMigration) {
  EXPECT_THAT(platform::RegisteredComponentRegistrantNames(),
              Contains("VNRTranslateModelLoader"));
  const auto components = VNRTranslateModelLoader::componentsToRegister();
  ASSERT_EQ(components.size(), 1u);
  EXPECT_EQ(components[0].protocol, &VNRTranslateModelLoaderEarlyStartupProtocol);
  EXPECT_EQ(components[0].timing, platform::InstantiationTiming::kEager);
  EXPECT_TRUE(components[0].dependencies.empty());

  const std::string legacy = VNRTranslateModelLoader::translateLegacyRootDirectoryURL();
  fs::create_directories(legacy + "/de_en_x/dict.de_en_25");
  std::ofstream(legacy + "/de_en_x/dict.de_en_25/a.bin") << "a";
  auto context = VNRContext::init();  // its eager components run now
  EXPECT_EQ(context->container()->InstanceForProtocol(VNRTranslateModelLoaderEarlyStartupProtocol),
            nullptr);
  VNRTranslateModelLoader::modelLoaderDispatchQueue()->Sync([] {});
  EXPECT_EQ(ReadFile(PackageDir() + "/a.bin"), "a");
  EXPECT_FALSE(fs::exists(legacy));
}

TEST_F(TranslateModelLoaderTest, LayoutAndSharing) {
  EXPECT_EQ(VNRTranslateModelLoader::modelDictionaryURLForLanguage("de", context_), PackageDir());
  EXPECT_EQ(VNRTranslateModelLoader::keyForLanguage("he", context_), "iw|__VANTOR_DEFAULT");
  EXPECT_EQ(VNRTranslateModelLoader::zipFileModelForLanguage("de")->name(),
            "translate:de_en:_zip");
  EXPECT_TRUE(VNRTranslateModelLoader::isLanguageModelAvailableForLanguage("en", context_));
  EXPECT_FALSE(VNRTranslateModelLoader::isLanguageModelAvailableForLanguage("de", context_));
  fs::create_directories(PackageDir());
  EXPECT_TRUE(VNRTranslateModelLoader::isLanguageModelAvailableForLanguage("de", context_));

  EXPECT_EQ(Loader("en"), nullptr);
  auto german = Loader("de");
  ASSERT_NE(german, nullptr);
  EXPECT_EQ(Loader("de"), german);
  EXPECT_EQ(german->modelDictionaryURL(), PackageDir());
  EXPECT_EQ(german->downloader()->delegate(), german);

  auto other_context = vnr_testing::ContextNamed("other");
  ASSERT_EQ(other_context->name(), "other");
  auto other = Loader("de", other_context);
  EXPECT_NE(other, german);
  EXPECT_THAT(other->modelDictionaryURL(), HasSubstr("/de_en_other/dict.de_en_25"));
}

TEST_F(TranslateModelLoaderTest, StatusCodeMaps) {
  EXPECT_EQ(VNRTranslateModelLoader::logStatusCodeForHttpStatusCode(404), 404);
  EXPECT_EQ(VNRTranslateModelLoader::logStatusCodeForHttpStatusCode(302), 8);
  EXPECT_EQ(VNRTranslateModelLoader::logStatusCodeForVNRErrorDomainCode(1), 499);
  EXPECT_EQ(VNRTranslateModelLoader::logStatusCodeForVNRErrorDomainCode(8), 11);
  EXPECT_EQ(VNRTranslateModelLoader::logStatusCodeForVNRErrorDomainCode(3), 15);
  EXPECT_EQ(VNRTranslateModelLoader::logStatusCodeForVNRDownloadErrorCode(0), 20);
  EXPECT_EQ(VNRTranslateModelLoader::logStatusCodeForVNRDownloadErrorCode(4), 15);
}

TEST_F(TranslateModelLoaderTest, LoadEndToEndThenCurrentThenChangedDigest) {
  const std::string archive = Zip({{"dict.de_en_25/", ""}, {"dict.de_en_25/merged.bin", "v1"}});
  Serve(archive);
  auto loader = Loader("de");
  EXPECT_THAT(Load(loader), ElementsAre(nullptr));
  EXPECT_EQ(ReadFile(PackageDir() + "/merged.bin"), "v1");
  EXPECT_EQ(DownloadedHash(loader), Sha256Hex(archive));
  EXPECT_FALSE(DownloadFileLeft(*loader));
  EXPECT_THAT(DownloadEvents(), Contains(std::make_pair(0, -1)));
  EXPECT_EQ(server_->RequestCount(ArchivePath(3)), 1);

  // Same digest: nothing is downloaded.
  EXPECT_THAT(Load(loader), ElementsAre(nullptr));
  EXPECT_EQ(server_->RequestCount(ArchivePath(3)), 1);

  // A new revision: the old model directory goes before the download.
  std::ofstream(PackageDir() + "/stale.bin") << "old";
  const std::string second = Zip({{"dict.de_en_25/merged.bin", "v2"}});
  Serve(second, 4);
  VNRTranslateModelLoader::clearTranslateModelLoaderInstances();  // forgets the kept info
  loader = Loader("de");
  EXPECT_THAT(Load(loader), ElementsAre(nullptr));
  EXPECT_EQ(ReadFile(PackageDir() + "/merged.bin"), "v2");
  EXPECT_FALSE(fs::exists(PackageDir() + "/stale.bin"));
  EXPECT_EQ(DownloadedHash(loader), Sha256Hex(second));
}

TEST_F(TranslateModelLoaderTest, BadArchivesAreRefusedAndRemoved) {
  struct Case {
    const char* label;
    std::vector<Entry> entries;  // empty: bytes that are no archive
  };
  const std::vector<Case> cases = {
      {"corrupt", {}},
      {"escaping entry", {{"dict.de_en_25/a.bin", "a"}, {"../evil", "x"}}},
      {"no package directory", {{"other/a.bin", "a"}}},
  };
  int revision = 10;
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.label);
    const std::string archive =
        test_case.entries.empty() ? std::string("PK\x03\x04 not a zip") : Zip(test_case.entries);
    Serve(archive, ++revision);
    VNRTranslateModelLoader::clearTranslateModelLoaderInstances();
    auto loader = Loader("de");
    const auto errors = Load(loader);
    ASSERT_EQ(errors.size(), 1u);
    ASSERT_NE(errors[0], nullptr);
    if (std::string(test_case.label) == "no package directory") {
      EXPECT_EQ(errors[0]->code(), 13);
      EXPECT_EQ(errors[0]->localized_description(),
                "Downloaded archive holds no package directory dict.de_en_25.");
    }
    EXPECT_THAT(DownloadEvents(), Contains(std::make_pair(18, -1)));
    EXPECT_FALSE(DownloadFileLeft(*loader));
    const std::string temporary = platform::FileManager::TemporaryDirectory();
    EXPECT_FALSE(fs::exists(temporary + "/evil"));
    EXPECT_FALSE(fs::exists(temporary + "/de_en___VANTOR_DEFAULT"));
    EXPECT_FALSE(fs::exists(root_ + "/data/Application Support/com.quillon.vantor.nl.translate"));
    EXPECT_FALSE(VNRTranslateModelLoader::isLanguageModelAvailableForLanguage("de", context_));
  }
}

TEST_F(TranslateModelLoaderTest, DownloadErrorsAreLoggedAndMoveTheBackoff) {
  // A real HTTP failure from the loopback server.
  Serve(Zip({{"dict.de_en_25/a.bin", "a"}}));
  server_->Script(ArchivePath(3), {{404, "missing", {}}});
  auto loader = Loader("de");
  const auto errors = Load(loader);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0], nullptr);
  EXPECT_THAT(DownloadEvents(), Contains(std::make_pair(404, 404)));
  EXPECT_GE(VNRTranslateModelLoader::exponentialBackoff().currentBackoff(), 1.0);

  struct Case {
    platform::ErrorPtr error;
    std::pair<int, int> event;
  };
  const std::vector<Case> cases = {
      {vnr_mlErrorWithHttpStatusCode(302, "moved"), {8, 302}},
      {vnr_mlErrorWithCode(1, "cancelled"), {499, -1}},
      {vnr_mlErrorWithCode(8, "no space"), {11, -1}},
      {platform::Error::WithDescription(VNRDownloadErrorDomain, 0, "gone"), {20, -1}},
      {platform::Error::WithDescription(VNRDownloadErrorDomain, 3, "other"), {15, -1}},
      {platform::Error::WithDescription("elsewhere", 1, "other"), {15, -1}},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.error->DebugString());
    platform::ErrorPtr passed;
    loader->modelDownloaderDidCompleteDownloadWithModelPath(
        loader->downloader(), absl::nullopt, nullptr, test_case.error,
        [&](platform::ErrorPtr error) { passed = error; });
    EXPECT_EQ(passed, test_case.error);
    EXPECT_THAT(DownloadEvents(), ElementsAre(test_case.event));
  }
  EXPECT_EQ(VNRTranslateModelLoader::exponentialBackoff().currentBackoff(), 60.0);

  platform::ErrorPtr passed = vnr_unknownMLErrorWithDescription("unset");
  loader->modelDownloaderDidCompleteDownloadWithModelPath(
      loader->downloader(), absl::nullopt, nullptr, nullptr,
      [&](platform::ErrorPtr error) { passed = error; });
  EXPECT_EQ(passed, nullptr);
  EXPECT_EQ(VNRTranslateModelLoader::exponentialBackoff().currentBackoff(), 0.0);
}

TEST_F(TranslateModelLoaderTest, StaleRecordIsClearedAndDeleteForgetsTheModel) {
  const std::string archive = Zip({{"dict.de_en_25/a.bin", "a"}});
  Serve(archive);
  auto loader = Loader("de");
  platform::UserDefaults::Standard().SetString(
      loader->downloader()->modelDownloadKeyStringWithName("downloaded_hash"), Sha256Hex(archive));
  EXPECT_TRUE(loader->downloader()->isRemoteModelDownloaded());
  EXPECT_FALSE(loader->isModelDownloaded());
  EXPECT_THAT(Load(loader), ElementsAre(nullptr));
  EXPECT_EQ(server_->RequestCount(ArchivePath(3)), 1);
  EXPECT_TRUE(loader->isModelDownloaded());

  bool called = false;
  platform::ErrorPtr error = vnr_unknownMLErrorWithDescription("unset");
  loader->deleteDownloadedModelWithCompletion([&](platform::ErrorPtr result) {
    EXPECT_TRUE(platform::dispatch::IsMainThread());
    called = true;
    error = result;
  });
  WaitFor([&] { return called; });
  EXPECT_EQ(error, nullptr);
  EXPECT_EQ(DownloadedHash(loader), "");
  EXPECT_FALSE(fs::exists(fs::path(PackageDir()).parent_path()));

  called = false;
  loader->deleteDownloadedModelWithCompletion([&](platform::ErrorPtr result) {
    called = true;
    error = result;
  });
  WaitFor([&] { return called; });
  EXPECT_EQ(error, nullptr);
}

class LegacyMigrationTest : public TranslateModelLoaderTest {
 protected:
  std::string Legacy() const { return VNRTranslateModelLoader::translateLegacyRootDirectoryURL(); }
  void Migrate() {
    VNRTranslateModelLoader::migrateLegacyDataForContext(context_);
    VNRTranslateModelLoader::modelLoaderDispatchQueue()->Sync([] {});
  }
  static std::vector<std::string> Numbers(const absl::CaptureLogSink& capture) {
    std::vector<std::string> numbers;
    for (const auto& message : capture.Messages()) {
      const size_t at = message.find("I-VNR0220");
      if (at != std::string::npos) numbers.push_back(message.substr(at + 5, 6));
    }
    return numbers;
  }
};

TEST_F(LegacyMigrationTest, MovesFilesAndRemovesLegacyDirectories) {
  fs::create_directories(Legacy() + "/de_en_x/dict.de_en_25");
  std::ofstream(Legacy() + "/de_en_x/dict.de_en_25/a.bin") << "a";
  std::ofstream(Legacy() + "/de_en_x/dict.de_en_25/b.bin") << "b";
  fs::create_directories(PackageDir());
  std::ofstream(PackageDir() + "/b.bin") << "kept";
  absl::SetFlag(&FLAGS_system_log_debug, true);
  absl::CaptureLogSink capture;
  Migrate();
  absl::SetFlag(&FLAGS_system_log_debug, false);
  EXPECT_EQ(ReadFile(PackageDir() + "/a.bin"), "a");
  EXPECT_EQ(ReadFile(PackageDir() + "/b.bin"), "kept");
  EXPECT_FALSE(fs::exists(Legacy()));
  EXPECT_THAT(Numbers(capture), ElementsAre("022010"));
}

TEST_F(LegacyMigrationTest, SkippedAndIncompleteEntriesKeepTheRoot) {
  // Two-part entry and a plain file are skipped.
  fs::create_directories(Legacy() + "/de_en/dict.de_en_25");
  std::ofstream(Legacy() + "/plain_file_x") << "x";
  Migrate();
  EXPECT_TRUE(fs::exists(Legacy() + "/de_en/dict.de_en_25"));
  EXPECT_TRUE(fs::exists(Legacy() + "/plain_file_x"));
  EXPECT_FALSE(fs::exists(PackageDir()));

  // A three-part entry without its package directory ends the migration
  // before the entries after it.
  fs::remove_all(Legacy());
  fs::create_directories(Legacy() + "/aa_en_x");
  fs::create_directories(Legacy() + "/de_en_x/dict.de_en_25");
  std::ofstream(Legacy() + "/de_en_x/dict.de_en_25/a.bin") << "a";
  Migrate();
  EXPECT_TRUE(fs::exists(Legacy() + "/de_en_x/dict.de_en_25/a.bin"));
  EXPECT_FALSE(fs::exists(PackageDir()));

  // No legacy root: nothing is logged.
  fs::remove_all(Legacy());
  absl::SetFlag(&FLAGS_system_log_debug, true);
  absl::CaptureLogSink capture;
  Migrate();
  absl::SetFlag(&FLAGS_system_log_debug, false);
  EXPECT_TRUE(Numbers(capture).empty());
}

}  // namespace
