#include "nlp/sweet/translit/api/yomira_transliterate_model.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <utility>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/cjk/ja/i18n_yomira/tokenizer/japanese_tokenizer_testing.h"
#include "i18n/cjk/ja/i18n_yomira/writer/damaged_images.h"
#include "nlp/sweet/translit/api/hiragana_to_romaji_translit_model.h"
#include "nlp/sweet/translit/api/translit_model.h"
#include "translating/offline/stashbox/file_handle.h"

namespace translit {
namespace api {
namespace {

using ::i18n_yomira::tokenizer::kTestNounId;
using ::testing::Contains;
using ::testing::HasSubstr;

std::string Romaji(absl::string_view reading) {
  std::string out;
  HiraganaToRomajiTranslitModel().GetTransliteration(reading, &out);
  return out;
}

TEST(HiraganaToRomajiTest, TableRows) {
  const std::pair<const char*, const char*> cases[] = {
      {"きゃ", "kya"},
      {"ちゃ", "tya"},
      {"ふ", "hu"},
      {"を", "wo"},
      {"ほん", "hon"},
      {"っち", "tti"},
      {"まっ", "maxtu"},
      {"きっき", "kikki"},
      {"んい", "n'i"},
      {"んか", "nka"},
      {"ー", "-"},
      {"〜", "~"},
      {"う゛ぁ", "va"},
      {"にほんご", "nihongo"},
      // Characters without an entry are copied.
      {"日はa1_2", "日haa1_2"},
  };
  for (const auto& [reading, latin] : cases) {
    EXPECT_EQ(Romaji(reading), latin) << reading;
  }
  // A character cut by the end of the text is copied as it is.
  EXPECT_EQ(Romaji("\xE3\x81"), "\xE3\x81");
}

TEST(HiraganaToRomajiTest, LongestMatch) {
  HiraganaToRomajiTranslitModel model;
  int entry = 0;
  EXPECT_EQ(model.LookupLongestMatch("きゃく", 9, &entry), 6);
  EXPECT_GE(entry, 0);
  EXPECT_EQ(model.LookupLongestMatch("日", 3, &entry), 0);
  EXPECT_EQ(entry, -1);
  EXPECT_EQ(HiraganaToRomajiTranslitModel::OneCharLen("\xF0"), 4);
  EXPECT_EQ(HiraganaToRomajiTranslitModel::OneCharLen("a"), 1);
}

// A writer-made model in a directory of its own.
class YomiraTransliterateModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    absl::StatusOr<std::string> blob = i18n_yomira::writer::WriteTokenizerModel(
        i18n_yomira::tokenizer::SmallTokenizerModel(
            {{"東京", "とうきょう", 100, kTestNounId, kTestNounId},
             {"学校", "がっこう", 100, kTestNounId, kTestNounId},
             {"日本語", "にほんご", 100, kTestNounId, kTestNounId}}));
    ASSERT_TRUE(blob.ok()) << blob.status();
    blob_ = *blob;
    // One directory per process: ctest runs the tests of this fixture side
    // by side, and a shared file would be rewritten under a reader.
    directory_ =
        ::testing::TempDir() + "/yomira_model_" + std::to_string(getpid());
    mkdir(directory_.c_str(), 0755);
    std::ofstream(directory_ + "/model.data", std::ios::binary) << blob_;
  }

  std::unique_ptr<TranslitModelInterface> FromDirectory(
      const std::string& directory) {
    TranslitModelConfig config;
    config.model_spec = directory;
    auto engine = CreateYomiraTransliterateModel("ja", config, "");
    return engine.ok() ? *std::move(engine) : nullptr;
  }

  TranslitModelConfig::FileMap Handles() {
    auto handle = translating::offline::stashbox::FileHandle::Create(
        directory_ + "/model.data");
    EXPECT_TRUE(handle.ok()) << handle.status();
    return {{"model.data", *handle}};
  }

  std::string blob_;
  std::string directory_;
};

TEST_F(YomiraTransliterateModelTest, DirectoryAndHandlesAgree) {
  std::unique_ptr<TranslitModelInterface> from_directory =
      FromDirectory(directory_);
  ASSERT_NE(from_directory, nullptr);
  TranslitModelConfig config;
  config.model_files = Handles();
  auto from_handles = CreateYomiraTransliterateModel("ja", config, "");
  ASSERT_TRUE(from_handles.ok()) << from_handles.status();
  for (const std::string text :
       {"東京", "学校", "日本語 東京", "東京12", "トウキョウ"}) {
    EXPECT_EQ(from_directory->GetTransliteration(text, false),
              (*from_handles)->GetTransliteration(text, false));
  }
  EXPECT_EQ(from_directory->GetTransliteration("日本語 東京 学校", false),
            "nihongo toukyou gakkou");
  EXPECT_EQ(from_directory->ApplyModel("トウキョウ"), "toukyou");
  EXPECT_EQ(from_directory->ApplyModel(""), "");
  const std::string too_long(2049, 'a');
  EXPECT_EQ(from_directory->ApplyModel(too_long), too_long);
}

TEST_F(YomiraTransliterateModelTest, CreationFailuresAreStatuses) {
  TranslitModelConfig config;
  config.model_files = {};
  auto engine = CreateYomiraTransliterateModel("ja", config, "");
  EXPECT_EQ(engine.status().message(), "Map key not found: model.data");

  config.model_spec = "/nonexistent";
  engine = CreateYomiraTransliterateModel("ja", config, "");
  EXPECT_EQ(engine.status().message(),
            "Failed reading file contents for the yomira transliteration "
            "model in /nonexistent/model.data");

  // Broken override rules refuse the engine first.
  config.model_spec = directory_;
  EXPECT_FALSE(CreateYomiraTransliterateModel("ja", config, "\xFF").ok());
}

TEST_F(YomiraTransliterateModelTest, FrontForJapaneseUsesThisEngine) {
  std::unique_ptr<TranslitModel> front =
      TranslitModel::Create("ja", directory_, "");
  ASSERT_NE(front, nullptr);
  EXPECT_EQ(front->GetTransliteration("東京 学校"), "toukyou gakkou");

  absl::CaptureLogSink capture;
  EXPECT_EQ(TranslitModel::Create("ja", TranslitModel::FileMap(), ""), nullptr);
  EXPECT_EQ(TranslitModel::Create("ja", "/nonexistent", ""), nullptr);
  EXPECT_THAT(capture.Messages(), Contains("Map key not found: model.data"));
  EXPECT_THAT(capture.Messages(),
              Contains("Failed reading file contents for the yomira "
                       "transliteration model in /nonexistent/model.data"));
}

TEST_F(YomiraTransliterateModelTest, DamagedModelsFailOrRomanise) {
  const std::string damaged_directory =
      ::testing::TempDir() + "/yomira_bad_" + std::to_string(getpid());
  mkdir(damaged_directory.c_str(), 0755);
  i18n_yomira::writer::ForEachDamagedImage(
      blob_, 100, 11, [&](const char* data, size_t size) {
        std::ofstream(damaged_directory + "/model.data", std::ios::binary)
            .write(data, size);
        std::unique_ptr<TranslitModelInterface> engine =
            FromDirectory(damaged_directory);
        if (engine != nullptr) engine->GetTransliteration("日本語 東京", false);
      });
}

}  // namespace
}  // namespace api
}  // namespace translit
