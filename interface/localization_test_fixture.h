// The interface tests' set-up: the translate layer's test environment, a
// fake translation engine that prefixes the target code ("de:house") unless
// a test gave it an answer, and a presenter chain of one window scene.
#ifndef INTERFACE_LOCALIZATION_TEST_FIXTURE_H_
#define INTERFACE_LOCALIZATION_TEST_FIXTURE_H_

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/match.h"
#include "absl/synchronization/mutex.h"
#include "absl/types/optional.h"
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

// A word's senses: (part of speech, translations) pairs.
using FakeSenses = std::vector<std::pair<std::string, std::vector<std::string>>>;

// What the fake engines did, and the answers tests gave them.
struct EngineLog {
  absl::Mutex mutex;
  int engines_made = 0;
  int translations = 0;
  int look_ups = 0;
  // Translations in place of the prefixed text, by "<target>:<text>".
  std::map<std::string, std::string> answers;
  // What a translation did not keep of its source, by "<target>:<text>":
  // the check's notes, the words it copied through and those it kept as
  // names undecided.
  std::map<std::string, std::vector<std::string>> not_kept;
  std::map<std::string, std::vector<std::string>> copied;
  std::map<std::string, std::vector<std::string>> kept_undecided;
  // The senses of words, by "<target>:<word>"; a word without is unknown.
  std::map<std::string, FakeSenses> senses;
  // The last translation request for each "<target>:<text>".
  std::map<std::string, service::TranslateRequest> requests;
};

// Translates "x" into the answer given for it, else "<target>:x"; a text
// starting with "!" fails. Senses of one word are those given for it.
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
    service::TranslateResponse response;
    const std::string key = target_ + ":" + request.text();
    absl::MutexLock lock(&log_->mutex);
    if (request.include_lexicon_items()) {
      ++log_->look_ups;
      auto senses = log_->senses.find(key);
      if (senses != log_->senses.end()) {
        for (const auto& [partOfSpeech, translations] : senses->second) {
          auto* item = response.mutable_lexicon_items()->add_items();
          item->set_part_of_speech(partOfSpeech);
          for (const std::string& translation : translations) item->add_translations(translation);
        }
      }
    } else {
      ++log_->translations;
      log_->requests[key] = request;
    }
    if (absl::StartsWith(request.text(), "!")) {
      response.set_result(service::RESULT_ERROR_CORRUPTED);
      return response;
    }
    response.set_result(service::RESULT_SUCCESS);
    auto answer = log_->answers.find(key);
    response.set_translation(answer != log_->answers.end() ? answer->second : key);
    auto* info = response.mutable_execution_info();
    if (auto notes = log_->not_kept.find(key); notes != log_->not_kept.end()) {
      for (const std::string& note : notes->second) info->add_unchecked(note);
    }
    if (auto words = log_->copied.find(key); words != log_->copied.end()) {
      for (const std::string& word : words->second) info->add_untranslated(word);
    }
    if (auto words = log_->kept_undecided.find(key); words != log_->kept_undecided.end()) {
      for (const std::string& word : words->second) info->add_kept_undecided(word);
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
      engines_.look_ups = 0;
      engines_.answers.clear();
      engines_.not_kept.clear();
      engines_.copied.clear();
      engines_.kept_undecided.clear();
      engines_.senses.clear();
      engines_.requests.clear();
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
    {
      absl::MutexLock lock(&engines_.mutex);
      engines_.answers.clear();
      engines_.not_kept.clear();
      engines_.copied.clear();
      engines_.kept_undecided.clear();
      engines_.senses.clear();
      engines_.requests.clear();
    }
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
  static int LookUps() {
    absl::MutexLock lock(&engines_.mutex);
    return engines_.look_ups;
  }
  // The engines' answer for a text into `target` (its senses when a one-word
  // look-up asks for them).
  static void Answer(const std::string& target, const std::string& text,
                     const std::string& translation) {
    absl::MutexLock lock(&engines_.mutex);
    engines_.answers[target + ":" + text] = translation;
  }
  // What the engines' translation of a text into `target` did not keep.
  static void NotKept(const std::string& target, const std::string& text,
                      std::vector<std::string> notes) {
    absl::MutexLock lock(&engines_.mutex);
    engines_.not_kept[target + ":" + text] = std::move(notes);
  }
  // The words the engines' translation of a text copied through, and those
  // it kept as names undecided.
  static void Copied(const std::string& target, const std::string& text,
                     std::vector<std::string> words) {
    absl::MutexLock lock(&engines_.mutex);
    engines_.copied[target + ":" + text] = std::move(words);
  }
  static void KeptUndecided(const std::string& target, const std::string& text,
                            std::vector<std::string> words) {
    absl::MutexLock lock(&engines_.mutex);
    engines_.kept_undecided[target + ":" + text] = std::move(words);
  }
  static void Senses(const std::string& target, const std::string& word, FakeSenses senses) {
    absl::MutexLock lock(&engines_.mutex);
    engines_.senses[target + ":" + word] = std::move(senses);
  }
  // Waits until every translation the localiser asked for is written back.
  void WaitForWriteBacks() {
    WaitFor([this] { return localiser_->writeBackGroup().Wait(absl::ZeroDuration()); });
  }

  // The last request that asked to translate `text` into `target`.
  static absl::optional<service::TranslateRequest> RequestFor(const std::string& target,
                                                              const std::string& text) {
    absl::MutexLock lock(&engines_.mutex);
    auto it = engines_.requests.find(target + ":" + text);
    if (it == engines_.requests.end()) return absl::nullopt;
    return it->second;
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
