#include "nlp/preproc/internal/preproc_add_period.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/preproc/internal/extended_preprocessor.h"
#include "nlp/preproc/internal/preproc_add_trglang_token.h"
#include "nlp/preproc/internal/preproc_test_components.h"
#include "nlp/preproc/internal/preproc_utilities.h"
#include "util/task/status_matchers.h"

namespace nlp {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;
using ::util::testing::StatusIs;
namespace L = i18n::languages;

std::vector<Segment> RunTokenize(const PreprocComponent& component,
                                 const ExtendedPreprocOptions& options,
                                 std::vector<Segment> segments) {
  std::vector<std::unique_ptr<TokenizableSegment>> owned;
  std::vector<TokenizableSegment*> views;
  for (Segment& segment : segments) {
    owned.push_back(
        std::make_unique<TokenizableSegment>(new Segment(std::move(segment))));
    views.push_back(owned.back().get());
  }
  component.Tokenize(options, views);
  std::vector<Segment> result;
  for (const auto& view : owned) result.push_back(*view->segment());
  return result;
}

ExtendedPreprocOptions Options(const std::string& code) {
  return ExtendedPreprocOptions(L::ENGLISH, code);
}

class PreprocAddPeriodTest : public ::testing::Test {
 protected:
  const PreprocComponent& Create(const std::string& spec) {
    const PreprocComponent* component = factory_.CreateComponent(spec);
    EXPECT_OK(component->GetConfigurationStatus());
    return *component;
  }

  PreprocComponentFactory factory_;
};

TEST_F(PreprocAddPeriodTest, TokenizePassAddsAPeriodToken) {
  const PreprocComponent& period = Create("PreprocAddPeriod/ap");
  const Segment out = RunTokenize(period, Options("en"), MakeSegment("Hello world"));
  EXPECT_THAT(Raws(out), ElementsAre("Hello", "world", "."));
  EXPECT_THAT(Surfaces(out), ElementsAre("Hello", "world", "."));
  EXPECT_TRUE(
      PreprocUtilities::HasAnnotation(out, SegmentAnnotation::HAS_PERIOD_TRICK));
  PreprocComponent::CounterMap counters;
  factory_.ExtractAndClearCounters(&counters);
  EXPECT_THAT(counters,
              UnorderedElementsAre(Pair("ap-num-added-artificial-period", 1)));

  const PreprocComponent& wpm = Create("PreprocAddPeriod/wpm:use_wpm_tokens=true");
  EXPECT_THAT(Raws(RunTokenize(wpm, Options("en"), MakeSegment("Hello world"))),
              ElementsAre("Hello", "world", "\u2581."));
}

TEST_F(PreprocAddPeriodTest, TokenizePassCases) {
  const PreprocComponent& period = Create("PreprocAddPeriod/ap");
  const PreprocComponent& ten = Create("PreprocAddPeriod/ten:max_sent_len=10");
  const PreprocComponent& seq =
      Create("PreprocAddPeriod/seq:ignore_punct_sequences=true");
  struct Case {
    const PreprocComponent* component;
    std::string code;
    std::string text;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {&period, "en", "Hello world!", {"Hello", "world!"}},
      {&period, "en", "Hi </s>", {"Hi", ".", "</s>"}},
      {&period, "en", "a b c d", {"a", "b", "c", "d", "."}},
      {&period, "en", "a b c d e", {"a", "b", "c", "d", "e"}},
      {&period, "en", "a b c d </s>", {"a", "b", "c", "d", "</s>"}},
      {&ten, "en", "1 2 3 4 5 6 7 8 9", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "."}},
      {&ten, "en", "1 2 3 4 5 6 7 8 9 10", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
      {&period, "ja", "x", {"x", "\u3002"}},
      {&period, "zh-Hant", "x", {"x", "\u3002"}},
      {&period, "hi", "x", {"x", "\u0964"}},
      {&period, "hy", "x", {"x", ":"}},
      {&period, "am", "x", {"x", "."}},
      {&period, "ZH", "x", {"x", "."}},
      {&period, "en", "wow?!", {"wow?!"}},
      {&seq, "en", "wow?!", {"wow?!", "."}},
      {&period, "en", "end.", {"end."}},
      {&seq, "en", "end.", {"end."}},
      {&seq, "en", "...", {"...", "."}},
      {&period, "en", "</s>", {"</s>"}},
      {&period, "en", "", {}},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(Raws(RunTokenize(*c.component, Options(c.code),
                                 MakeSegment(c.text))),
                ElementsAreArray(c.expected))
        << c.code << " '" << c.text << "'";
  }
}

TEST_F(PreprocAddPeriodTest, PassesOverMetaAndContextTokens) {
  const PreprocComponent& period = Create("PreprocAddPeriod/ap");
  // Meta tokens and "</s>" only.
  {
    TokenizableSegment view(new Segment(MakeSegment("</s>")));
    view.InsertMetaToken(0, "<2de>");
    const Segment out = RunTokenize(period, Options("en"), *view.segment());
    EXPECT_THAT(Surfaces(out), ElementsAre("<2de>", "</s>"));
    EXPECT_FALSE(PreprocUtilities::HasAnnotation(
        out, SegmentAnnotation::HAS_PERIOD_TRICK));
  }
  // Ending in a context token: the period follows the last real token.
  {
    TokenizableSegment view(new Segment(MakeSegment("Hi there")));
    view.AppendContextToken("earlier");
    view.AppendMetaToken("<m>");
    const Segment out = RunTokenize(period, Options("en"), *view.segment());
    EXPECT_THAT(Surfaces(out), ElementsAre("Hi", "there", ".", "earlier", "<m>"));
    EXPECT_THAT(Raws(out), ElementsAre("Hi", "there", ".", "", ""));
    // The period carries the byte range of the token it was split from.
    EXPECT_EQ(PreprocUtilities::GetByteOffsets(out.tokens(2)),
              PreprocUtilities::GetByteOffsets(out.tokens(1)));
  }
}

TEST_F(PreprocAddPeriodTest, AnnotatePassRecordsARightInsertion) {
  const PreprocComponent& period = Create("PreprocAddPeriod/ap:mode=ANNOTATE");
  EXPECT_EQ(period.GetMode(), PREPROC_ANNOTATE);
  Segment segment = MakeSegment("Hello world </s>");
  AnnotatableSegment view(&segment);
  period.Annotate(Options("ja"), {&view});
  EXPECT_THAT(Raws(segment), ElementsAre("Hello", "world", "</s>"));
  EXPECT_THAT(Surfaces(segment), ElementsAre("Hello", "world", "</s>"));
  EXPECT_EQ(PreprocUtilities::GetRearrangedSurface(segment.tokens(1)),
            "world \u3002");
  EXPECT_TRUE(PreprocUtilities::HasAnnotation(
      segment, SegmentAnnotation::HAS_PERIOD_TRICK));

  // Three tokens whose rearranged surfaces hold six words.
  Segment wordy = MakeSegment("a b c");
  AnnotatableSegment wordy_view(&wordy);
  for (int i = 0; i < 3; ++i) wordy_view.ReplaceTokenSurface(i, "x y");
  period.Annotate(Options("en"), {&wordy_view});
  EXPECT_FALSE(PreprocUtilities::HasAnnotation(
      wordy, SegmentAnnotation::HAS_PERIOD_TRICK));
  EXPECT_EQ(PreprocUtilities::GetRearrangedSurface(wordy.tokens(2)), "x y");
}

TEST_F(PreprocAddPeriodTest, SkipInTrainingAndTheRenamedFlag) {
  const PreprocComponent& period =
      Create("PreprocAddPeriod/ap:skip_in_training=true");
  const PreprocComponent& trg =
      Create("PreprocAddTrgLangToken/trg:skip_operation=true");
  ExtendedPreprocOptions training = Options("en");
  training.options[ExtendedPreprocOptions::k2xx] = "de";
  EXPECT_THAT(Raws(RunTokenize(period, training, MakeSegment("Hi"))),
              ElementsAre("Hi"));
  EXPECT_THAT(Surfaces(RunTokenize(trg, training, MakeSegment("Hi"))),
              ElementsAre("Hi"));
  for (const bool renamed : {false, true}) {
    ExtendedPreprocOptions inference = training;
    (renamed ? inference.apply_operation : inference.inference_mode) = true;
    EXPECT_THAT(Raws(RunTokenize(period, inference, MakeSegment("Hi"))),
                ElementsAre("Hi", "."));
    EXPECT_THAT(Surfaces(RunTokenize(trg, inference, MakeSegment("Hi"))),
                ElementsAre("<2de>", "Hi"));
  }
}

TEST_F(PreprocAddPeriodTest, TargetLanguageToken) {
  const PreprocComponent& trg = Create("PreprocAddTrgLangToken/trg");
  const PreprocComponent& as_given = Create(
      "PreprocAddTrgLangToken/given:enforce_backward_compatible_language_code="
      "false");
  ExtendedPreprocOptions options = Options("en");
  options.options[ExtendedPreprocOptions::k2xx] = "de";
  std::vector<Segment> segments;
  segments.push_back(MakeSegment(""));
  segments.push_back(MakeSegment("Hello"));
  segments.push_back(MakeSegment("world"));
  const std::vector<Segment> out = RunTokenize(trg, options, segments);
  EXPECT_THAT(Surfaces(out[0]), IsEmpty());
  EXPECT_THAT(Surfaces(out[1]), ElementsAre("<2de>", "Hello"));
  EXPECT_THAT(Raws(out[1]), ElementsAre("", "Hello"));
  EXPECT_TRUE(PreprocUtilities::IsMetaToken(out[1].tokens(0)));
  EXPECT_THAT(Surfaces(out[2]), ElementsAre("world"));

  options.options[ExtendedPreprocOptions::k2xx] = "fil";
  EXPECT_THAT(Surfaces(RunTokenize(trg, options, MakeSegment("x"))),
              ElementsAre("<2tl>", "x"));
  EXPECT_THAT(Surfaces(RunTokenize(as_given, options, MakeSegment("x"))),
              ElementsAre("<2fil>", "x"));
  // No target language, no token.
  EXPECT_THAT(Surfaces(RunTokenize(trg, Options("en"), MakeSegment("x"))),
              ElementsAre("x"));
}

TEST(PreprocAddTrgLangTokenTest, StrictRefusesACallWithoutTarget) {
  ASSERT_OK_AND_ASSIGN(
      const std::unique_ptr<ExtendedPreprocessor> epp,
      ExtendedPreprocessor::Create(
          "PreprocAddTrgLangToken/trg:strict=true,PreprocAddPeriod/ap", "", "",
          "", false));
  std::vector<Segment> segments = {MakeSegment("Hello")};
  EXPECT_THAT(
      epp->PreprocessUsingSegments(Options("en"), "ap:trg", &segments),
      StatusIs(absl::StatusCode::kInvalidArgument,
               "This component expects the 2xx key in "
               "ExtendedPreprocOptions."));
  EXPECT_THAT(Raws(segments[0]), ElementsAre("Hello"));

  ExtendedPreprocOptions options = Options("en");
  options.options[ExtendedPreprocOptions::k2xx] = "de";
  EXPECT_OK(epp->PreprocessUsingSegments(options, "ap:trg", &segments));
  EXPECT_THAT(Surfaces(segments[0]), ElementsAre("<2de>", "Hello", "."));
}

TEST(PreprocAddPeriodConfigurationTest, OptionErrors) {
  const std::pair<const char*, const char*> cases[] = {
      {"PreprocAddPeriod/a:max_sent_len=x", "Could not parse integer value 'x'"},
      {"PreprocAddPeriod/a:use_wpm_tokens=maybe",
       "Could not parse boolean value 'maybe'"},
      {"PreprocAddPeriod/a:ignore_punct_sequences=2",
       "Could not parse boolean value '2'"},
      {"PreprocAddPeriod/a:skip_in_training=x", "Could not parse boolean value 'x'"},
      {"PreprocAddPeriod/a:skip_operation=x", "Could not parse boolean \"x\""},
      {"PreprocAddPeriod/a:mode=split", "Unsupported mode: split"},
      {"PreprocAddPeriod/a:colour=red", "Unknown option \"colour\""},
      {"PreprocAddTrgLangToken/t:strict=x", "Could not parse boolean 'x'"},
      {"PreprocAddTrgLangToken/t:skip_in_training=x", "Could not parse boolean 'x'"},
      {"PreprocAddTrgLangToken/t:enforce_backward_compatible_language_code=x",
       "Could not parse boolean 'x'"},
      {"PreprocAddTrgLangToken/t:skip_operation=x", "Could not parse boolean \"x\""},
      {"PreprocAddTrgLangToken/t:mode=annotate", "Unknown option \"mode\""},
  };
  for (const auto& [spec, message] : cases) {
    EXPECT_THAT(ExtendedPreprocessor::Create(spec, "", "", "", false).status(),
                StatusIs(absl::StatusCode::kInvalidArgument, message))
        << spec;
  }
  // Deprecated and retired options only log.
  EXPECT_OK(ExtendedPreprocessor::Create(
                "PreprocAddTrgLangToken/t:trg_lang=de:use_yy2xx=true", "", "",
                "", false)
                .status());
}

// The four fixed specifications of the package engine's pipeline.
TEST(PackagePipelineTest, FixedSpecificationsBuildAndRun) {
  ASSERT_OK_AND_ASSIGN(
      const std::unique_ptr<ExtendedPreprocessor> epp,
      ExtendedPreprocessor::Create(
          "PreprocB2A/b2a,PreprocLowercaser/lc:activate_languages=,"
          "PreprocAddPeriod/add_period30:max_sent_len=30:use_wpm_tokens=true:"
          "mode=annotate,"
          "PreprocAddPeriod/add_period150:max_sent_len=150:use_wpm_tokens=true:"
          "mode=annotate",
          "", "", "", false));
  ExtendedPreprocOptions options(L::ENGLISH, "en");
  options.inference_mode = true;
  std::vector<Segment> segments;
  ASSERT_OK(epp->PreprocessUsingText(options, "b2a:lc:add_period30",
                                     "My Favourite Colour", &segments));
  ASSERT_EQ(segments.size(), 1);
  EXPECT_THAT(Raws(segments[0]), ElementsAre("my", "favorite", "color"));
  EXPECT_THAT(Surfaces(segments[0]), ElementsAre("my", "favorite", "color \u2581."));
}

}  // namespace
}  // namespace nlp
