#include "i18n/input/transliteration/api/transliterator_factory.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/capture_sink.h"
#include "file/base/test_file_systems.h"
#include "gtest/gtest.h"
#include "i18n/input/transliteration/api/decoder_wrapper_interface.h"
#include "i18n/input/transliteration/internal/transliteration_testing.h"
#include "util/registration/registerer.h"

namespace i18n_input {
namespace transliteration {
namespace {

using transliteration_testing::HasMessage;
using transliteration_testing::HasMessageStartingWith;
using transliteration_testing::HmmConfig;

constexpr char kSuccess[] =
    "Successfully enrolled hmm decoder transliterator for the language pair: "
    "(ko,en).";

class FixedTransliterator : public TransliteratorInterface {
 public:
  explicit FixedTransliterator(std::string text) : text_(std::move(text)) {}
  std::string Transliterate(absl::string_view) override { return text_; }
  std::vector<Result> Transliterate(absl::string_view, int) override {
    return {{text_, 0}};
  }

 private:
  const std::string text_;
};

// Loads every model and answers "dual:<source>-<target>".
class RecordingWrapper : public DecoderWrapperInterface {
 public:
  explicit RecordingWrapper(const ContentProviderInterface* provider) {
    ++created;
    last_provider = provider;
  }
  bool AppendModel(const proto::TransliteratorConfig& config) override {
    appended.push_back(config.source_language());
    return true;
  }
  std::unique_ptr<TransliteratorInterface> CreateTransliterator(
      absl::string_view source, absl::string_view target) override {
    return std::make_unique<FixedTransliterator>(
        std::string("dual:") + std::string(source) + "-" + std::string(target));
  }

  static int created;
  static const ContentProviderInterface* last_provider;
  static std::vector<std::string> appended;
};

int RecordingWrapper::created = 0;
const ContentProviderInterface* RecordingWrapper::last_provider = nullptr;
std::vector<std::string> RecordingWrapper::appended;

// Registers RecordingWrapper as the DUAL_DECODER wrapper while it lives.
class ScopedDualWrapper {
 public:
  ScopedDualWrapper()
      : registry_(util_registration::internal::GetRegistry<
                  DecoderWrapperRegisterer::Creator>()) {
    RecordingWrapper::created = 0;
    RecordingWrapper::last_provider = nullptr;
    RecordingWrapper::appended.clear();
    registry_->Insert(
        "DualDecoderWrapper",
        NewPermanentCallback(&NewDecoderWrapper<RecordingWrapper>),
        "test double");
  }
  ~ScopedDualWrapper() {
    delete static_cast<DecoderWrapperRegisterer::Creator*>(
        registry_->Erase("DualDecoderWrapper"));
  }

 private:
  util_registration::internal::Registry* const registry_;
};

proto::TransliteratorOptions Options(absl::string_view source,
                                     proto::TransliteratorType type) {
  proto::TransliteratorOptions options;
  options.set_source_language(std::string(source));
  options.set_target_language("en");
  options.set_type(type);
  return options;
}

using TransliteratorFactoryTest = transliteration_testing::ModelDirTest;

TEST_F(TransliteratorFactoryTest, OnlyTheHmmWrapperIsRegistered) {
  util_registration::internal::Registry* registry =
      util_registration::internal::GetRegistry<
          DecoderWrapperRegisterer::Creator>();
  EXPECT_EQ(registry->GetNames(),
            std::vector<std::string>{"HmmDecoderWrapper"});
  EXPECT_EQ(DecoderWrapperName(proto::HMM_DECODER), "HmmDecoderWrapper");
  EXPECT_EQ(DecoderWrapperName(proto::DUAL_DECODER), "DualDecoderWrapper");
  EXPECT_EQ(DecoderWrapperName(proto::FST_DECODER), "");
  EXPECT_EQ(DecoderWrapperName(proto::UNKNOWN), "");
}

// A type without a wrapper ends the load at once: the models after it are
// not looked at, and there is no factory.
TEST_F(TransliteratorFactoryTest, TypeWithoutWrapperGivesNoFactory) {
  const struct {
    proto::TransliteratorType type;
    const char* message;
  } cases[] = {
      {proto::DUAL_DECODER,
       "There is no decoder wrapper registered with name : "
       "DualDecoderWrapper."},
      {proto::FST_DECODER,
       "Fail to find the decoder wrapper type name for the type: 2"},
      {proto::UNKNOWN,
       "Fail to find the decoder wrapper type name for the type: 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    proto::TransliteratorFactoryConfig config;
    proto::TransliteratorConfig* first = config.add_transliterator_config();
    *first = HmmConfig("ko", "en", dir_);
    first->set_type(c.type);
    *config.add_transliterator_config() = HmmConfig("ko", "en", dir_);
    absl::CaptureLogSink sink;
    EXPECT_EQ(TransliteratorFactory::Create(config, nullptr), nullptr);
    EXPECT_TRUE(HasMessage(sink, c.message));
    EXPECT_TRUE(HasMessage(
        sink, "Create the decoder wrapper fail, transliterator type: " +
                  std::to_string(static_cast<int>(c.type))));
    EXPECT_TRUE(HasMessage(sink, "Fail to load the models in the config."));
    EXPECT_FALSE(HasMessage(sink, kSuccess));
  }
}

TEST_F(TransliteratorFactoryTest, SecondModelOfPairAndTypeIsSkipped) {
  proto::TransliteratorFactoryConfig config;
  *config.add_transliterator_config() = HmmConfig("ko", "en", dir_);
  *config.add_transliterator_config() = HmmConfig("ko", "en", "/elsewhere");
  absl::CaptureLogSink sink;
  auto factory = TransliteratorFactory::Create(config, nullptr);
  ASSERT_NE(factory, nullptr);
  EXPECT_TRUE(HasMessageStartingWith(
      sink,
      "We already have the transliterator for the language pair: (ko,en), "
      "so skip this model: source_language: \"ko\""));
  int successes = 0;
  for (const std::string& message : sink.Messages()) {
    successes += message == kSuccess;
  }
  EXPECT_EQ(successes, 1);
  EXPECT_NE(factory->CreateTransliterator(Options("ko", proto::HMM_DECODER)),
            nullptr);
}

// A model that does not load is skipped: its pair has no transliterator,
// and a later model of the same pair and type still loads.
TEST_F(TransliteratorFactoryTest, ModelThatFailsToLoadIsSkipped) {
  proto::TransliteratorFactoryConfig config;
  proto::TransliteratorConfig* bare = config.add_transliterator_config();
  bare->set_source_language("ko");
  bare->set_target_language("en");
  bare->set_type(proto::HMM_DECODER);
  absl::CaptureLogSink sink;
  auto factory = TransliteratorFactory::Create(config, nullptr);
  ASSERT_NE(factory, nullptr);
  EXPECT_TRUE(HasMessage(
      sink,
      "Fail to load the hmm decoder model for the language pair: (ko,en), "
      "because it doesn't have hmm_decoder_options."));
  EXPECT_TRUE(HasMessage(
      sink,
      "Fail to load the model for the language pair: (ko,en) and type: 1"));
  sink.Clear();
  EXPECT_EQ(factory->CreateTransliterator(Options("ko", proto::HMM_DECODER)),
            nullptr);
  EXPECT_TRUE(HasMessage(
      sink,
      "Fail to find the decoder wrappers for the language pair: (ko,en)"));

  *config.add_transliterator_config() = HmmConfig("ko", "en", dir_);
  factory = TransliteratorFactory::Create(config, nullptr);
  ASSERT_NE(factory, nullptr);
  EXPECT_NE(factory->CreateTransliterator(Options("ko", proto::HMM_DECODER)),
            nullptr);
}

TEST_F(TransliteratorFactoryTest, EmptyConfigurationGivesEmptyFactory) {
  auto factory = TransliteratorFactory::Create(
      proto::TransliteratorFactoryConfig(), nullptr);
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(factory->CreateTransliterator(Options("ko", proto::UNKNOWN)),
            nullptr);
}

// Per pair the models keep their load order; one wrapper per type serves
// every pair of that type.
TEST_F(TransliteratorFactoryTest, TransliteratorOfWantedTypeInLoadOrder) {
  ScopedDualWrapper dual;
  proto::TransliteratorFactoryConfig config;
  proto::TransliteratorConfig* ko_dual = config.add_transliterator_config();
  ko_dual->set_source_language("ko");
  ko_dual->set_target_language("en");
  ko_dual->set_type(proto::DUAL_DECODER);
  *config.add_transliterator_config() = HmmConfig("ko", "en", dir_);
  *config.add_transliterator_config() = *ko_dual;
  config.mutable_transliterator_config(2)->set_source_language("zh");
  auto provider =
      std::make_unique<transliteration_testing::MapContentProvider>();
  CopyModelInto(provider.get());
  const ContentProviderInterface* const provider_seen = provider.get();
  auto factory = TransliteratorFactory::Create(config, std::move(provider));
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(RecordingWrapper::created, 1);
  EXPECT_EQ(RecordingWrapper::last_provider, provider_seen);
  EXPECT_EQ(RecordingWrapper::appended, (std::vector<std::string>{"ko", "zh"}));

  auto any = factory->CreateTransliterator(Options("ko", proto::UNKNOWN));
  ASSERT_NE(any, nullptr);
  EXPECT_EQ(any->Transliterate("ab"), "dual:ko-en");
  auto hmm = factory->CreateTransliterator(Options("ko", proto::HMM_DECODER));
  ASSERT_NE(hmm, nullptr);
  EXPECT_EQ(hmm->Transliterate("ab"), "AB");
  auto zh = factory->CreateTransliterator(Options("zh", proto::DUAL_DECODER));
  ASSERT_NE(zh, nullptr);
  EXPECT_EQ(zh->Transliterate("ab"), "dual:zh-en");

  absl::CaptureLogSink sink;
  EXPECT_EQ(factory->CreateTransliterator(Options("ko", proto::FST_DECODER)),
            nullptr);
  EXPECT_TRUE(HasMessage(
      sink,
      "Fail to find the decoder wrappers for the language pair: (ko,en) with "
      "the transliterator type: 2"));
  EXPECT_EQ(factory->CreateTransliterator(Options("ja", proto::UNKNOWN)),
            nullptr);
  EXPECT_TRUE(HasMessage(
      sink,
      "Fail to find the decoder wrappers for the language pair: (ja,en)"));
}

class TransliteratorFactoryFileTest
    : public transliteration_testing::ModelDirTest {
 protected:
  void SetUp() override {
    ModelDirTest::SetUp();
    file_testing::MutableMem().Reset();
  }
  void TearDown() override {
    file_testing::MutableMem().Reset();
    ModelDirTest::TearDown();
  }
};

TEST_F(TransliteratorFactoryFileTest, ConfigurationFromFile) {
  proto::TransliteratorFactoryConfig config;
  *config.add_transliterator_config() = HmmConfig("ko", "en", dir_);
  file_testing::MutableMem().AddFile("/mmemfile/translit/config.pb",
                                     config.SerializeAsString());
  auto factory = TransliteratorFactory::Create("/mmemfile/translit/config.pb");
  ASSERT_NE(factory, nullptr);
  auto transliterator =
      factory->CreateTransliterator(Options("ko", proto::HMM_DECODER));
  ASSERT_NE(transliterator, nullptr);
  EXPECT_EQ(transliterator->Transliterate("ab"), "AB");

  absl::CaptureLogSink sink;
  EXPECT_EQ(TransliteratorFactory::Create("/mmemfile/translit/none.pb"),
            nullptr);
  EXPECT_TRUE(
      HasMessageStartingWith(sink,
                             "Fail to load the models from the config file: "
                             "/mmemfile/translit/none.pb, because "));
  file_testing::MutableMem().AddFile("/mmemfile/translit/bad.pb", "\xFF\xFF");
  EXPECT_EQ(TransliteratorFactory::Create("/mmemfile/translit/bad.pb"),
            nullptr);
}

}  // namespace
}  // namespace transliteration
}  // namespace i18n_input
