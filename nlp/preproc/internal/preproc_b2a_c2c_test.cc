#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
#include "absl/strings/str_split.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/cjk/c2c/c2c_converter.h"
#include "nlp/preproc/internal/extended_preprocessor.h"
#include "nlp/preproc/internal/preproc_b2a.h"
#include "nlp/preproc/internal/preproc_b2a_word_list.h"
#include "nlp/preproc/internal/preproc_c2c.h"
#include "nlp/preproc/internal/preproc_test_components.h"
#include "nlp/preproc/internal/preproc_utilities.h"
#include "util/task/status_matchers.h"

namespace nlp {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::util::testing::StatusIs;
namespace L = i18n::languages;

class PreprocB2ATest : public ::testing::Test {
 protected:
  const PreprocComponent& Create(const std::string& spec) {
    const PreprocComponent* component = factory_.CreateComponent(spec);
    EXPECT_OK(component->GetConfigurationStatus());
    return *component;
  }

  PreprocComponentFactory factory_;
  const ExtendedPreprocOptions english_{L::ENGLISH, "en"};
};

TEST_F(PreprocB2ATest, TheWordList) {
  const absl::string_view list = GetB2AWordList();
  EXPECT_EQ(list.size(), 22535);
  EXPECT_EQ(list[0], '\n');
  EXPECT_THAT(std::string(list),
              HasSubstr("List of British to American spelling variants."));
  const std::vector<absl::string_view> lines =
      absl::StrSplit(list, '\n', absl::SkipEmpty());
  int comments = 0;
  for (absl::string_view line : lines) comments += line[0] == '#';
  EXPECT_EQ(comments, 9);
  EXPECT_EQ(lines.size(), 1024 + 9);

  const auto& b2a =
      static_cast<const PreprocB2A&>(Create("PreprocB2A/b2a"));
  EXPECT_EQ(b2a.spellings().size(), 1024);
  const std::pair<const char*, const char*> samples[] = {
      {"organisation", "organization"}, {"analyses", "analyzes"},
      {"keiser", "keizer"}, {"neighbourhood", "neighborhood"},
      {"tranquillity", "tranquility"}, {"centreville", "centerville"},
      {"krein", "kerin"}, {"anaesthetists", "anesthetists"},
      {"perchloroethylene", "perchlorethylene"}, {"defenceless", "defenseless"},
      {"aeroplanes", "airplanes"}, {"whizz", "whiz"},
  };
  for (const auto& [british, american] : samples) {
    const auto it = b2a.spellings().find(british);
    ASSERT_NE(it, b2a.spellings().end()) << british;
    EXPECT_EQ(it->second, american);
  }
  EXPECT_EQ(b2a.spellings().count("dialogue"), 0);
}

TEST_F(PreprocB2ATest, TokenizePassKeepsCapitalisation) {
  const PreprocComponent& b2a = Create("PreprocB2A/b2a");
  const Segment out = RunTokenize(
      b2a, english_, MakeSegment("Colour COLOUR colour CoLoUr programme tyre "
                                 "aluminium dialogue T"));
  const auto expected = ElementsAre("Color", "COLOR", "color", "color",
                                    "program", "tire", "aluminum", "dialogue",
                                    "T");
  EXPECT_THAT(Raws(out), expected);
  EXPECT_THAT(Surfaces(out), expected);

  const ExtendedPreprocOptions german(L::GERMAN, "de");
  EXPECT_THAT(Raws(RunTokenize(b2a, german, MakeSegment("Colour tyre"))),
              ElementsAre("Colour", "tyre"));
}

TEST_F(PreprocB2ATest, AnnotatePassRecordsReplacements) {
  const PreprocComponent& b2a = Create("PreprocB2A/b2a:mode=annotate");
  Segment segment = MakeSegment("Centre TYRE stays");
  AnnotatableSegment view(&segment);
  b2a.Annotate(english_, {&view});
  EXPECT_THAT(Raws(segment), ElementsAre("Centre", "TYRE", "stays"));
  EXPECT_THAT(Surfaces(segment), ElementsAre("Centre", "TYRE", "stays"));
  const TokenAnnotation* replacement = PreprocUtilities::GetTokenAnnotation(
      segment.tokens(0), TokenAnnotation::SURFACE_REPLACEMENT);
  ASSERT_NE(replacement, nullptr);
  ASSERT_EQ(replacement->labels_size(), 2);
  EXPECT_EQ(replacement->labels(0).data(), "center");
  EXPECT_EQ(replacement->labels(1).data(), "Center");
  EXPECT_EQ(PreprocUtilities::GetRearrangedSurface(segment.tokens(0)), "Center");
  EXPECT_EQ(PreprocUtilities::GetRearrangedSurface(segment.tokens(1)), "TIRE");
  EXPECT_EQ(PreprocUtilities::GetRearrangedSurface(segment.tokens(2)), "stays");

  Segment german = MakeSegment("Centre");
  AnnotatableSegment german_view(&german);
  b2a.Annotate(ExtendedPreprocOptions(L::GERMAN, "de"), {&german_view});
  EXPECT_EQ(PreprocUtilities::GetRearrangedSurface(german.tokens(0)), "Centre");
}

TEST_F(PreprocB2ATest, ReinitialisingAndBrokenLists) {
  PreprocB2A b2a;
  b2a.Initialize("");
  b2a.Initialize("");
  EXPECT_OK(b2a.GetConfigurationStatus());
  EXPECT_EQ(b2a.spellings().size(), 1024);

  PreprocB2A other;
  EXPECT_THAT(other.LoadSpellings("\n# note\nfoo\tbar\nfoo\tbaz\n"),
              StatusIs(absl::StatusCode::kInvalidArgument, "duplicate key: foo"));
  EXPECT_THAT(other.LoadSpellings("one\ttwo\tthree\n"),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Could not parse 'one\ttwo\tthree'"));
}

TEST(PreprocB2AConfigurationTest, OptionErrors) {
  const std::pair<const char*, const char*> cases[] = {
      {"PreprocB2A/b:use_tokenizer=true:mode=ANNOTATE",
       "Currently, `use_tokenizer` is only supported in mode TOKENIZE"},
      {"PreprocB2A/b:mode=ANNOTATE:use_tokenizer=true",
       "Currently, `use_tokenizer` is only supported in mode TOKENIZE"},
      {"PreprocB2A/b:use_tokenizer=x",
       "Could not parse boolean value 'x' for key 'use_tokenizer'"},
      {"PreprocB2A/b:mode=split", "Unsupported mode: split"},
      {"PreprocB2A/b:spelling=uk", "Unknown option \"spelling\""},
      {"PreprocC2C/c:direction=sc2tc",
       "\"direction\" must be either \"SC2TC\" or \"TC2SC\"."},
      {"PreprocC2C/c", "Must specify \"direction\" in argument."},
      {"PreprocC2C/c:activate_languages=xx:direction=SC2TC",
       "Unknown language 'xx'"},
      {"PreprocC2C/c:direction=SC2TC:mode=tokenize", "Unknown option \"mode\""},
  };
  for (const auto& [spec, message] : cases) {
    EXPECT_THAT(ExtendedPreprocessor::Create(spec, "", "", "", false).status(),
                StatusIs(absl::StatusCode::kInvalidArgument, message))
        << spec;
  }
  EXPECT_OK(ExtendedPreprocessor::Create("PreprocB2A/b:use_tokenizer=true:"
                                         "mode=TOKENIZE",
                                         "", "", "", false)
                .status());
}

class PreprocC2CTest : public ::testing::Test {
 protected:
  const PreprocComponent& Create(const std::string& spec) {
    const PreprocComponent* component = factory_.CreateComponent(spec);
    EXPECT_OK(component->GetConfigurationStatus());
    return *component;
  }

  PreprocComponentFactory factory_;
};

TEST_F(PreprocC2CTest, ConvertsActiveLanguagesOnly) {
  const PreprocComponent& c2c =
      Create("PreprocC2C/c2c:direction=SC2TC:activate_languages=zh-TW");
  const ExtendedPreprocOptions traditional(L::CHINESE_T, "zh-TW");
  const ExtendedPreprocOptions simplified(L::CHINESE, "zh-CN");

  TokenizableSegment view(new Segment(MakeSegment("东国 abc")));
  // A token whose surface already differs from its raw text.
  view.segment()->mutable_tokens(1)->set_surface("xyz");
  const Segment out = RunTokenize(c2c, traditional, *view.segment());
  EXPECT_THAT(Raws(out), ElementsAre("東國", "xyz"));
  EXPECT_THAT(Surfaces(out), ElementsAre("東國", "xyz"));

  EXPECT_THAT(Raws(RunTokenize(c2c, simplified, MakeSegment("东国"))),
              ElementsAre("东国"));
}

TEST_F(PreprocC2CTest, EveryLanguageWithoutActivateLanguages) {
  const PreprocComponent& to_traditional =
      Create("PreprocC2C/sc:direction=SC2TC");
  const PreprocComponent& to_simplified =
      Create("PreprocC2C/tc:direction=TC2SC");
  const ExtendedPreprocOptions english(L::ENGLISH, "en");
  const Segment traditional =
      RunTokenize(to_traditional, english, MakeSegment("东国"));
  EXPECT_THAT(Raws(traditional), ElementsAre("東國"));
  EXPECT_THAT(Raws(RunTokenize(to_simplified, english, traditional)),
              ElementsAre("东国"));
}

TEST(PreprocC2CConfigurationTest, UnregisteredEngineIsAConfigurationError) {
  absl::FlagSaver saver;
  absl::SetFlag(&FLAGS_c2c_converter, "NoSuchEngine");
  EXPECT_THAT(
      ExtendedPreprocessor::Create("PreprocC2C/c:direction=SC2TC", "", "", "",
                                   false)
          .status(),
      StatusIs(absl::StatusCode::kInvalidArgument, HasSubstr("NoSuchEngine")));
}

}  // namespace
}  // namespace nlp
