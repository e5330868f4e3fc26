#include "translating/offline/prepostprocessor/prepostprocessor.h"

#include <memory>
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/languages/languages.pb.h"
#include "nlp/common/internal/nlp_component_registrar.h"
#include "nlp/postproc/legacy/postprocessor_selector.h"
#include "nlp/preproc/internal/preproc_component.h"
#include "nlp/preproc/internal/preproc_segment.h"
#include "nlp/preproc/internal/preproc_text.h"
#include "util/task/status_matchers.h"

namespace nlp {

// Appends to each token what the call's options say: "@" language code,
// ">" the "2xx" option, and "!" in inference mode.
class PppTestOptionsEcho : public PreprocComponent {
 public:
  void Tokenize(const ExtendedPreprocOptions& options,
                const std::vector<TokenizableSegment*>& segments)
      const override {
    std::string target;
    options.GetOption(ExtendedPreprocOptions::k2xx, &target);
    for (TokenizableSegment* segment : segments) {
      for (int i = 0; i < segment->tokens_size(); ++i) {
        segment->SetTokenText(
            i, absl::StrCat(segment->raw(i), "@", options.language_code, ">",
                            target, options.inference_mode ? "!" : ""));
      }
    }
  }
};
REGISTER_NLP_COMPONENT(PreprocComponent, PppTestOptionsEcho);

}  // namespace nlp

namespace translating::offline::prepostprocessor {
namespace {

using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::HasSubstr;
using ::testing::IsNull;
using ::testing::Pointee;
using ::testing::Property;
using ::util::testing::IsOkAndHolds;
using ::util::testing::StatusIs;

PrePostProcessorSpec::Config* AddConfig(
    PrePostProcessorSpec* spec, const std::string& source,
    const std::string& target, const std::vector<std::string>& todos,
    const std::vector<std::string>& postproc_todos = {}) {
  PrePostProcessorSpec::Config* config = spec->add_configs();
  config->set_source_language(source);
  config->set_target_language(target);
  for (const std::string& todo : todos) config->add_preproc_source_todos(todo);
  for (const std::string& todo : postproc_todos) {
    config->add_postproc_todos(todo);
  }
  return config;
}

std::unique_ptr<PrePostProcessor> MakeOrDie(const PrePostProcessorSpec& spec) {
  absl::StatusOr<std::unique_ptr<PrePostProcessor>> ppp =
      PrePostProcessor::Create(spec);
  EXPECT_TRUE(ppp.ok()) << ppp.status();
  return ppp.ok() ? *std::move(ppp) : nullptr;
}

PrePostProcessorSpec TestSpec() {
  PrePostProcessorSpec spec;
  spec.add_preproc_components("PreprocTestSplitter/split");
  spec.add_preproc_components("PppTestOptionsEcho/echo");
  spec.add_preproc_components("PreprocTestUpper/up");
  return spec;
}

MATCHER_P2(IsOutput, raw, surface, "") {
  return arg.raw_text == raw && arg.surface_text == surface;
}

TEST(PrePostProcessorTest, PairConfigThenDefault) {
  PrePostProcessorSpec spec = TestSpec();
  AddConfig(&spec, "de", "en", {"split", "up"});
  AddConfig(&spec, "", "", {"echo"});
  auto ppp = MakeOrDie(spec);
  ASSERT_NE(ppp, nullptr);
  // Codes are compared normalised.
  EXPECT_EQ(ppp->GetConfigForLangPair("de", "en"),
            ppp->GetConfigForLangPair("de-DE", "en-US"));
  EXPECT_THAT(ppp->GetConfigForLangPair("de", "en"),
              Pointee(Property(&PrePostProcessorSpec::Config::source_language,
                               "de")));
  EXPECT_THAT(ppp->GetConfigForLangPair("fr", "en"),
              Pointee(Property(&PrePostProcessorSpec::Config::source_language,
                               "")));

  EXPECT_THAT(ppp->Preprocess("de", "en", "ab c,d"),
              IsOkAndHolds(ElementsAre(IsOutput("ab c,", "AB C,"),
                                       IsOutput("d", "D"))));
  // The default config runs the echo: source code normalised, "2xx" the
  // normalised target, inference mode on.
  EXPECT_THAT(ppp->Preprocess("fr-FR", "en-US", "x y"),
              IsOkAndHolds(ElementsAre(IsOutput("x y", "x@fr>en! y@fr>en!"))));
}

TEST(PrePostProcessorTest, WithoutDefaultOtherPairsPassThrough) {
  PrePostProcessorSpec spec = TestSpec();
  AddConfig(&spec, "de", "en", {"up"});
  auto ppp = MakeOrDie(spec);
  ASSERT_NE(ppp, nullptr);
  EXPECT_THAT(ppp->GetConfigForLangPair("fr", "en"), IsNull());
  EXPECT_THAT(ppp->Preprocess("fr", "en", "a,b  c"),
              IsOkAndHolds(ElementsAre(IsOutput("a,b  c", "a,b  c"))));
}

TEST(PrePostProcessorTest, OnlyConfigWithEmptyLanguagesServesEveryPair) {
  PrePostProcessorSpec spec = TestSpec();
  AddConfig(&spec, "", "", {"up"});
  auto ppp = MakeOrDie(spec);
  ASSERT_NE(ppp, nullptr);
  for (const auto& [source, target] :
       std::vector<std::pair<std::string, std::string>>{
           {"de", "en"}, {"ja", "ko"}, {"", ""}}) {
    EXPECT_THAT(ppp->Preprocess(source, target, "a b"),
                IsOkAndHolds(ElementsAre(IsOutput("a b", "A B"))));
  }
}

TEST(PrePostProcessorTest, SpecWithoutConfigsHasNone) {
  auto ppp = MakeOrDie(PrePostProcessorSpec());
  ASSERT_NE(ppp, nullptr);
  EXPECT_THAT(ppp->GetConfigForLangPair("de", "en"), IsNull());
  EXPECT_THAT(ppp->Preprocess("de", "en", "a"),
              IsOkAndHolds(ElementsAre(IsOutput("a", "a"))));
}

TEST(PrePostProcessorTest, DuplicateLabelsAreRefused) {
  PrePostProcessorSpec spec = TestSpec();
  AddConfig(&spec, "de", "en", {"up"});
  AddConfig(&spec, "DE", "en", {"split"});
  EXPECT_THAT(PrePostProcessor::Create(spec).status(),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Dupilcate config for label: de.en"));

  PrePostProcessorSpec defaults = TestSpec();
  AddConfig(&defaults, "", "", {});
  AddConfig(&defaults, "", "", {"up"});
  EXPECT_THAT(PrePostProcessor::Create(defaults).status(),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Dupilcate config for label: default"));
}

TEST(PrePostProcessorTest, ComponentListsThatDoNotBuildAreRefused) {
  PrePostProcessorSpec unregistered;
  unregistered.add_preproc_components("PreprocNobodyRegistered/x");
  EXPECT_THAT(PrePostProcessor::Create(unregistered).status(),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       HasSubstr("PreprocNobodyRegistered")));

  PrePostProcessorSpec unparsable;
  unparsable.add_preproc_components("PreprocTestTagger/tag:tag=\"x");
  EXPECT_THAT(PrePostProcessor::Create(unparsable).status(),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       HasSubstr("Unterminated quote")));
}

TEST(PrePostProcessorTest, FailingPreprocessingIsPassedUp) {
  PrePostProcessorSpec spec = TestSpec();
  AddConfig(&spec, "de", "en", {"up", "nosuchstep"});
  auto ppp = MakeOrDie(spec);
  ASSERT_NE(ppp, nullptr);
  EXPECT_THAT(ppp->Preprocess("de", "en", "a"),
              StatusIs(absl::StatusCode::kNotFound, HasSubstr("nosuchstep")));
}

std::string LegacyPostprocess(i18n::languages::Language language,
                              const std::string& text,
                              const std::string& source) {
  PreProcText out;
  nlp::legacy_postproc::PostProcessorSelector::
      GetSingletonPostProcessorSelector()
          ->PostProcessString(language, text, source, false, false, &out);
  return out.GetRawString();
}

class PostprocessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PrePostProcessorSpec spec;
    AddConfig(&spec, "de", "en", {}, {"removeperiod", "other"});
    AddConfig(&spec, "fr", "en", {}, {"removeperiod", "removeperiod"});
    ppp_ = MakeOrDie(spec);
    ASSERT_NE(ppp_, nullptr);
  }

  std::unique_ptr<PrePostProcessor> ppp_;
};

TEST_F(PostprocessTest, RemovePeriod) {
  using i18n::languages::ENGLISH;
  struct Case {
    std::string source_language, source, translation, handed_on;
  };
  const std::vector<Case> cases = {
      {"de", "Hallo", "Hello .", "Hello"},
      {"de", "", "Hello \t\n.", "Hello"},
      {"de", "Hallo.", "Hello .", "Hello ."},
      {"de", "Hallo", "Hello", "Hello"},
      {"de", "Hallo", "Hello . .", "Hello ."},
      // Named twice, still one period.
      {"fr", "Salut", "Hello . .", "Hello ."},
      // No config for the pair: nothing removed.
      {"it", "Ciao", "Hello .", "Hello ."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ppp_->Postprocess(c.source_language, "en", c.source,
                                c.translation),
              LegacyPostprocess(ENGLISH, c.handed_on, c.source))
        << c.translation;
  }
  EXPECT_EQ(ppp_->Postprocess("de", "en", "Hallo", "Hello ."), "Hello");
  EXPECT_EQ(ppp_->Postprocess("de", "en", "Hallo", "."), "");
  EXPECT_EQ(ppp_->Postprocess("de", "en", "Hallo", " ."), "");
}

TEST_F(PostprocessTest, EmptyAndUnknownLanguagePassThrough) {
  EXPECT_EQ(ppp_->Postprocess("de", "en", "Hallo", ""), "");
  for (const std::string target : {"und", "", "qqq-Zzzz"}) {
    EXPECT_EQ(ppp_->Postprocess("de", target, "Hallo", " Hello  . "),
              " Hello  . ")
        << target;
  }
}

}  // namespace
}  // namespace translating::offline::prepostprocessor
