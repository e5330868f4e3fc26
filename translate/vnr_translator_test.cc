#include "translate/vnr_translator.h"

#include <filesystem>

#include "absl/log/capture_sink.h"
#include "absl/strings/escaping.h"
#include "absl/synchronization/mutex.h"
#include "absl/synchronization/notification.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "platform/dispatch/dispatch.h"
#include "platform/notifications/notification_center.h"
#include "sdk_common/telemetry/emberly_ml_sdk.pb.h"
#include "sdk_common/telemetry/vnr_logging_transport.h"
#include "sdk_common/vnr_context.h"
#include "sdk_common/vnr_errors.h"
#include "sdk_common/vnr_exception.h"
#include "sdk_common/vnr_model_downloader.h"
#include "sdk_common/vnr_remote_model.h"
#include "translate/translate_test_environment.h"
#include "translate/vnr_translate_model_loader.h"
#include "translate/vnr_translate_rapid_response.h"
#include "translate/vnr_translation_engine.h"
#include "translating/native_app/dictionary/dictionarymanager.h"
#include "translating/native_app/dictionary/linetranslator.h"
#include "translating/native_app/dictionary/package_testing.h"
#include "util/utf8/internal/normalizeutf8.h"

namespace {

namespace ml_sdk = ::logs::proto::emberly::ml_sdk;
namespace service = ::translating::offline::service;
namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr char kNotFound[] =
    "Translation model files not found. Make sure to call downloadModelIfNeeded and if that "
    "fails, delete the models and retry.";
constexpr char kInternal[] = "Translator internal model error.";

class TranslatorRemoteConfig : public VNRRapidResponseRemoteConfig {
 public:
  void setDefaults(const std::map<std::string, std::string>&) override {}
  void fetchAndActivate() override {}
  std::string configValueForKey(const std::string& key) override {
    absl::MutexLock lock(&mutex_);
    auto it = values_.find(key);
    return it == values_.end() ? "" : it->second;
  }
  void Set(const std::string& key, const std::string& value) {
    absl::MutexLock lock(&mutex_);
    values_[key] = value;
  }

 private:
  absl::Mutex mutex_;
  std::map<std::string, std::string> values_;
};

// What the fake engines did, and what they answer.
struct EngineScript {
  absl::Mutex mutex;
  int engines_made = 0;
  std::vector<std::vector<service::DictSpec>> loads;  // one or two specs per load
  std::vector<service::TranslateRequest> requests;
  std::vector<int> load_results;  // taken in order; 0 once empty
  service::TranslateResponse response;
};

class RecordingEngine : public VNRTranslationEngine {
 public:
  explicit RecordingEngine(EngineScript* script) : script_(script) {}
  int LoadDictionary(const service::DictSpec& spec) override { return Load({spec}); }
  int LoadDictionaryBridged(const service::DictSpec& a, const service::DictSpec& b) override {
    return Load({a, b});
  }
  service::TranslateResponse DoTranslate(const service::TranslateRequest& request) override {
    absl::MutexLock lock(&script_->mutex);
    script_->requests.push_back(request);
    return script_->response;
  }

 private:
  int Load(std::vector<service::DictSpec> specs) {
    absl::MutexLock lock(&script_->mutex);
    script_->loads.push_back(std::move(specs));
    if (script_->load_results.empty()) return 0;
    const int result = script_->load_results.front();
    script_->load_results.erase(script_->load_results.begin());
    return result;
  }
  EngineScript* script_;
};

struct Answer {
  bool done = false;
  absl::optional<std::string> text;
  platform::ErrorPtr error;
};

std::string Description(const platform::ErrorPtr& error) {
  return error == nullptr ? "<none>" : error->localized_description();
}

class TranslatorTest : public translate_testing::TranslateTestEnvironment {
 protected:
  TranslatorTest() : TranslateTestEnvironment("translator") {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TranslateTestEnvironment::SetUp());
    config_ = std::make_shared<TranslatorRemoteConfig>();
    VNRTranslateRapidResponse::setRemoteConfig(config_);
    VNRTranslateRapidResponse::setRapidResponseFetchingEnabled(false);
    VNRSetTranslationEngineFactoryForTesting([this] {
      absl::MutexLock lock(&script_.mutex);
      ++script_.engines_made;
      return std::make_unique<RecordingEngine>(&script_);
    });
    context_ = VNRContext::defaultContext();
    analytics_ = VNRNLAnalyticsLogger::statsLoggerForContext(
        context_, "2.2.0", VNRTallyhubTransport::tallyhubTransportForContext(context_), 2);
    client_->TakeRecords();
  }

  void TearDown() override {
    UnblockLoaders();
    DrainQueues();
    VNRSetTranslationEngineFactoryForTesting(nullptr);
    RestoreEnvironment();
    VNRTranslateRapidResponse::setRemoteConfig(nullptr);
    VNRTranslateRapidResponse::setRapidResponseFetchingEnabled(true);
  }

  std::shared_ptr<VNRTranslator> Make(const std::string& source, const std::string& target) {
    return VNRTranslator::translatorForContext(
        context_, std::make_shared<VNRTranslatorOptions>(source, target), analytics_);
  }

  Answer Translate(const std::shared_ptr<VNRTranslator>& translator,
                   const absl::optional<std::string>& text) {
    auto answer = std::make_shared<Answer>();
    translator->translateText(text, [answer](absl::optional<std::string> out,
                                             platform::ErrorPtr error) {
      EXPECT_TRUE(platform::dispatch::IsMainThread());
      EXPECT_FALSE(answer->done) << "completed twice";
      answer->done = true;
      answer->text = std::move(out);
      answer->error = std::move(error);
    });
    WaitFor([answer] { return answer->done; });
    EXPECT_TRUE(answer->done);
    return *answer;
  }

  // Holds the loaders' queue so that no real download runs while a test
  // drives the loaders' notifications itself.
  void BlockLoaders() {
    loaders_blocked_ = std::make_shared<absl::Notification>();
    auto blocker = loaders_blocked_;
    VNRTranslateModelLoader::modelLoaderDispatchQueue()->Async(
        [blocker] { blocker->WaitForNotification(); });
  }
  void UnblockLoaders() {
    if (loaders_blocked_ != nullptr && !loaders_blocked_->HasBeenNotified()) {
      loaders_blocked_->Notify();
    }
  }

  static void PostLoaderCompletion(const std::shared_ptr<VNRTranslateModelLoader>& loader,
                                   const platform::ErrorPtr& error) {
    std::map<std::string, absl::any> info;
    if (error != nullptr) info["error"] = error;
    platform::NotificationCenter::DefaultCenter().Post(
        VNRTranslateModelLoadingDidCompleteNotification, loader, std::move(info));
  }

  // (event name, translate status code or load error code) of the events
  // written so far.
  static std::vector<std::pair<int, int>> Events() {
    std::vector<std::pair<int, int>> events;
    for (const auto& record : client_->TakeRecords()) {
      ml_sdk::EmberlyMlSdkLogEvent event;
      EXPECT_TRUE(event.ParseFromString(record.extensionBytes));
      const auto& translation = event.on_device_translation_log_event();
      int code = -1;
      if (event.event_name() == ml_sdk::ON_DEVICE_TRANSLATOR_TRANSLATE) {
        code = translation.translate_result_status_code();
      } else if (event.event_name() == ml_sdk::ON_DEVICE_TRANSLATOR_LOAD) {
        code = translation.has_load_dictionary_error_code()
                   ? translation.load_dictionary_error_code()
                   : translation.status();
      }
      events.emplace_back(event.event_name(), code);
    }
    return events;
  }

  std::string PackageDir(const std::string& name) const {
    return root_ + "/data/Application Support/com.quillon.vantor.nl.translate/" + name +
           "___VANTOR_DEFAULT/dict." + name + "_25";
  }

  std::shared_ptr<TranslatorRemoteConfig> config_;
  std::shared_ptr<VNRContext> context_;
  std::shared_ptr<VNRNLAnalyticsLogger> analytics_;
  std::shared_ptr<absl::Notification> loaders_blocked_;
  EngineScript script_;
};

TEST_F(TranslatorTest, PackageDescriptionsPerPair) {
  struct Case {
    const char* source;
    const char* target;
    std::vector<std::vector<std::string>> specs;  // source, target, path
  };
  const std::vector<Case> cases = {
      {"de", "fr", {{"de", "en", PackageDir("de_en")}, {"en", "fr", PackageDir("en_fr")}}},
      {"de", "en", {{"de", "en", PackageDir("de_en")}}},
      {"en", "de", {{"en", "de", PackageDir("de_en")}}},
      {"he", "en", {{"iw", "en", PackageDir("en_iw")}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + "->" + c.target);
    {
      absl::MutexLock lock(&script_.mutex);
      script_.loads.clear();
    }
    auto translator = Make(c.source, c.target);
    EXPECT_EQ(Translate(translator, "Haus").error, nullptr);
    absl::MutexLock lock(&script_.mutex);
    ASSERT_EQ(script_.loads.size(), 1u);
    const auto& specs = script_.loads[0];
    ASSERT_EQ(specs.size(), c.specs.size());
    for (size_t i = 0; i < specs.size(); ++i) {
      EXPECT_EQ(specs[i].source_language(), c.specs[i][0]);
      EXPECT_EQ(specs[i].target_language(), c.specs[i][1]);
      EXPECT_EQ(specs[i].dictionary_path(), c.specs[i][2]);
      EXPECT_TRUE(specs[i].has_variant());
      EXPECT_EQ(specs[i].variant(), "25");
      // No package directory: no rule file, no rule path.
      EXPECT_FALSE(specs[i].has_nmt_rapid_response_path());
      EXPECT_FALSE(specs[i].has_fallback_to_pb_path());
      EXPECT_FALSE(specs[i].has_stt_rapid_response_path());
    }
  }
  absl::MutexLock lock(&script_.mutex);
  ASSERT_FALSE(script_.requests.empty());
  const auto& request = script_.requests.back();
  EXPECT_EQ(request.text(), "Haus");
  EXPECT_TRUE(request.has_include_transliteration());
  EXPECT_FALSE(request.include_transliteration());
  EXPECT_FALSE(request.include_lexicon_items());
  EXPECT_TRUE(request.split_into_sentences());
  EXPECT_FALSE(request.has_ignored_option());
  // Running text, read by the translator's own rules.
  EXPECT_FALSE(request.has_interface_string());
  EXPECT_EQ(request.format_flags_size(), 0);
}

// An interface string goes to the engine as one, with its entry's flags.
TEST_F(TranslatorTest, InterfaceStringCarriesItsFormatFlags) {
  auto translator = Make("en", "de");
  VNRTranslateTextOptions textOptions;
  textOptions.interfaceString = true;
  textOptions.formatFlags = {"c-format", "no-python-format"};
  auto answer = std::make_shared<Answer>();
  translator->translateText("%d &files", textOptions,
                            [answer](absl::optional<std::string> out, platform::ErrorPtr error) {
                              answer->done = true;
                              answer->text = std::move(out);
                              answer->error = std::move(error);
                            });
  WaitFor([answer] { return answer->done; });
  ASSERT_TRUE(answer->done);
  EXPECT_EQ(answer->error, nullptr);
  absl::MutexLock lock(&script_.mutex);
  ASSERT_EQ(script_.requests.size(), 1u);
  const auto& request = script_.requests[0];
  EXPECT_EQ(request.text(), "%d &files");
  EXPECT_TRUE(request.interface_string());
  EXPECT_THAT(request.format_flags(), ElementsAre("c-format", "no-python-format"));
  EXPECT_TRUE(request.split_into_sentences());
}

TEST_F(TranslatorTest, RulePathsOnlyForRuleFilesThatExist) {
  fs::create_directories(PackageDir("de_en"));
  VNRTranslateRapidResponse keeper("de", true, context_);
  config_->Set(keeper.remoteConfigKeyForKind(VNRTranslateRapidResponseKindNMT),
               absl::Base64Escape("rules"));
  auto translator = Make("de", "en");
  EXPECT_EQ(Translate(translator, "Haus").error, nullptr);
  absl::MutexLock lock(&script_.mutex);
  ASSERT_EQ(script_.loads.size(), 1u);
  const service::DictSpec& spec = script_.loads[0][0];
  EXPECT_EQ(spec.nmt_rapid_response_path(),
            keeper.pathURLForKind(VNRTranslateRapidResponseKindNMT));
  EXPECT_FALSE(spec.has_fallback_to_pb_path());
  EXPECT_FALSE(spec.has_stt_rapid_response_path());
}

TEST_F(TranslatorTest, EngineResults) {
  struct Case {
    int result;
    std::string translation;
    absl::optional<std::string> text;  // expected
    std::string error;                 // expected description, "<none>" for none
    int status;                        // in the translation event
  };
  const std::vector<Case> cases = {
      {0, "Haus", "Haus", "<none>", 0},
      {1, "Haus", "Haus", "<none>", 0},
      {5, "", absl::nullopt, kInternal, 5},
      {2, "x", absl::nullopt, kInternal, 2},
      {1, "bad \xC3(", absl::nullopt, kInternal, 0},
  };
  auto translator = Make("de", "en");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    {
      absl::MutexLock lock(&script_.mutex);
      script_.response.set_result(static_cast<service::Result>(c.result));
      script_.response.set_translation(c.translation);
    }
    const Answer answer = Translate(translator, "house");
    EXPECT_EQ(answer.text, c.text);
    EXPECT_EQ(Description(answer.error), c.error);
    const auto events = Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), std::make_pair(int{ml_sdk::ON_DEVICE_TRANSLATOR_TRANSLATE}, c.status));
  }
  // One load for all of them.
  absl::MutexLock lock(&script_.mutex);
  EXPECT_EQ(script_.loads.size(), 1u);
}

TEST_F(TranslatorTest, LookUpWordGivesTheEnginesSensesOrItsError) {
  using Senses = std::vector<VNRWordSense>;
  auto item = [](const std::string& part, std::vector<std::string> translations) {
    service::TranslateResponse::LexiconItem lexicon;
    lexicon.set_part_of_speech(part);
    for (const std::string& translation : translations) lexicon.add_translations(translation);
    return lexicon;
  };
  struct Case {
    int result;
    std::vector<service::TranslateResponse::LexiconItem> items;
    Senses senses;      // expected
    std::string error;  // expected description, "<none>" for none
  };
  const std::vector<Case> cases = {
      {1, {item("noun", {"no"}), item("", {"none", "not any"})},
       Senses{{"noun", {"no"}}, {"", {"none", "not any"}}}, "<none>"},
      {1, {}, Senses{}, "<none>"},  // a word the package does not know
      {2, {item("noun", {"no"})}, Senses{}, kInternal},
      {1, {item("noun", {"bad \xC3("})}, Senses{}, kInternal},
      {1, {item("\xFF", {"no"})}, Senses{}, kInternal},
  };
  auto translator = Make("de", "en");
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    {
      absl::MutexLock lock(&script_.mutex);
      script_.response.Clear();
      script_.response.set_result(static_cast<service::Result>(c.result));
      for (const auto& lexicon : c.items) {
        *script_.response.mutable_lexicon_items()->add_items() = lexicon;
      }
    }
    auto answer = std::make_shared<std::pair<bool, std::pair<Senses, platform::ErrorPtr>>>();
    translator->lookUpWord("Nein", [answer](Senses senses, platform::ErrorPtr error) {
      EXPECT_TRUE(platform::dispatch::IsMainThread());
      EXPECT_FALSE(answer->first) << "completed twice";
      *answer = {true, {std::move(senses), std::move(error)}};
    });
    WaitFor([answer] { return answer->first; });
    EXPECT_EQ(answer->second.first, c.senses);
    EXPECT_EQ(Description(answer->second.second), c.error);
  }
  absl::MutexLock lock(&script_.mutex);
  ASSERT_EQ(script_.requests.size(), cases.size());
  EXPECT_EQ(script_.requests[0].text(), "Nein");
  EXPECT_TRUE(script_.requests[0].include_lexicon_items());
  EXPECT_FALSE(script_.requests[0].split_into_sentences());
  EXPECT_EQ(script_.loads.size(), 1u);
}

TEST_F(TranslatorTest, FailedLoadsReportAndLoadAgain) {
  {
    absl::MutexLock lock(&script_.mutex);
    script_.load_results = {1, 8, 3};
    script_.response.set_result(service::RESULT_SUCCESS);
    script_.response.set_translation("");
  }
  auto translator = Make("de", "fr");
  EXPECT_THAT(Events(), ElementsAre(std::make_pair(int{ml_sdk::ON_DEVICE_TRANSLATOR_CREATE}, -1)));
  for (const char* expected : {kNotFound, kNotFound, kInternal}) {
    const Answer answer = Translate(translator, "x");
    EXPECT_EQ(answer.text, absl::nullopt);
    EXPECT_EQ(Description(answer.error), expected);
    EXPECT_EQ(answer.error->domain(), VNRErrorDomain);
    EXPECT_EQ(answer.error->code(), 13);
    EXPECT_FALSE(translator->isDictionaryLoaded());
  }
  const auto events = Events();
  EXPECT_THAT(events, ElementsAre(std::make_pair(int{ml_sdk::ON_DEVICE_TRANSLATOR_LOAD}, 1),
                                  std::make_pair(int{ml_sdk::ON_DEVICE_TRANSLATOR_TRANSLATE}, 0),
                                  std::make_pair(int{ml_sdk::ON_DEVICE_TRANSLATOR_LOAD}, 8),
                                  std::make_pair(int{ml_sdk::ON_DEVICE_TRANSLATOR_TRANSLATE}, 0),
                                  std::make_pair(int{ml_sdk::ON_DEVICE_TRANSLATOR_LOAD}, 3),
                                  std::make_pair(int{ml_sdk::ON_DEVICE_TRANSLATOR_TRANSLATE}, 0)));
  // Loaded at last: an empty text reaches the engine.
  const Answer answer = Translate(translator, "");
  EXPECT_EQ(answer.text, "");
  EXPECT_EQ(answer.error, nullptr);
  EXPECT_TRUE(translator->isDictionaryLoaded());
  absl::MutexLock lock(&script_.mutex);
  EXPECT_EQ(script_.loads.size(), 4u);
  ASSERT_EQ(script_.requests.size(), 1u);
  EXPECT_EQ(script_.requests[0].text(), "");
}

TEST_F(TranslatorTest, EarlyAnswersCompleteBeforeTheCallReturns) {
  absl::CaptureLogSink capture;
  auto same = Make("de", "de");
  EXPECT_TRUE(same->isDictionaryLoaded());
  EXPECT_TRUE(same->modelLoaders().empty());
  bool done = false;
  same->translateText("Haus", [&](absl::optional<std::string> text, platform::ErrorPtr error) {
    EXPECT_EQ(text, "Haus");
    EXPECT_EQ(error, nullptr);
    done = true;
  });
  EXPECT_TRUE(done);
  done = false;
  same->translateText(absl::nullopt, [&](absl::optional<std::string> text,
                                         platform::ErrorPtr error) {
    EXPECT_EQ(text, absl::nullopt);
    EXPECT_EQ(Description(error), "Input text must not be nil.");
    EXPECT_EQ(error->code(), 3);
    done = true;
  });
  EXPECT_TRUE(done);
  done = false;
  same->downloadModelIfNeededWithCompletion([&](platform::ErrorPtr error) {
    EXPECT_EQ(error, nullptr);
    done = true;
  });
  EXPECT_TRUE(done);
  done = false;
  same->lookUpWord("Haus", [&](std::vector<VNRWordSense> senses, platform::ErrorPtr error) {
    EXPECT_TRUE(senses.empty());
    EXPECT_EQ(error, nullptr);
    done = true;
  });
  EXPECT_TRUE(done);

  auto unsupported = Make("xx", "en");
  done = false;
  unsupported->translateText("a", [&](absl::optional<std::string>, platform::ErrorPtr error) {
    EXPECT_EQ(Description(error), "Asked to translate an unsupported language.");
    EXPECT_EQ(error->code(), 3);
    done = true;
  });
  EXPECT_TRUE(done);
  done = false;
  unsupported->lookUpWord("a", [&](std::vector<VNRWordSense> senses, platform::ErrorPtr error) {
    EXPECT_TRUE(senses.empty());
    EXPECT_EQ(Description(error), "Asked to translate an unsupported language.");
    done = true;
  });
  EXPECT_TRUE(done);
  done = false;
  unsupported->downloadModelIfNeededWithCompletion([&](platform::ErrorPtr error) {
    EXPECT_EQ(Description(error), "Asked to download an unsupported language.");
    done = true;
  });
  EXPECT_TRUE(done);

  auto german = Make("de", "en");
  done = false;
  german->downloadModelIfNeededWithConditions(nullptr, [&](platform::ErrorPtr error) {
    EXPECT_EQ(Description(error), "Downloading conditions was nil");
    EXPECT_EQ(error->code(), 3);
    done = true;
  });
  EXPECT_TRUE(done);
  german->translateText("a", nullptr);
  german->lookUpWord("a", nullptr);
  german->downloadModelIfNeededWithConditions(std::make_shared<VNRModelDownloadConditions>(),
                                              nullptr);

  EXPECT_THAT(
      capture.Messages(),
      ElementsAre(
          HasSubstr("[I-VNR021001] Asked to translate an unsupported language."),
          HasSubstr("[I-VNR021001] Asked to translate an unsupported language."),
          HasSubstr("[I-VNR021001] Asked to download an unsupported language."),
          HasSubstr("[I-VNR021003] Downloading conditions was nil: "
                    "downloadModelIfNeededWithConditions:completion:."),
          HasSubstr("[I-VNR021000] Completion handler was nil: translateText:completion:."),
          HasSubstr("[I-VNR021000] Completion handler was nil: lookUpWord:completion:."),
          HasSubstr("[I-VNR021000] Completion handler was nil: "
                    "downloadModelIfNeededWithConditions:completion:.")));
  // No engine call and no telemetry beyond the creation events.
  for (const auto& event : Events()) EXPECT_EQ(event.first, ml_sdk::ON_DEVICE_TRANSLATOR_CREATE);
  absl::MutexLock lock(&script_.mutex);
  EXPECT_TRUE(script_.loads.empty());
  EXPECT_TRUE(script_.requests.empty());
}

TEST_F(TranslatorTest, WorkQueuedForAReleasedTranslator) {
  auto translator = Make("de", "en");
  auto queue = translator->translatorSerialQueue();
  absl::Notification release;
  queue->Async([&release] { release.WaitForNotification(); });
  auto translation = std::make_shared<Answer>();
  translator->translateText("a", [translation](absl::optional<std::string> text,
                                               platform::ErrorPtr error) {
    translation->done = true;
    translation->text = text;
    translation->error = error;
  });
  auto download = std::make_shared<Answer>();
  translator->downloadModelIfNeededWithCompletion([download](platform::ErrorPtr error) {
    download->done = true;
    download->error = error;
  });
  std::weak_ptr<VNRTranslator> weak = translator;
  translator.reset();
  EXPECT_TRUE(weak.expired());
  release.Notify();
  WaitFor([&] { return translation->done && download->done; });
  EXPECT_EQ(translation->text, absl::nullopt);
  EXPECT_EQ(Description(translation->error),
            "Failed to get translations. Translator was deallocated because it was not held by "
            "any strong references.");
  EXPECT_EQ(translation->error->code(), 2);
  EXPECT_EQ(download->error->domain(), VNRDownloadErrorDomain);
  EXPECT_EQ(download->error->code(), 0);
  EXPECT_EQ(Description(download->error),
            "Failed to download model. Translator was deallocated because it was not held by any "
            "strong references.");
  // A fresh, unloaded translator for the same key.
  auto fresh = Make("de", "en");
  EXPECT_FALSE(fresh->isDictionaryLoaded());
}

TEST_F(TranslatorTest, DownloadWaitsForEveryLoader) {
  BlockLoaders();
  auto translator = Make("de", "fr");
  ASSERT_EQ(translator->modelLoaders().size(), 2u);
  const auto german = translator->modelLoaders()[0];
  const auto french = translator->modelLoaders()[1];
  EXPECT_EQ(german->language(), "de");
  EXPECT_EQ(french->language(), "fr");
  EXPECT_THAT(translator->dictionaryPaths(),
              ElementsAre(PackageDir("de_en"), PackageDir("en_fr")));

  auto first = std::make_shared<Answer>();
  auto second = std::make_shared<Answer>();
  for (const auto& answer : {first, second}) {
    translator->downloadModelIfNeededWithCompletion([answer](platform::ErrorPtr error) {
      EXPECT_FALSE(answer->done) << "completed twice";
      answer->done = true;
      answer->error = error;
    });
  }
  auto settle = [&] {
    translator->translatorSerialQueue()->Sync([] {});
    platform::dispatch::DrainMainQueue();
  };
  settle();
  PostLoaderCompletion(german, nullptr);
  PostLoaderCompletion(german, nullptr);  // counts once
  settle();
  EXPECT_FALSE(first->done);
  EXPECT_FALSE(second->done);
  PostLoaderCompletion(french, nullptr);
  settle();
  EXPECT_TRUE(first->done);
  EXPECT_TRUE(second->done);
  EXPECT_EQ(first->error, nullptr);
  EXPECT_EQ(second->error, nullptr);

  // An error completes at once; a later success finds the request gone.
  auto failing = std::make_shared<Answer>();
  translator->downloadModelIfNeededWithCompletion([failing](platform::ErrorPtr error) {
    EXPECT_FALSE(failing->done) << "completed twice";
    failing->done = true;
    failing->error = error;
  });
  settle();
  const platform::ErrorPtr error = vnr_internalMLErrorWithDescription("boom");
  PostLoaderCompletion(french, error);
  settle();
  EXPECT_TRUE(failing->done);
  EXPECT_EQ(failing->error, error);
  PostLoaderCompletion(german, nullptr);
  settle();
  translator->translatorSerialQueue()->Sync(
      [&] { EXPECT_TRUE(translator->pendingModelLoadCallbacks().empty()); });

  absl::CaptureLogSink capture;
  platform::Notification anonymous;
  anonymous.name = VNRTranslateModelLoadingDidCompleteNotification;
  translator->receiveModelLoadingDidCompleteNotification(anonymous);
  EXPECT_THAT(capture.Messages(),
              ElementsAre(HasSubstr("[I-VNR021002] Failed to receive model loading completion "
                                    "notification because model loader is nil.")));
}

TEST(PendingModelLoadCallbackTest, CountsDistinctLoaders) {
  int calls = 0;
  VNRPendingModelLoadCallback callback(2, [&](platform::ErrorPtr) { ++calls; });
  const auto* a = reinterpret_cast<const VNRTranslateModelLoader*>(0x10);
  const auto* b = reinterpret_cast<const VNRTranslateModelLoader*>(0x20);
  EXPECT_FALSE(callback.haveAllModelLoadersCompleted());
  callback.loadDidCompleteForModelLoader(a);
  callback.loadDidCompleteForModelLoader(a);
  EXPECT_FALSE(callback.haveAllModelLoadersCompleted());
  callback.loadDidCompleteForModelLoader(b);
  EXPECT_TRUE(callback.haveAllModelLoadersCompleted());
  callback.completion()(nullptr);
  EXPECT_EQ(calls, 1);
}

TEST_F(TranslatorTest, CacheHoldsTranslatorsWeakly) {
  auto options = std::make_shared<VNRTranslatorOptions>("de", "en");
  auto first = VNRTranslator::translatorWithOptions(options);
  auto again = VNRTranslator::translatorWithOptions(std::make_shared<VNRTranslatorOptions>("de", "en"));
  EXPECT_EQ(first, again);
  EXPECT_EQ(VNRTranslator::keyForContext(context_, *options),
            "__VANTOR_DEFAULT|sourceLanguage: de, targetLanguage: en");
  auto other = VNRTranslator::translatorWithOptions(std::make_shared<VNRTranslatorOptions>("en", "de"));
  EXPECT_NE(first, other);
  std::weak_ptr<VNRTranslator> weak = first;
  first.reset();
  again.reset();
  EXPECT_TRUE(weak.expired());
  auto fresh = VNRTranslator::translatorWithOptions(options);
  EXPECT_FALSE(fresh->isDictionaryLoaded());

  try {
    VNRTranslator::translatorForContext(context_, nullptr, analytics_);
    ADD_FAILURE() << "no exception";
  } catch (const VNRException& exception) {
    EXPECT_EQ(exception.name(), "VNRInvalidOptions");
    EXPECT_EQ(exception.reason(), "Options must not be nil.");
  }
  EXPECT_THROW(VNRTranslator::translatorWithOptions(nullptr), VNRException);
}

TEST_F(TranslatorTest, MatchingNormaliserWorksAfterTheDataDirectoryIsSet) {
  VNRTranslator::initialize();
  EXPECT_EQ(NormalizeUTF8::NormalizeForMatch("Ä HAUS"), NormalizeUTF8::NormalizeForMatch("ä haus"));
  EXPECT_EQ(NormalizeUTF8::NormalizeForMatch("HAUS"), "haus");
}

TEST(TranslationEngineTest, NothingRegisteredRefusesEveryLoad) {
  VNRRegisterTranslationEngineFactory(nullptr);
  auto engine = VNRCreateTranslationEngine();
  VNRRegisterTranslationEngineFactory(VNRCreateDictionaryTranslationEngine);
  service::DictSpec spec;
  EXPECT_EQ(engine->LoadDictionary(spec), VNRTranslationEngineUnavailableResult);
  EXPECT_EQ(engine->LoadDictionaryBridged(spec, spec), VNRTranslationEngineUnavailableResult);
  EXPECT_EQ(engine->DoTranslate(service::TranslateRequest()).result(),
            service::RESULT_ERROR_NOT_READY);
}

// The engine the library registers is the package engine: a small
// German-English package translates a dictionary word through it.
TEST(TranslationEngineTest, RegisteredEngineTranslatesThroughTheDictionaryManager) {
  namespace packages = ::translating::native_app::mergeddict::testing;
  const std::string root = packages::MakeTestDirectory("translation_engine");
  const std::string directory =
      packages::WriteTestPackage(root, packages::GermanEnglishWords(), "de", "en");
  auto engine = VNRCreateTranslationEngine();
  ASSERT_EQ(engine->LoadDictionary(packages::SpecOf("de", "en", directory)), 0);
  service::TranslateRequest request;
  request.set_text("hund");
  const service::TranslateResponse response = engine->DoTranslate(request);
  EXPECT_EQ(response.result(), service::RESULT_SUCCESS);
  EXPECT_EQ(response.translation(), "dog");

  auto unloaded = VNRCreateTranslationEngine();
  EXPECT_EQ(unloaded->DoTranslate(request).result(), service::RESULT_ERROR_NOT_READY);
}

// A text to split into sentences (translateText's) is read as
// lingoweave-translate reads a line, by its LineTranslator: sentences,
// control characters and tabs part it where they stand, and an interface
// string's mark and flags go with every sentence. An engine that fails
// answers its error, never the text copied through.
TEST(TranslationEngineTest, ATextToSplitIsReadAsTheTranslatorReadsALine) {
  namespace md = ::translating::native_app::mergeddict;
  namespace packages = md::testing;
  const std::string root = packages::MakeTestDirectory("translation_engine_lines");
  const std::string directory =
      packages::WriteTestPackage(root, packages::GermanEnglishWords(), "de", "en");
  auto engine = VNRCreateTranslationEngine();
  ASSERT_EQ(engine->LoadDictionary(packages::SpecOf("de", "en", directory)), 0);
  md::DictionaryManager manager;
  ASSERT_EQ(manager.LoadDictionary(packages::SpecOf("de", "en", directory)), 0);
  for (const bool interfaceString : {false, true}) {
    md::InterfaceTextOptions options;
    options.interface_string = interfaceString;
    if (interfaceString) options.format_flags = {"c-format"};
    md::LineTranslator lines(&manager, "de", /*lexicon=*/false, options);
    for (const std::string text :
         {"hund\x01haus", "hund\thaus %s", "&Hund\nHaus", "  haus  ", "Hund\u2028haus"}) {
      SCOPED_TRACE(absl::CEscape(text));
      service::TranslateRequest request;
      request.set_text(text);
      request.set_split_into_sentences(true);
      request.set_interface_string(interfaceString);
      for (const std::string& flag : options.format_flags) request.add_format_flags(flag);
      const service::TranslateResponse response = engine->DoTranslate(request);
      EXPECT_EQ(response.result(), service::RESULT_SUCCESS);
      EXPECT_EQ(response.translation(), lines.Translate(text).text);
    }
  }

  // Sentences the package has no path for (no decoder): the engine's
  // failure, which the translator copies through.
  service::TranslateRequest request;
  request.set_text("Hund. Haus.");
  request.set_split_into_sentences(true);
  EXPECT_EQ(engine->DoTranslate(request).result(),
            service::RESULT_ERROR_UNSUPPORTED_DECODER_PROCESS_MODE);
  EXPECT_EQ(md::LineTranslator(&manager, "de", false).Translate("Hund. Haus.").text,
            "Hund. Haus.");
  auto unloaded = VNRCreateTranslationEngine();
  EXPECT_EQ(unloaded->DoTranslate(request).result(), service::RESULT_ERROR_NOT_READY);
}

}  // namespace
