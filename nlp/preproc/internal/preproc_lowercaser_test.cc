#include "nlp/preproc/internal/preproc_lowercaser.h"

#include <string>
#include <utility>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/preproc/internal/extended_preprocessor.h"
#include "nlp/preproc/internal/preproc_test_components.h"
#include "nlp/preproc/internal/preproc_utilities.h"
#include "util/task/status_matchers.h"

namespace nlp {
namespace {

using ::testing::ElementsAre;
using ::util::testing::StatusIs;
namespace L = i18n::languages;

ExtendedPreprocOptions Inference(L::Language language) {
  ExtendedPreprocOptions options(language, "");
  options.inference_mode = true;
  return options;
}

class PreprocLowercaserTest : public ::testing::Test {
 protected:
  const PreprocComponent& Create(const std::string& spec) {
    const PreprocComponent* component = factory_.CreateComponent(spec);
    EXPECT_OK(component->GetConfigurationStatus());
    return *component;
  }

  PreprocComponentFactory factory_;
};

TEST_F(PreprocLowercaserTest, InferenceLowercasesByLanguage) {
  const PreprocComponent& lc = Create("PreprocLowercaser/lc");
  TokenizableSegment view(new Segment(MakeSegment("Hello World")));
  view.InsertMetaToken(0, "<2DE>");
  view.AppendContextToken("Earlier");
  const Segment out = RunTokenize(lc, Inference(L::ENGLISH), *view.segment());
  EXPECT_THAT(Raws(out), ElementsAre("", "hello", "world", ""));
  EXPECT_THAT(Surfaces(out), ElementsAre("<2DE>", "hello", "world", "Earlier"));

  EXPECT_THAT(Raws(RunTokenize(lc, Inference(L::TURKISH), MakeSegment("I \u0130"))),
              ElementsAre("\u0131", "i"));
  EXPECT_THAT(Raws(RunTokenize(lc, Inference(L::ENGLISH), MakeSegment("I"))),
              ElementsAre("i"));
  // Lengths may change: "ẞ" (3 bytes) becomes "ß" (2 bytes).
  EXPECT_THAT(Raws(RunTokenize(lc, Inference(L::GERMAN), MakeSegment("STRA\u1E9EE"))),
              ElementsAre("stra\u00DFe"));
  // Ill-formed bytes do not stop anything.
  const PreprocLowercaser::LowerCaseConverter english(L::ENGLISH);
  EXPECT_EQ(english.ToLower("A\xFF\xC3" "B"), "a\xFF\xC3" "b");
  EXPECT_EQ(english.ToLower(""), "");
}

TEST_F(PreprocLowercaserTest, TrainingProportions) {
  const PreprocComponent& none = Create("PreprocLowercaser/none:proportion_train=0");
  const PreprocComponent& all = Create("PreprocLowercaser/all:proportion_train=1.0");
  const PreprocComponent& half = Create("PreprocLowercaser/half:proportion_train=0.5");
  std::string text;
  for (int i = 0; i < 10000; ++i) text += "A ";
  const Segment segment = MakeSegment(text);
  const ExtendedPreprocOptions training(L::ENGLISH, "en");
  const auto count_lower = [](const Segment& s) {
    int lower = 0;
    for (const Token& token : s.tokens()) lower += token.raw() == "a";
    return lower;
  };
  EXPECT_EQ(count_lower(RunTokenize(none, training, segment)), 0);
  EXPECT_EQ(count_lower(RunTokenize(all, training, segment)), 10000);
  const int halved = count_lower(RunTokenize(half, training, segment));
  EXPECT_GT(halved, 4000);
  EXPECT_LT(halved, 6000);
}

TEST_F(PreprocLowercaserTest, SkippedInferenceAndLanguages) {
  const PreprocComponent& skip = Create("PreprocLowercaser/skip:skip_in_inference=true");
  EXPECT_THAT(Raws(RunTokenize(skip, Inference(L::ENGLISH), MakeSegment("Hi"))),
              ElementsAre("Hi"));
  ExtendedPreprocOptions renamed(L::ENGLISH, "en");
  renamed.apply_operation = true;
  EXPECT_THAT(Raws(RunTokenize(skip, renamed, MakeSegment("Hi"))),
              ElementsAre("Hi"));
  EXPECT_THAT(Raws(RunTokenize(skip, ExtendedPreprocOptions(L::ENGLISH, "en"),
                               MakeSegment("Hi"))),
              ElementsAre("hi"));

  const PreprocComponent& en_fr =
      Create("PreprocLowercaser/enfr:activate_languages=en,fr");
  EXPECT_THAT(Raws(RunTokenize(en_fr, Inference(L::GERMAN), MakeSegment("Hi"))),
              ElementsAre("Hi"));
  EXPECT_THAT(Raws(RunTokenize(en_fr, Inference(L::FRENCH), MakeSegment("Hi"))),
              ElementsAre("hi"));

  const PreprocComponent& excluded =
      Create("PreprocLowercaser/ex:activate_languages=gv,vo,en");
  for (const L::Language language : {L::MANX, L::VOLAPUK}) {
    EXPECT_THAT(Raws(RunTokenize(excluded, Inference(language), MakeSegment("Hi"))),
                ElementsAre("Hi"));
  }
  EXPECT_THAT(Raws(RunTokenize(excluded, Inference(L::ENGLISH), MakeSegment("Hi"))),
              ElementsAre("hi"));
}

TEST(PreprocLowercaserConfigurationTest, OptionErrors) {
  const std::pair<const char*, const char*> cases[] = {
      {"PreprocLowercaser/lc:activate_languages=xx", "Unknown language 'xx'"},
      {"PreprocLowercaser/lc:proportion_train=abc",
       "Could not parse float value 'abc'"},
      {"PreprocLowercaser/lc:skip_in_inference=x",
       "Could not parse boolean value 'x'"},
      {"PreprocLowercaser/lc:mode=annotate", "Unknown option \"mode\""},
  };
  for (const auto& [spec, message] : cases) {
    EXPECT_THAT(ExtendedPreprocessor::Create(spec, "", "", "", false).status(),
                StatusIs(absl::StatusCode::kInvalidArgument, message))
        << spec;
  }
}

}  // namespace
}  // namespace nlp
