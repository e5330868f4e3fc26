#include "nlp/sweet/translit/api/hmm_transliterate_model.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "absl/log/capture_sink.h"
#include "absl/strings/str_cat.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/decoder/engine_model_testing.h"
#include "i18n/input/engine/lib/internal/temp_dir_testing.h"
#include "i18n/input/transliteration/api/decoder_wrapper_interface.h"
#include "nlp/sweet/translit/api/content_provider_by_file_handle.h"
#include "nlp/sweet/translit/api/translit_model.h"
#include "translating/offline/stashbox/file_handle.h"
#include "util/registration/registerer.h"

namespace translit {
namespace api {
namespace {

namespace model = ::i18n_input::engine::hmm::engine_model_testing;
namespace proto = ::i18n_input::transliteration::proto;

using ::testing::Contains;
using ::testing::HasSubstr;

constexpr char kNoTransliterator[] =
    "Fail to find the decoder wrappers for the language pair: (ko,en)";

// The end-to-end model of the input engine with one more word whose parts
// carry the trailing "_" that Korean post-processing removes.
class HMMTransliterateModelTest
    : public i18n_input::engine::engine_testing::EngineTempDirTest {
 protected:
  void SetUp() override {
    EngineTempDirTest::SetUp();
    Write(model::EngineModelOptions());
  }

  void Write(model::EngineModelOptions options) {
    options.extra_words.push_back({{"b", "c"}, "bi_ ci_"});
    ASSERT_TRUE(model::WriteEngineModel(dir_, options));
  }

  // Handles of the directory's files, the data scheme's and every file it
  // lists included.
  TranslitModel::FileMap PackageHandles() const {
    TranslitModel::FileMap files;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
      auto handle = translating::offline::stashbox::FileHandle::Create(
          entry.path().string());
      EXPECT_TRUE(handle.ok()) << handle.status();
      if (handle.ok()) {
        files.emplace(entry.path().filename().string(), *std::move(handle));
      }
    }
    return files;
  }
  // The same, as the front hands them to an engine.
  TranslitModelConfig::FileMap Handles() const {
    TranslitModelConfig::FileMap files;
    for (auto& [name, handle] : PackageHandles()) files.emplace(name, handle);
    return files;
  }

  std::unique_ptr<HMMTransliterateModel> FromDirectory(
      absl::string_view language, const std::string& directory) const {
    TranslitModelConfig config;
    config.model_spec = directory;
    return std::make_unique<HMMTransliterateModel>(language, config, "");
  }

  std::unique_ptr<HMMTransliterateModel> FromHandles(
      absl::string_view language, TranslitModelConfig::FileMap files) const {
    TranslitModelConfig config;
    config.model_files = std::move(files);
    return std::make_unique<HMMTransliterateModel>(language, config, "");
  }
};

TEST_F(HMMTransliterateModelTest, FactoryConfiguration) {
  TranslitModelConfig config;
  config.model_spec = dir_;
  proto::TransliteratorFactoryConfig factory =
      HMMTransliterateModel::FactoryConfig("ko", config);
  ASSERT_EQ(factory.transliterator_config_size(), 1);
  const proto::TransliteratorConfig& model = factory.transliterator_config(0);
  EXPECT_EQ(model.source_language(), "ko");
  EXPECT_EQ(model.target_language(), "en");
  EXPECT_EQ(model.type(), proto::HMM_DECODER);
  const proto::HmmDecoderOptions& options = model.hmm_decoder_options();
  EXPECT_EQ(options.data_dir(), dir_);
  EXPECT_EQ(options.data_scheme_file(), "data_scheme.jpg");
  EXPECT_TRUE(options.has_data_scheme_file_format());
  EXPECT_EQ(options.setting_scheme_file(), "setting_scheme.jpg");
  EXPECT_TRUE(options.has_setting_scheme_file_format());
  EXPECT_EQ(options.setting_scheme_file_format(), "binary");
  EXPECT_TRUE(options.has_input_type());
  EXPECT_EQ(options.input_type(), 4);

  config.model_files = Handles();
  config.model_spec = "";
  factory = HMMTransliterateModel::FactoryConfig("zh", config);
  EXPECT_EQ(factory.transliterator_config(0).source_language(), "zh");
  EXPECT_FALSE(
      factory.transliterator_config(0).hmm_decoder_options().has_data_dir());
  EXPECT_EQ(
      factory.transliterator_config(0).hmm_decoder_options().data_scheme_file(),
      "data_scheme.jpg");

  // Without a data scheme, in either form, its two fields stay unset.
  config.model_files.erase("data_scheme.jpg");
  std::remove(PathOf("data_scheme.jpg").c_str());
  for (const std::string& spec : {std::string(), dir_, dir_ + "/missing"}) {
    SCOPED_TRACE(spec);
    config.model_spec = spec;
    const proto::HmmDecoderOptions without =
        HMMTransliterateModel::FactoryConfig("ko", config)
            .transliterator_config(0)
            .hmm_decoder_options();
    EXPECT_FALSE(without.has_data_scheme_file());
    EXPECT_FALSE(without.has_data_scheme_file_format());
    EXPECT_EQ(without.setting_scheme_file(), "setting_scheme.jpg");
  }
}

TEST_F(HMMTransliterateModelTest, DirectoryAndHandlesGiveTheBestCandidate) {
  std::unique_ptr<HMMTransliterateModel> from_directory =
      FromDirectory("ko", dir_);
  std::unique_ptr<HMMTransliterateModel> from_handles =
      FromHandles("ko", Handles());
  ASSERT_TRUE(from_directory->has_transliterator());
  ASSERT_TRUE(from_handles->has_transliterator());
  for (const char* piece : {"ab", "c", "bc"}) {
    SCOPED_TRACE(piece);
    EXPECT_EQ(from_directory->ApplyModel(piece),
              from_handles->ApplyModel(piece));
  }
  EXPECT_EQ(from_handles->ApplyModel("ab"), "AB");
  EXPECT_EQ(from_handles->ApplyModel("c"), "C");
  EXPECT_EQ(from_handles->GetTransliteration("ab c", false), "AB C");
}

// Korean joins a result's parts without their trailing "_", Chinese keeps
// them; a piece without candidate comes back as it is (and for Korean is
// then post-processed like any result).
TEST_F(HMMTransliterateModelTest, FrontsPostProcessOnlyKorean) {
  std::unique_ptr<TranslitModel> korean = TranslitModel::Create("ko", dir_, "");
  std::unique_ptr<TranslitModel> chinese =
      TranslitModel::Create("zh", PackageHandles(), "");
  ASSERT_NE(korean, nullptr);
  ASSERT_NE(chinese, nullptr);
  EXPECT_EQ(korean->GetTransliteration("bc"), "bici");
  EXPECT_EQ(chinese->GetTransliteration("bc"), "bi_ ci_");
  EXPECT_EQ(korean->GetTransliteration("ab bc"), "AB bici");
  EXPECT_EQ(korean->GetTransliteration("x_"), "x");
  EXPECT_EQ(chinese->GetTransliteration("x_"), "x_");
}

// The product registers no token decoder: a model naming the default one
// finds no candidate and every piece comes back unchanged. Such an engine
// cannot transliterate, so the front is not made and a package keeps its
// own romanisation; with the test token decoder the front answers.
TEST_F(HMMTransliterateModelTest, ModelWithoutRegisteredTokenDecoder) {
  model::EngineModelOptions options;
  options.token_decoder_name.clear();
  Write(options);
  std::unique_ptr<HMMTransliterateModel> engine = FromDirectory("ko", dir_);
  EXPECT_TRUE(engine->has_transliterator());
  EXPECT_FALSE(engine->CanTransliterate());
  EXPECT_EQ(engine->ApplyModel("ab"), "ab");
  EXPECT_EQ(engine->GetTransliteration("ab c", true), "ab c");
  for (const char* language : {"ko", "zh"}) {
    absl::CaptureLogSink capture;
    EXPECT_EQ(TranslitModel::Create(language, dir_, ""), nullptr) << language;
    EXPECT_EQ(TranslitModel::Create(language, PackageHandles(), ""), nullptr)
        << language;
    EXPECT_THAT(capture.Messages(),
                Contains(absl::StrCat("The ", language,
                                      " transliteration engine cannot "
                                      "decode.")));
  }

  Write(model::EngineModelOptions());
  EXPECT_TRUE(FromDirectory("ko", dir_)->CanTransliterate());
  std::unique_ptr<TranslitModel> front = TranslitModel::Create("ko", dir_, "");
  ASSERT_NE(front, nullptr);
  EXPECT_EQ(front->GetTransliteration("ab c"), "AB C");
}

// Only the setting scheme is enrolled: the dictionaries are missing, so
// nothing is found.
TEST_F(HMMTransliterateModelTest, ModelWithoutDataScheme) {
  TranslitModelConfig::FileMap handles = Handles();
  handles.erase("data_scheme.jpg");
  std::remove(PathOf("data_scheme.jpg").c_str());
  std::unique_ptr<HMMTransliterateModel> engines[] = {
      FromDirectory("ko", dir_), FromHandles("ko", std::move(handles))};
  for (const auto& engine : engines) {
    EXPECT_TRUE(engine->has_transliterator());
    EXPECT_EQ(engine->ApplyModel("ab"), "ab");
  }
}

// A model that cannot be enrolled leaves an engine without transliterator
// that returns every piece unchanged; nothing stops.
TEST_F(HMMTransliterateModelTest, ModelsThatDoNotLoad) {
  const struct {
    const char* name;
    const char* setting_scheme;  // null: removed
    const char* directory;       // null: the model's
    const char* cause;
  } cases[] = {
      {"no directory", "", "/nonexistent/hmm", "Unable to load "},
      {"no setting scheme", nullptr, nullptr, "Unable to load "},
      {"garbage setting scheme", "\xFF\xFF\xFF", nullptr,
       "Failed to parse binary setting scheme file: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write(model::EngineModelOptions());
    if (c.setting_scheme == nullptr) {
      std::remove(PathOf("setting_scheme.jpg").c_str());
    } else if (*c.setting_scheme != '\0') {
      WriteFile("setting_scheme.jpg", c.setting_scheme);
    }
    absl::CaptureLogSink capture;
    std::unique_ptr<HMMTransliterateModel> engine =
        FromDirectory("ko", c.directory == nullptr ? dir_ : c.directory);
    EXPECT_FALSE(engine->has_transliterator());
    EXPECT_FALSE(engine->CanTransliterate());
    EXPECT_EQ(engine->ApplyModel("ab"), "ab");
    EXPECT_EQ(engine->GetTransliteration("ab_ c", true), "ab c");
    EXPECT_THAT(capture.Messages(), Contains(HasSubstr(c.cause)));
    EXPECT_THAT(capture.Messages(), Contains(kNoTransliterator));
  }
  // The garbage setting scheme of the last case among handles.
  std::unique_ptr<HMMTransliterateModel> engine = FromHandles("zh", Handles());
  EXPECT_FALSE(engine->has_transliterator());
  EXPECT_EQ(engine->ApplyModel("ab"), "ab");
}

// Without the HMM decoder wrapper there is no factory: the engine still
// comes up and returns every piece unchanged.
TEST_F(HMMTransliterateModelTest, NoFactoryWithoutTheHmmWrapper) {
  util_registration::internal::Registry* const wrappers =
      util_registration::internal::GetRegistry<
          i18n_input::transliteration::DecoderWrapperRegisterer::Creator>();
  ASSERT_TRUE(wrappers->Contains("HmmDecoderWrapper"));
  const std::string file = wrappers->Lookup("HmmDecoderWrapper").filename;
  void* const creator = wrappers->Erase("HmmDecoderWrapper");
  absl::CaptureLogSink capture;
  std::unique_ptr<HMMTransliterateModel> engine = FromHandles("ko", Handles());
  wrappers->Insert("HmmDecoderWrapper", creator, file);
  EXPECT_FALSE(engine->has_transliterator());
  EXPECT_EQ(engine->GetTransliteration("ab x_", true), "ab x");
  EXPECT_THAT(capture.Messages(),
              Contains("There is no decoder wrapper registered with name : "
                       "HmmDecoderWrapper."));
}

// The engine and its provider share the handles: the caller may drop its
// own before the front goes.
TEST_F(HMMTransliterateModelTest, FrontOutlivesTheCallersHandles) {
  TranslitModel::FileMap handles = PackageHandles();
  std::unique_ptr<TranslitModel> front =
      TranslitModel::Create("ko", handles, "");
  ASSERT_NE(front, nullptr);
  handles.clear();
  EXPECT_EQ(front->GetTransliteration("ab"), "AB");
  front.reset();
}

TEST(ContentProviderByFileHandleTest, UnknownNamesAndNullHandlesGiveNothing) {
  EXPECT_TRUE(ContentProviderByFileHandle(TranslitModelConfig::FileMap{})
                  .GetContent("a")
                  .empty());
  TranslitModelConfig::FileMap files;
  files.emplace("null", nullptr);
  ContentProviderByFileHandle provider(files);
  EXPECT_TRUE(provider.GetContent("null").empty());
}

}  // namespace
}  // namespace api
}  // namespace translit
