// The interface tests' set-up: the translate layer's test environment, a
// fake translation engine that prefixes the target code ("de:house"), and a
// presenter chain of one window scene.
#ifndef INTERFACE_LOCALIZATION_TEST_FIXTURE_H_
#define INTERFACE_LOCALIZATION_TEST_FIXTURE_H_

#include <filesystem>
#include <memory>
#include <string>

#include "absl/strings/match.h"
#include "absl/synchronization/mutex.h"
#include "gtest/gtest.h"
#include "interface/language_manager.h"
#include "interface/lingoweave.h"
#include "platform/dispatch/dispatch.h"
#include "platform/ui/view_controller.h"
#include "sdk_common/vnr_context.h"
#include "translate/translate_test_environment.h"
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

class LocalizationTest : public translate_testing::TranslateTestEnvironment {
 protected:
  LocalizationTest() : TranslateTestEnvironment("interface") {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TranslateTestEnvironment::SetUp());
    VNRTranslateRapidResponse::setRapidResponseFetchingEnabled(false);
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
    DrainQueues();
    platform::ui::UIApplication::shared().setConnectedScenes({});
    Lingoweave::setShared(nullptr);
    localiser_.reset();
    VNRSetTranslationEngineFactoryForTesting(nullptr);
    RestoreEnvironment();
    VNRTranslateRapidResponse::setRapidResponseFetchingEnabled(true);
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

  // Process-wide: translators that outlive a test keep their engines.
  static inline EngineLog engines_;
  std::shared_ptr<Lingoweave> localiser_;
  std::shared_ptr<platform::ui::UIViewController> root_controller_;
};

}  // namespace interface_testing

#endif  // INTERFACE_LOCALIZATION_TEST_FIXTURE_H_
