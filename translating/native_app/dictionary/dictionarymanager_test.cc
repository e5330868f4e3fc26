#include "translating/native_app/dictionary/dictionarymanager.h"

#include <unistd.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/sweet/translit/api/translit_model.h"
#include "nlp/sweet/translit/api/translit_model_interface.h"
#include "translating/native_app/dictionary/package_testing.h"
#include "util/registration/registerer.h"

namespace translating::native_app::mergeddict {
namespace {

using ::testing::ElementsAre;
using ::translating::offline::service::TranslateRequest;
using ::translating::offline::service::TranslateResponse;
using testing::EnglishFrenchWords;
using testing::GermanEnglishWords;
using testing::MakeTestDirectory;
using testing::SpecOf;
using testing::WriteTestPackage;
namespace service = ::translating::offline::service;

TranslateRequest RequestOf(const std::string& text) {
  TranslateRequest request;
  request.set_text(text);
  request.set_include_transliteration(false);
  request.set_include_lexicon_items(false);
  request.set_split_into_sentences(true);
  return request;
}

void RemovePackageFiles(const std::string& directory) {
  for (const char* name :
       {"both.bin", "from_de.bin", "from_en.bin", "from_fr.bin", "update.bin"}) {
    for (const char* pair : {"de_en", "en_fr"}) {
      unlink((directory + "/merged_dict_" + pair + "_25_" + name).c_str());
    }
  }
}

class DictionaryManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = MakeTestDirectory("manager");
    de_en_ = WriteTestPackage(root_, GermanEnglishWords(), "de", "en");
    en_fr_ = WriteTestPackage(root_, EnglishFrenchWords(), "en", "fr");
  }

  std::string root_;
  std::string de_en_;
  std::string en_fr_;
  DictionaryManager manager_;
};

TEST_F(DictionaryManagerTest, NothingLoadedAnswersNotReady) {
  const TranslateResponse response = manager_.DoTranslate(RequestOf("hund"));
  TranslateResponse only_result;
  only_result.set_result(service::RESULT_ERROR_NOT_READY);
  EXPECT_EQ(response.SerializeAsString(), only_result.SerializeAsString());
  EXPECT_EQ(manager_.DoTranslate(std::string("hund")), "");
  EXPECT_FALSE(manager_.FullyLoaded());
  EXPECT_FALSE(manager_.FullyLoaded("de", "en"));

  std::vector<std::string> outputs = {"kept"};
  EXPECT_TRUE(manager_.DoTranslate({}, nullptr, 1, &outputs));
  EXPECT_THAT(outputs, ElementsAre("kept"));
  EXPECT_FALSE(manager_.DoTranslate({"hund"}, nullptr, 1, &outputs));
  EXPECT_EQ(manager_.UnloadDictionary(), 0);
  EXPECT_FALSE(manager_.FullyLoaded());
}

TEST_F(DictionaryManagerTest, EquivalentSpecKeepsThePackage) {
  ASSERT_EQ(manager_.LoadDictionary(SpecOf("de", "en", de_en_)), 0);
  EXPECT_TRUE(manager_.FullyLoaded());
  EXPECT_TRUE(manager_.FullyLoaded("en", "de"));
  RemovePackageFiles(de_en_);
  auto equivalent = SpecOf("de", "en", de_en_);
  equivalent.set_stt_rapid_response_path("/elsewhere");
  EXPECT_EQ(manager_.LoadDictionary(equivalent), 0);
  EXPECT_EQ(manager_.DoTranslate(RequestOf("hund")).translation(), "dog");
  EXPECT_EQ(manager_.DoTranslate(std::string("hund")), "dog");
  std::vector<std::string> outputs;
  EXPECT_TRUE(manager_.DoTranslate({"hund", "haus"}, nullptr, 1, &outputs));
  EXPECT_THAT(outputs, ElementsAre("dog", "house"));
}

TEST_F(DictionaryManagerTest, OtherPathReplacesAndAFailureUnloads) {
  const std::string copy_root = MakeTestDirectory("copy");
  const std::string copy = WriteTestPackage(copy_root, GermanEnglishWords(),
                                            "de", "en");
  ASSERT_EQ(manager_.LoadDictionary(SpecOf("de", "en", de_en_)), 0);
  EXPECT_EQ(manager_.LoadDictionary(SpecOf("de", "en", copy)), 0);
  EXPECT_TRUE(manager_.FullyLoaded());
  RemovePackageFiles(de_en_);
  EXPECT_EQ(manager_.LoadDictionary(SpecOf("de", "en", de_en_)), 1);
  EXPECT_FALSE(manager_.FullyLoaded());
  EXPECT_EQ(manager_.DoTranslate(RequestOf("hund")).result(),
            service::RESULT_ERROR_NOT_READY);
  EXPECT_EQ(manager_.DoTranslate(std::string("hund")), "");
}

TEST_F(DictionaryManagerTest, BridgedThroughEnglish) {
  ASSERT_EQ(manager_.LoadDictionaryBridged(SpecOf("de", "en", de_en_),
                                           SpecOf("en", "fr", en_fr_)),
            0);
  EXPECT_TRUE(manager_.FullyLoaded("de", "fr"));
  EXPECT_FALSE(manager_.FullyLoaded("de", "es"));
  TranslateRequest request = RequestOf("hund");
  request.set_include_lexicon_items(true);
  const TranslateResponse response = manager_.DoTranslate(request);
  EXPECT_EQ(response.result(), service::RESULT_SUCCESS);
  EXPECT_EQ(response.translation(), "chien");
  EXPECT_FALSE(response.has_lexicon_items());
  EXPECT_EQ(manager_.DoTranslate(std::string("hund")), "chien");
  std::vector<std::string> outputs;
  EXPECT_TRUE(manager_.DoTranslate({"hund"}, nullptr, 1, &outputs));
  EXPECT_THAT(outputs, ElementsAre("chien"));

  // A first leg that fails ends the call with its own response.
  const TranslateResponse failed =
      manager_.DoTranslate(RequestOf("der hund bellt laut"));
  EXPECT_EQ(failed.result(),
            service::RESULT_ERROR_UNSUPPORTED_DECODER_PROCESS_MODE);
  // "haus" reaches English ("house") but not French.
  EXPECT_EQ(manager_.DoTranslate(RequestOf("haus")).result(),
            service::RESULT_ERROR_UNSUPPORTED_DECODER_PROCESS_MODE);
  EXPECT_FALSE(manager_.DoTranslate({"hund", "haus"}, nullptr, 1, &outputs));
  EXPECT_THAT(outputs, ElementsAre("dog", "house"));
}

// Interface strings keep their placeholders, markup and marks on every
// entry, through both legs of a bridged pair; a leg that fails on a run
// fails the text as it fails a plain one.
TEST_F(DictionaryManagerTest, InterfaceStringsKeepTheirFormOnEveryEntry) {
  ASSERT_EQ(manager_.LoadDictionaryBridged(SpecOf("de", "en", de_en_),
                                           SpecOf("en", "fr", en_fr_)),
            0);
  const TranslateResponse response =
      manager_.DoTranslate(RequestOf("<b>hund</b> %1$s"));
  EXPECT_EQ(response.result(), service::RESULT_SUCCESS);
  EXPECT_EQ(response.translation(), "<b>chien</b> %1$s");
  EXPECT_EQ(response.execution_info().untranslated_size(), 0);
  EXPECT_EQ(manager_.DoTranslateNoLock(RequestOf("{n} hund")).translation(),
            "{n} chien");
  EXPECT_EQ(manager_.DoTranslate(std::string("&hund")), "c&hien");
  std::vector<std::string> outputs;
  EXPECT_TRUE(manager_.DoTranslate({"hund %d", "hund", "<i>hund</i>"}, nullptr,
                                   1, &outputs));
  EXPECT_THAT(outputs, ElementsAre("chien %d", "chien", "<i>chien</i>"));
  EXPECT_EQ(manager_.DoTranslate(RequestOf("%s haus")).result(),
            service::RESULT_ERROR_UNSUPPORTED_DECODER_PROCESS_MODE);
  EXPECT_FALSE(manager_.DoTranslate({"%s haus"}, nullptr, 1, &outputs));
  // Placeholders alone are nothing to translate: no path, nothing copied.
  const TranslateResponse only = manager_.DoTranslate(RequestOf("%s <br/>"));
  EXPECT_EQ(only.result(), service::RESULT_SUCCESS);
  EXPECT_EQ(only.translation(), "%s <br/>");
  EXPECT_EQ(only.execution_info().source(), service::SOURCE_DEFAULT);
}

TEST_F(DictionaryManagerTest, BridgedLoadStopsAtTheFirstFailingLeg) {
  const std::string empty_root = MakeTestDirectory("empty");
  EXPECT_EQ(manager_.LoadDictionaryBridged(SpecOf("de", "en", empty_root),
                                           SpecOf("en", "fr", en_fr_)),
            1);
  EXPECT_FALSE(manager_.FullyLoaded());
}

TEST_F(DictionaryManagerTest, FailedBridgedReloadAnswersNotReady) {
  ASSERT_EQ(manager_.LoadDictionaryBridged(SpecOf("de", "en", de_en_),
                                           SpecOf("en", "fr", en_fr_)),
            0);
  const std::string empty_root = MakeTestDirectory("empty");
  EXPECT_EQ(manager_.LoadDictionaryBridged(SpecOf("de", "en", de_en_),
                                           SpecOf("en", "fr", empty_root)),
            1);
  EXPECT_FALSE(manager_.FullyLoaded());
  EXPECT_FALSE(manager_.FullyLoaded("de", "fr"));
  EXPECT_EQ(manager_.DoTranslate(RequestOf("hund")).result(),
            service::RESULT_ERROR_NOT_READY);
  EXPECT_EQ(manager_.DoTranslate(std::string("hund")), "");
  std::vector<std::string> outputs;
  EXPECT_FALSE(manager_.DoTranslate({"hund"}, nullptr, 1, &outputs));
  // A single load afterwards is not bridged.
  ASSERT_EQ(manager_.LoadDictionary(SpecOf("de", "en", de_en_)), 0);
  EXPECT_EQ(manager_.DoTranslate(RequestOf("hund")).translation(), "dog");
}

// Marks text with its language, so that the legs' transliterations can be
// told apart.
class MarkingTranslit : public translit::api::TranslitModel {
 public:
  explicit MarkingTranslit(std::string language)
      : language_(std::move(language)) {}
  std::string GetTransliteration(const std::string& text) override {
    return language_ + ":" + text;
  }

 private:
  const std::string language_;
};

class TransliterationTest : public DictionaryManagerTest {
 protected:
  void SetUp() override {
    real_provider_ = translit::api::GetTranslitModelProvider();
    translit::api::TranslitModelProvider provider;
    provider.is_language_supported = [](const std::string&) { return true; };
    provider.is_model_files_needed = [](const std::string&) { return false; };
    provider.create_from_directory =
        [](const std::string& language, const std::string&,
           const std::string&)
        -> absl::StatusOr<std::unique_ptr<translit::api::TranslitModel>> {
      return std::make_unique<MarkingTranslit>(language);
    };
    translit::api::RegisterTranslitModelProvider(provider);
    DictionaryManagerTest::SetUp();
  }
  void TearDown() override {
    translit::api::RegisterTranslitModelProvider(real_provider_);
    DictionaryManagerTest::TearDown();
  }

 private:
  translit::api::TranslitModelProvider real_provider_;
};

TEST_F(TransliterationTest, BridgedSourceTransliterationIsOfTheUsersText) {
  ASSERT_EQ(manager_.LoadDictionaryBridged(SpecOf("de", "en", de_en_),
                                           SpecOf("en", "fr", en_fr_)),
            0);
  TranslateRequest request = RequestOf("hund");
  request.set_include_transliteration(true);
  const TranslateResponse locked = manager_.DoTranslate(request);
  EXPECT_EQ(locked.translation(), "chien");
  EXPECT_THAT(locked.source_transliteration(), ::testing::HasSubstr("hund"));
  EXPECT_THAT(locked.target_transliteration(), ::testing::HasSubstr("chien"));
  // The unlocked form keeps the pivot's.
  const TranslateResponse unlocked = manager_.DoTranslateNoLock(request);
  EXPECT_EQ(unlocked.translation(), "chien");
  EXPECT_THAT(unlocked.source_transliteration(), ::testing::HasSubstr("dog"));
}

// The real front: no provider of a test stands in (those that do put the
// real one back).
TEST_F(DictionaryManagerTest, RussianSourceIsTransliteratedByTheRealFront) {
  ASSERT_TRUE(translit::api::TranslitModel::IsLanguageSupported("ru"));
  ASSERT_FALSE(translit::api::TranslitModel::IsModelFilesNeeded("ru"));
  demo::WordList words;
  words["en"] = {{"world", {"noun", "мир"}, {}}};
  words["ru"] = {{"мир", {"noun", "world"}, {}}};
  const std::string en_ru = WriteTestPackage(root_, words, "en", "ru");
  ASSERT_EQ(manager_.LoadDictionary(SpecOf("ru", "en", en_ru)), 0);
  TranslateRequest request = RequestOf("Привет мир");
  request.set_include_transliteration(true);
  const TranslateResponse response = manager_.DoTranslate(request);
  EXPECT_EQ(response.source_transliteration(), "Privet mir");
}

// Every transliteration engine is linked with the package engine, Korean
// and Chinese ("HMMTransliterateModel") among them.
TEST(TransliterationEngineRegistryTest, PackageEngineLinksEveryEngine) {
  EXPECT_THAT(util_registration::internal::GetRegistry<
                  translit::api::TranslitModelInterfaceRegisterer::Creator>()
                  ->GetNames(),
              ::testing::ElementsAre(
                  "FSTTransliterateModel", "HMMTransliterateModel",
                  "ICUTransliterateModel", "YomiraTransliterateModel"));
}

TEST_F(DictionaryManagerTest, TranslationsRunBesideEquivalentReloads) {
  const auto spec = SpecOf("de", "en", de_en_);
  ASSERT_EQ(manager_.LoadDictionary(spec), 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([this] {
      for (int i = 0; i < 50; ++i) {
        const TranslateResponse response =
            manager_.DoTranslate(RequestOf("hund"));
        EXPECT_EQ(response.translation(), "dog");
        EXPECT_TRUE(manager_.FullyLoaded());
      }
    });
  }
  threads.emplace_back([this, &spec] {
    for (int i = 0; i < 50; ++i) {
      EXPECT_EQ(manager_.LoadDictionary(spec), 0);
      EXPECT_TRUE(manager_.FullyLoaded("de", "en"));
    }
  });
  for (std::thread& thread : threads) thread.join();
}

}  // namespace
}  // namespace translating::native_app::mergeddict
