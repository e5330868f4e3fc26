#include "i18n/input/transliteration/internal/hmm_decoder_wrapper.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "file/base/test_file_systems.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/proto/data_scheme.pb.h"
#include "i18n/input/transliteration/internal/transliteration_testing.h"

namespace i18n_input {
namespace transliteration {
namespace {

using ::testing::ElementsAre;
using transliteration_testing::HasMessage;
using transliteration_testing::HasMessageStartingWith;
using transliteration_testing::HmmConfig;
using transliteration_testing::MapContentProvider;

namespace model = ::i18n_input::engine::hmm::engine_model_testing;

constexpr char kEnrolmentFailure[] =
    "Failed to enroll the hmm decoder for the language pair: (ko,en).";

class HmmDecoderWrapperTest : public transliteration_testing::ModelDirTest {
 protected:
  void SetUp() override {
    ModelDirTest::SetUp();
    CopyModelInto(&provider_);
  }

  engine::hmm::proto::DataScheme ModelDataScheme() const {
    engine::hmm::proto::DataScheme scheme;
    EXPECT_TRUE(scheme.ParseFromString(ReadFile(model::kDataSchemeFile)));
    return scheme;
  }

  // The best candidate of `text` over the wrapper's ko-en model.
  static std::string Best(HmmDecoderWrapper* wrapper, absl::string_view text) {
    std::unique_ptr<TransliteratorInterface> transliterator =
        wrapper->CreateTransliterator("ko", "en");
    return transliterator == nullptr ? "<null>"
                                     : transliterator->Transliterate(text);
  }

  MapContentProvider provider_;
};

TEST_F(HmmDecoderWrapperTest, DirectoryAndProviderFormsAgree) {
  HmmDecoderWrapper from_directory(nullptr);
  absl::CaptureLogSink sink;
  ASSERT_TRUE(from_directory.AppendModel(HmmConfig("ko", "en", dir_)));
  EXPECT_TRUE(HasMessage(sink,
                         "Successfully enrolled hmm decoder transliterator "
                         "for the language pair: (ko,en)."));
  // Files come from the provider alone; the directory is not read.
  HmmDecoderWrapper from_provider(&provider_);
  ASSERT_TRUE(from_provider.AppendModel(HmmConfig("ko", "en", "/nowhere")));
  for (const char* text : {"ab", "c", "abc"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Best(&from_directory, text), Best(&from_provider, text));
  }
  EXPECT_EQ(Best(&from_provider, "ab"), "AB");
  // Only the pair's own engine id has the model.
  EXPECT_EQ(from_provider.CreateTransliterator("zh", "en")->Transliterate("ab"),
            "");
}

// A file name that is an absolute path replaces the directory.
TEST_F(HmmDecoderWrapperTest, AbsoluteFileNamesStandOnTheirOwn) {
  proto::TransliteratorConfig config = HmmConfig("ko", "en", dir_);
  config.mutable_hmm_decoder_options()->set_data_dir("/nowhere");
  config.mutable_hmm_decoder_options()->set_setting_scheme_file(
      PathOf(model::kSettingSchemeFile));
  config.mutable_hmm_decoder_options()->clear_data_scheme_file();
  HmmDecoderWrapper wrapper(nullptr);
  EXPECT_TRUE(wrapper.AppendModel(config));
}

TEST_F(HmmDecoderWrapperTest, DataSchemeFormatVersion) {
  const struct {
    int version;  // -1: none
    bool accepted;
  } cases[] = {{-1, true}, {2, true}, {3, false}, {0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    engine::hmm::proto::DataScheme scheme = ModelDataScheme();
    if (c.version >= 0) scheme.set_format_version(c.version);
    provider_.SetContent(model::kDataSchemeFile, scheme.SerializeAsString());
    HmmDecoderWrapper wrapper(&provider_);
    absl::CaptureLogSink sink;
    EXPECT_EQ(wrapper.AppendModel(HmmConfig("ko", "en", "")), c.accepted);
    if (!c.accepted) {
      EXPECT_TRUE(HasMessage(
          sink, "The format version of the model(" + std::to_string(c.version) +
                    ") is incompatible with the hmm engine(2)."));
      EXPECT_TRUE(HasMessage(sink, kEnrolmentFailure));
    }
  }
}

// An entry whose file the provider lacks fails the model, but the entries
// after it are still enrolled.
TEST_F(HmmDecoderWrapperTest, MissingDataFileFailsModelButOthersEnrol) {
  engine::hmm::proto::DataScheme scheme;
  engine::hmm::proto::DataInfo* missing = scheme.add_data_info();
  missing->set_data_id("missing");
  missing->set_data_type(engine::hmm::proto::SPECIFIED_TYPE_NAME);
  missing->set_type_name("TokenDictionary");
  missing->set_data_path("missing.dic");
  scheme.MergeFrom(ModelDataScheme());
  provider_.SetContent(model::kDataSchemeFile, scheme.SerializeAsString());
  HmmDecoderWrapper wrapper(&provider_);
  absl::CaptureLogSink sink;
  EXPECT_FALSE(wrapper.AppendModel(HmmConfig("ko", "en", "")));
  EXPECT_TRUE(
      HasMessage(sink, "Unable to load build-in data at: missing.dic'."));
  EXPECT_TRUE(HasMessage(sink, kEnrolmentFailure));

  // The setting scheme alone now finds the data enrolled above.
  proto::TransliteratorConfig settings_only = HmmConfig("ko", "en", "");
  settings_only.mutable_hmm_decoder_options()->clear_data_scheme_file();
  ASSERT_TRUE(wrapper.AppendModel(settings_only));
  EXPECT_EQ(Best(&wrapper, "ab"), "AB");
}

TEST_F(HmmDecoderWrapperTest, SchemesThatDoNotLoadFailTheModel) {
  const struct {
    const char* name;
    bool directory;
    const char* replaced;  // file given these bytes; null: removed
    const char* bytes;
    const char* message;
  } cases[] = {
      {"no setting scheme file", true, model::kSettingSchemeFile, nullptr,
       "Unable to load "},
      {"garbage setting scheme", true, model::kSettingSchemeFile, "\xFF\xFF",
       "Failed to parse binary setting scheme file: "},
      {"garbage data scheme", true, model::kDataSchemeFile, "\xFF\xFF",
       "Failed to parse binary data scheme file: "},
      {"garbage setting scheme from provider", false, model::kSettingSchemeFile,
       "\x0A\xFF", "Failed to parse binary setting scheme file: "},
      {"garbage data scheme from provider", false, model::kDataSchemeFile,
       "\x0A\x05", "Failed to parse binary data scheme file: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(model::WriteEngineModel(dir_, model::EngineModelOptions()));
    CopyModelInto(&provider_);
    if (c.bytes == nullptr) {
      std::remove(PathOf(c.replaced).c_str());
      provider_.Erase(c.replaced);
    } else {
      WriteFile(c.replaced, c.bytes);
      provider_.SetContent(c.replaced, c.bytes);
    }
    HmmDecoderWrapper wrapper(c.directory ? nullptr : &provider_);
    absl::CaptureLogSink sink;
    EXPECT_FALSE(wrapper.AppendModel(HmmConfig("ko", "en", dir_)));
    EXPECT_TRUE(HasMessageStartingWith(sink, c.message));
    EXPECT_TRUE(HasMessage(sink, kEnrolmentFailure));
    // The engine is still made; it finds nothing.
    EXPECT_EQ(Best(&wrapper, "ab"), "");
  }
}

TEST_F(HmmDecoderWrapperTest, CandidatesWithScores) {
  HmmDecoderWrapper wrapper(&provider_);
  ASSERT_TRUE(wrapper.AppendModel(HmmConfig("ko", "en", "")));
  std::unique_ptr<TransliteratorInterface> transliterator =
      wrapper.CreateTransliterator("ko", "en");
  const std::vector<Result> all = transliterator->Transliterate("ab", 100);
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all[0].text, "AB");
  for (size_t i = 1; i < all.size(); ++i) {
    EXPECT_GE(all[i - 1].score, all[i].score) << i;
  }
  const std::vector<Result> one = transliterator->Transliterate("ab", 1);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].text, all[0].text);
  EXPECT_EQ(one[0].score, all[0].score);
  EXPECT_TRUE(transliterator->Transliterate("ab", 0).empty());
  EXPECT_TRUE(transliterator->Transliterate("ab", -1).empty());
  // Each call starts afresh.
  EXPECT_EQ(transliterator->Transliterate("c"), "C");
  EXPECT_EQ(transliterator->Transliterate("ab"), "AB");
}

// The default loader reads the model through the file library.
class ContentProviderLoaderTest : public transliteration_testing::ModelDirTest {
 protected:
  void SetUp() override {
    ModelDirTest::SetUp();
    file_testing::MutableMem().Reset();
    CopyModelInto(&on_disk_);
    for (const std::string& name : on_disk_.Names()) {
      file_testing::MutableMem().AddFile("/mmemfile/hmm/" + name,
                                         on_disk_.GetContent(name));
    }
  }
  void TearDown() override {
    file_testing::MutableMem().Reset();
    ModelDirTest::TearDown();
  }

  MapContentProvider on_disk_;
};

TEST_F(ContentProviderLoaderTest, LoadsEveryFileOfTheModel) {
  const proto::HmmDecoderOptions options =
      HmmConfig("ko", "en", "/mmemfile/hmm").hmm_decoder_options();
  MapContentProvider loaded;
  ASSERT_TRUE(loaded.SetHmmDecoderData(options));
  EXPECT_EQ(loaded.Names(), on_disk_.Names());
  HmmDecoderWrapper wrapper(&loaded);
  ASSERT_TRUE(wrapper.AppendModel(HmmConfig("ko", "en", "")));
  EXPECT_EQ(wrapper.CreateTransliterator("ko", "en")->Transliterate("ab"),
            "AB");

  for (const std::string& name : on_disk_.Names()) {
    SCOPED_TRACE(name);
    file_testing::MutableMem().Reset();
    for (const std::string& other : on_disk_.Names()) {
      if (other != name) {
        file_testing::MutableMem().AddFile("/mmemfile/hmm/" + other,
                                           on_disk_.GetContent(other));
      }
    }
    MapContentProvider partial;
    EXPECT_FALSE(partial.SetHmmDecoderData(options));
  }
}

// Every data path of the scheme is read below the model directory, one
// that starts with "/" too; one that would leave it fails the model.
TEST_F(ContentProviderLoaderTest, DataPathsThatLeaveTheDirectoryAreRefused) {
  const proto::HmmDecoderOptions options =
      HmmConfig("ko", "en", "/mmemfile/hmm").hmm_decoder_options();
  engine::hmm::proto::DataScheme scheme;
  ASSERT_TRUE(scheme.ParseFromString(
      std::string(on_disk_.GetContent(options.data_scheme_file()))));
  ASSERT_GT(scheme.data_info_size(), 0);
  const std::string name = scheme.data_info(0).data_path();
  const struct {
    std::string path;
    bool loaded;
  } cases[] = {
      {"/" + name, true},
      {"//" + name, true},
      {"sub/../" + name, true},
      {"../secret", false},
      {"a/../../secret", false},
      {"/../secret", false},
      {"/a/../../secret", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    file_testing::MutableMem().AddFile("/mmemfile/secret", "not the model's");
    scheme.mutable_data_info(0)->set_data_path(c.path);
    file_testing::MutableMem().AddFile(
        "/mmemfile/hmm/" + options.data_scheme_file(),
        scheme.SerializeAsString());
    MapContentProvider loaded;
    absl::CaptureLogSink sink;
    EXPECT_EQ(loaded.SetHmmDecoderData(options), c.loaded);
    if (c.loaded) {
      EXPECT_EQ(loaded.GetContent(c.path), on_disk_.GetContent(name));
    } else {
      EXPECT_EQ(loaded.GetContent(c.path), "");
      EXPECT_TRUE(HasMessage(sink, "The data path \"" + c.path +
                                       "\" leaves the model directory."));
    }
  }
}

class StoresNothing : public ContentProviderInterface {
 public:
  absl::string_view GetContent(absl::string_view) const override { return ""; }
};

TEST_F(ContentProviderLoaderTest, DefaultSetContentStops) {
  StoresNothing provider;
  EXPECT_DEATH(
      provider.SetHmmDecoderData(
          HmmConfig("ko", "en", "/mmemfile/hmm").hmm_decoder_options()),
      "SetContent is not implemented yet");
}

}  // namespace
}  // namespace transliteration
}  // namespace i18n_input
