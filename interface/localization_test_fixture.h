// The interface tests' set-up: a temporary data root, the loopback server
// as the model server, a fake translation engine that prefixes the target
// code ("de:house"), and a presenter chain of one window scene. Everything
// runs on the pumped main queue of the test's thread.
#ifndef INTERFACE_LOCALIZATION_TEST_FIXTURE_H_
#define INTERFACE_LOCALIZATION_TEST_FIXTURE_H_

#include <minizip/zip.h>
#include <openssl/sha.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "Shared/Metrics/Tallyhub/Classes/recording_tallyhub_client.h"
#include "absl/flags/flag.h"
#include "absl/strings/escaping.h"
#include "absl/strings/match.h"
#include "absl/synchronization/mutex.h"
#include "gtest/gtest.h"
#include "interface/language_manager.h"
#include "interface/lingoweave.h"
#include "platform/bundle_info/bundle_info.h"
#include "platform/dispatch/dispatch.h"
#include "platform/file_manager/file_manager.h"
#include "platform/http_fetcher/loopback_server.h"
#include "platform/ui/view_controller.h"
#include "platform/user_defaults/user_defaults.h"
#include "sdk_common/remote_config/vnr_exponential_backoff.h"
#include "sdk_common/telemetry/vnr_logging_transport.h"
#include "sdk_common/telemetry/vnr_nl_analytics_logger.h"
#include "sdk_common/vnr_context.h"
#include "sdk_common/vnr_model_downloader.h"
#include "translate/vnr_translate_model_info_retriever.h"
#include "translate/vnr_translate_model_loader.h"
#include "translate/vnr_translate_rapid_response.h"
#include "translate/vnr_translation_engine.h"

namespace interface_testing {

namespace service = ::translating::offline::service;

// What the fake engines did.
struct EngineLog {
  absl::Mutex mutex;
  int engines_made = 0;
  int translations = 0;
};

// Translates "x" into "<target>:x"; a text starting with "!" fails.
class PrefixingEngine : public VNRTranslationEngine {
 public:
  explicit PrefixingEngine(EngineLog* log) : log_(log) {}
  int LoadDictionary(const service::DictSpec& spec) override {
    target_ = spec.target_language();
    return 0;
  }
  int LoadDictionaryBridged(const service::DictSpec&, const service::DictSpec& out) override {
    target_ = out.target_language();
    return 0;
  }
  service::TranslateResponse DoTranslate(const service::TranslateRequest& request) override {
    {
      absl::MutexLock lock(&log_->mutex);
      ++log_->translations;
    }
    service::TranslateResponse response;
    if (absl::StartsWith(request.text(), "!")) {
      response.set_result(service::RESULT_ERROR_CORRUPTED);
    } else {
      response.set_result(service::RESULT_SUCCESS);
      response.set_translation(target_ + ":" + request.text());
    }
    return response;
  }

 private:
  EngineLog* log_;
  std::string target_;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

class LocalizationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::dispatch::DrainMainQueue();  // this thread is the main thread
    char pattern[] = "/tmp/lw_interface_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    absl::SetFlag(&FLAGS_data_root, root_ + "/data");
    absl::SetFlag(&FLAGS_main_bundle_identifier, "org.example.app");
    saved_resources_ = absl::GetFlag(FLAGS_framework_resource_dir);
    absl::SetFlag(&FLAGS_framework_resource_dir, root_ + "/res");
    platform::UserDefaults::SetStandardPathForTesting(root_ + "/defaults.json");
    platform::FileManager::SetFreeSpaceForTesting(uint64_t{1} << 40);
    server_ = platform::testing::LoopbackServer::Start();
    absl::SetFlag(&FLAGS_translate_model_edge_server_url, server_->BaseURL());
    VNRTranslateRapidResponse::setRapidResponseFetchingEnabled(false);
    saved_throttling_disabled_ = VNRNLAnalyticsLogger::isThrottlingDisabled();
    VNRNLAnalyticsLogger::setThrottlingDisabled(true);
    RegisterTallyhubClient(client_);
    VNRTranslateModelLoader::clearTranslateModelLoaderInstances();
    VNRModelDownloader::clearModelDownloaderInstances();
    VNRTranslateModelLoader::exponentialBackoff().reset();
    {
      absl::MutexLock lock(&engines_.mutex);
      engines_.engines_made = 0;
      engines_.translations = 0;
    }
    VNRSetTranslationEngineFactoryForTesting([] {
      absl::MutexLock lock(&engines_.mutex);
      ++engines_.engines_made;
      return std::make_unique<PrefixingEngine>(&engines_);
    });
    // The language manager keeps the localiser shared when it was made: a
    // default one, not a test's.
    LanguageManager::shared();
    localiser_ = std::make_shared<Lingoweave>();
    Lingoweave::setShared(localiser_);
    root_controller_ = std::make_shared<platform::ui::UIViewController>();
    auto window = std::make_shared<platform::ui::UIWindow>();
    window->setRootViewController(root_controller_);
    auto delegate = std::make_shared<platform::ui::UIWindowSceneDelegate>();
    delegate->setWindow(window);
    auto scene = std::make_shared<platform::ui::UIWindowScene>();
    scene->setDelegate(delegate);
    platform::ui::UIApplication::shared().setConnectedScenes({scene});
  }

  void TearDown() override {
    VNRTranslateModelLoader::modelLoaderDispatchQueue()->Sync([] {});
    platform::dispatch::DrainMainQueue();
    platform::ui::UIApplication::shared().setConnectedScenes({});
    Lingoweave::setShared(nullptr);
    localiser_.reset();
    VNRSetTranslationEngineFactoryForTesting(nullptr);
    VNRTranslateModelLoader::clearTranslateModelLoaderInstances();
    VNRModelDownloader::clearModelDownloaderInstances();
    VNRTranslateModelLoader::exponentialBackoff().reset();
    server_.reset();
    VNRTranslateRapidResponse::setRapidResponseFetchingEnabled(true);
    VNRNLAnalyticsLogger::setThrottlingDisabled(saved_throttling_disabled_);
    absl::SetFlag(&FLAGS_translate_model_edge_server_url, "");
    absl::SetFlag(&FLAGS_framework_resource_dir, saved_resources_);
    platform::FileManager::SetFreeSpaceForTesting(absl::nullopt);
    platform::FileManager::RemoveItem(root_, nullptr);
    absl::SetFlag(&FLAGS_data_root, "");
  }

  static void WaitFor(const std::function<bool()>& condition) {
    const absl::Time deadline = absl::Now() + absl::Seconds(20);
    while (!platform::dispatch::RunMainQueueUntil(condition, absl::Milliseconds(5)) &&
           absl::Now() < deadline) {
    }
  }
  // Runs the main queue for a short while, for checks that nothing more
  // happens.
  static void Settle() {
    platform::dispatch::RunMainQueueUntil([] { return false; }, absl::Milliseconds(100));
  }

  static std::string PackageDir(const std::string& language) {
    return VNRTranslateModelLoader::modelDictionaryURLForLanguage(language,
                                                                  VNRContext::defaultContext());
  }
  static void MakePresent(const std::string& language) {
    std::filesystem::create_directories(PackageDir(language));
  }
  static bool IsPresent(const std::string& language) {
    return std::filesystem::exists(PackageDir(language));
  }

  static int Translations() {
    absl::MutexLock lock(&engines_.mutex);
    return engines_.translations;
  }
  static int EnginesMade() {
    absl::MutexLock lock(&engines_.mutex);
    return engines_.engines_made;
  }

  // Publishes the de_en archive (holding its package directory) under
  // revision 3; `status` other than 200 makes the download fail.
  void ServeGermanPackage(int status = 200) {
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
    std::filesystem::remove(path);
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(archive.data()), archive.size(), digest);
    const std::string hash = absl::BytesToHexString(
        absl::string_view(reinterpret_cast<const char*>(digest), sizeof(digest)));
    const std::string bundle = root_ + "/res/" + VNRTranslateModelProfileBundleName;
    std::filesystem::create_directories(bundle);
    std::ofstream(bundle + "/" + VNRTranslateModelProfileFileName)
        << "{\"PKG_HIGH\": {\"de_en\": {\"RV\": 3, \"HASH\": \"" << hash
        << "\", \"SZ\": " << archive.size() << "}}}";
    server_->Script("/edgedl/translate/offline/v5/high/r3/de_en.zip",
                    {{status, status == 200 ? archive : std::string("gone"), {}}});
  }

  const std::shared_ptr<RecordingTallyhubClient> client_ =
      RecordingTallyhubClient::RegisterForProcess();
  std::string root_;
  std::string saved_resources_;
  bool saved_throttling_disabled_ = false;
  std::unique_ptr<platform::testing::LoopbackServer> server_;
  // Process-wide: translators that outlive a test keep their engines.
  static inline EngineLog engines_;
  std::shared_ptr<Lingoweave> localiser_;
  std::shared_ptr<platform::ui::UIViewController> root_controller_;
};

}  // namespace interface_testing

#endif  // INTERFACE_LOCALIZATION_TEST_FIXTURE_H_
