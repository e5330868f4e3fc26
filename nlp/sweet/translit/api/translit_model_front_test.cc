#include "nlp/sweet/translit/api/translit_model_front.h"

#include <memory>
#include <string>
#include <utility>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/sweet/translit/api/translit_model_interface.h"
#include "nlp/sweet/translit/api/translit_testing.h"
#include "translating/offline/stashbox/file_handle.h"
#include "util/registration/registerer.h"

namespace translit {
namespace api {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// What the last engine creation received.
struct SeenByEngine {
  std::string language;
  std::string model_spec;
  size_t model_files = 0;
};
SeenByEngine& LastSeen() {
  static SeenByEngine* const seen = new SeenByEngine;
  return *seen;
}

// Stands in for the Korean and Chinese engine: "split" answers with a
// two-part output, anything else is echoed.
class RecordingEngine : public TranslitModelInterface {
 public:
  RecordingEngine(absl::string_view language,
                  const TranslitModelConfig& config, absl::string_view rules)
      : TranslitModelInterface(language, config, rules) {
    LastSeen() = {std::string(language), std::string(config.model_spec),
                  config.model_files.size()};
  }
  std::string ApplyModel(const std::string& piece) const override {
    return piece == "split" ? "ab_ cd__" : piece;
  }
};

REGISTER_TRANSLIT_MODEL(RecordingEngine, "HMMTransliterateModel");

// Puts RecordingEngine in the place of the ICU engine while it lives.
class ScopedIcuEngineDouble {
 public:
  ScopedIcuEngineDouble()
      : registry_(util_registration::internal::GetRegistry<
                  TranslitModelInterfaceRegisterer::Creator>()) {
    if (registry_->Contains(kICUEngineName)) {
      real_file_ = registry_->Lookup(kICUEngineName).filename;
      real_ = registry_->Erase(kICUEngineName);
    }
    registry_->Insert(
        kICUEngineName,
        NewPermanentCallback(&CreateTranslitEngine<RecordingEngine>),
        "test double");
  }
  ~ScopedIcuEngineDouble() {
    delete static_cast<TranslitModelInterfaceRegisterer::Creator*>(
        registry_->Erase(kICUEngineName));
    if (real_ != nullptr) registry_->Insert(kICUEngineName, real_, real_file_);
  }

 private:
  util_registration::internal::Registry* const registry_;
  void* real_ = nullptr;
  std::string real_file_;
};

std::vector<std::string> CapturedMessages(const absl::CaptureLogSink& sink) {
  return sink.Messages();
}

TEST(TranslitModelFrontTest, LanguageTable) {
  EXPECT_TRUE(TranslitModel::IsLanguageSupported("ko"));
  for (const char* code : {"ko-KR", "KO", "", "xx"}) {
    EXPECT_FALSE(TranslitModel::IsLanguageSupported(code)) << code;
  }
  int icu = 0, with_files = 0;
  for (const char* code :
       {"ar", "bg", "bn", "el", "gu", "hi", "ja", "ka", "kk", "kn", "ko",
        "ky", "mn", "mr", "ru", "sr", "ta", "te", "th", "uk", "ur", "zh"}) {
    ASSERT_TRUE(TranslitModel::IsLanguageSupported(code)) << code;
    (TranslitModel::IsModelFilesNeeded(code) ? with_files : icu)++;
    EXPECT_EQ(FindTranslitICUId(code) != nullptr,
              !TranslitModel::IsModelFilesNeeded(code))
        << code;
  }
  EXPECT_EQ(icu, 8);
  EXPECT_EQ(with_files, 14);
}

TEST(TranslitModelFrontTest, RefusedLanguagesGiveNoFront) {
  absl::CaptureLogSink sink;
  EXPECT_EQ(TranslitModel::Create("xx", "", ""), nullptr);
  EXPECT_THAT(CapturedMessages(sink),
              Contains("Language: xx is not supported."));
  sink.Clear();
  EXPECT_EQ(TranslitModel::Create("ja", "/no/such/dir", ""), nullptr);
  EXPECT_THAT(CapturedMessages(sink),
              Contains("Transliteration model: YomiraTransliterateModel is "
                       "not supported. Check if the library is linked."));
  sink.Clear();
  EXPECT_EQ(TranslitModel::Create("hi"), nullptr);
  EXPECT_THAT(CapturedMessages(sink),
              Contains("Language: 'hi' is not supported by ICU"));
}

TEST(TranslitModelFrontTest, KoreanAloneIsPostProcessed) {
  auto korean = TranslitModel::Create("ko", "/models/ko", "");
  ASSERT_NE(korean, nullptr);
  EXPECT_EQ(LastSeen().language, "ko");
  EXPECT_EQ(LastSeen().model_spec, "/models/ko");
  EXPECT_EQ(korean->GetTransliteration("split"), "abcd_");
  EXPECT_EQ(korean->GetTransliteration(""), "");

  auto chinese = TranslitModel::Create("zh", TranslitModel::FileMap(), "");
  ASSERT_NE(chinese, nullptr);
  EXPECT_EQ(chinese->GetTransliteration("split"), "ab_ cd__");
}

TEST(TranslitModelFrontTest, FileFormPassesTheHandles) {
  TranslitModel::FileMap files;
  files["model.fst"] = nullptr;
  files["words.txt"] = nullptr;
  auto front = TranslitModel::Create("zh", files, "");
  ASSERT_NE(front, nullptr);
  EXPECT_EQ(LastSeen().model_spec, "");
  EXPECT_EQ(LastSeen().model_files, 2u);
}

TEST(TranslitModelFrontTest, IcuEngineGetsTheIcuIdAndNoFiles) {
  ScopedIcuEngineDouble icu_double;
  TranslitModel::FileMap files;
  files["ignored"] = nullptr;
  ASSERT_NE(TranslitModel::Create("ru", files, ""), nullptr);
  EXPECT_EQ(LastSeen().model_spec, "Russian-Latin/BGN; Any-Latin");
  EXPECT_EQ(LastSeen().model_files, 0u);
  ASSERT_NE(TranslitModel::Create("uk", "/ignored", ""), nullptr);
  EXPECT_EQ(LastSeen().model_spec, "Ukrainian-Latin/BGN; Any-Latin");
  ASSERT_NE(TranslitModel::Create("kk"), nullptr);
  EXPECT_EQ(LastSeen().model_spec, "Kazakh-Latin/BGN; Any-Latin");
}

TEST(TranslitModelFrontTest, EngineFailureIsLoggedAndGivesNoFront) {
  absl::CaptureLogSink sink;
  auto created = CreateTranslitModel(
      "ko", "", SerializedTranslitRules({{"a", "1"}, {"a", "2"}}));
  EXPECT_FALSE(created.ok());
  EXPECT_EQ(created.status().message(), "Duplication of source: a");
  EXPECT_THAT(CapturedMessages(sink), Contains("Duplication of source: a"));
  EXPECT_EQ(TranslitModel::Create("ko", "", "garbage\xff"), nullptr);
  // The process goes on: good rules work afterwards.
  auto front =
      TranslitModel::Create("ko", "", SerializedTranslitRules({{"a", "b"}}));
  ASSERT_NE(front, nullptr);
  EXPECT_EQ(front->GetTransliteration("a c"), "b c");
}

}  // namespace
}  // namespace api
}  // namespace translit
