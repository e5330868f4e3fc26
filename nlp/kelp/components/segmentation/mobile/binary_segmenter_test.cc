#include "nlp/kelp/components/segmentation/mobile/binary_segmenter.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/kelp/components/segmentation/mobile/segmenter_testing.h"
#include "nlp/kelp/mobile/sentence.pb.h"

namespace nlp_kelp {
namespace mobile {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using segmenter_testing::RegisterTestModel;
using segmenter_testing::TestModel;
using segmenter_testing::Segment;
using segmenter_testing::Word;

TestModel Answering(int label, const std::string& language = "zh") {
  TestModel model;
  model.output_bias = label == 0 ? std::vector<float>{1, 0}
                                 : std::vector<float>{0, 1};
  model.language = language;
  return model;
}

// Segmenters over models whose network always answers one label.
const BinarySegmenter& AlwaysContinue() {
  static const BinarySegmenter* const segmenter = new BinarySegmenter(
      RegisterTestModel("binary-segmenter-test-0", Answering(0)));
  return *segmenter;
}
const BinarySegmenter& AlwaysNewWord() {
  static const BinarySegmenter* const segmenter = new BinarySegmenter(
      RegisterTestModel("binary-segmenter-test-1", Answering(1)));
  return *segmenter;
}

TEST(BinarySegmenterTest, NetworkDecidesBetweenCharacters) {
  ASSERT_TRUE(AlwaysContinue().is_valid());
  ASSERT_TRUE(AlwaysNewWord().is_valid());
  EXPECT_THAT(Segment(AlwaysContinue(), "中国人"),
              ElementsAre(Word{"中国人", 0, 8}));
  EXPECT_THAT(Segment(AlwaysNewWord(), "中国人"),
              ElementsAre(Word{"中", 0, 2}, Word{"国", 3, 5},
                          Word{"人", 6, 8}));
  // Characters outside the vocabularies are segmented too.
  EXPECT_THAT(Segment(AlwaysContinue(), "ภาษา日本"),
              ElementsAre(Word{"ภาษา日本", 0, 17}));
}

TEST(BinarySegmenterTest, BreakCharactersSeparateAndVanish) {
  for (const BinarySegmenter* segmenter : {&AlwaysContinue(), &AlwaysNewWord()}) {
    EXPECT_THAT(Segment(*segmenter, "a b"),
                ElementsAre(Word{"a", 0, 0}, Word{"b", 2, 2}));
    EXPECT_THAT(Segment(*segmenter, " \t"), IsEmpty());
  }
  // Leading, trailing and repeated white space (U+3000 among it) leaves
  // no empty words.
  EXPECT_THAT(Segment(AlwaysContinue(), "  中国\t\n 人\xE3\x80\x80"),
              ElementsAre(Word{"中国", 2, 7}, Word{"人", 11, 13}));
}

TEST(BinarySegmenterTest, WordsNextToStrayContinuationBytesAreDropped) {
  // Characters by the lead-byte rule: "\xFF\x80\xE4\xB8", "\xAD", "a",
  // "\x80", "b". Only words that begin and end on character boundaries
  // stay.
  const std::string text = "\xFF\x80中a\x80" "b";
  EXPECT_THAT(Segment(AlwaysNewWord(), text), ElementsAre(Word{"b", 7, 7}));
  EXPECT_THAT(Segment(AlwaysContinue(), text), ElementsAre(Word{text, 0, 7}));
}

TEST(BinarySegmenterTest, EmptyAndInvalidTextGiveNoTokens) {
  std::vector<Token*> tokens = {new Token, new Token};
  AlwaysContinue().Tokenize("", &tokens);
  EXPECT_THAT(tokens, IsEmpty());
}

// The rejection of invalid text is reported at most once a minute in the
// process: checked in a newly started child, for which the report is due
// whatever ran before.
TEST(BinarySegmenterDeathTest, InvalidTextGivesNoTokens) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // A final character cut short, or a zero byte, rejects the text.
        const bool empty =
            Segment(AlwaysContinue(), "中国\xE4\xBA").empty() &&
            Segment(AlwaysContinue(), std::string("中\0国", 7)).empty();
        std::exit(empty ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "Input text not valid utf8: ");
}

TEST(BinarySegmenterTest, EnglishAsksOnlyAroundPunctuation) {
  const BinarySegmenter english(
      RegisterTestModel("binary-segmenter-test-en", Answering(1, "en")));
  ASSERT_TRUE(english.is_valid());
  // Asked at "n" (an apostrophe follows), at "'" and at "t" (after it);
  // "o" continues unasked.
  EXPECT_THAT(Segment(english, "don't"),
              ElementsAre(Word{"do", 0, 1}, Word{"n", 2, 2}, Word{"'", 3, 3},
                          Word{"t", 4, 4}));
  EXPECT_THAT(Segment(english, "中国人"), ElementsAre(Word{"中国人", 0, 8}));
  EXPECT_THAT(Segment(english, "a,b"),
              ElementsAre(Word{"a", 0, 0}, Word{",", 1, 1}, Word{"b", 2, 2}));
}

TEST(BinarySegmenterTest, ConstructionFailuresLeaveItInvalid) {
  {
    absl::CaptureLogSink capture;
    const BinarySegmenter segmenter("no-such-provider");
    EXPECT_FALSE(segmenter.is_valid());
    EXPECT_THAT(capture.Messages(),
                ElementsAre("Unable to get model provider no-such-provider"));
    capture.Clear();
    std::vector<Token*> tokens = {new Token};
    segmenter.Tokenize("中国", &tokens);
    EXPECT_THAT(tokens, IsEmpty());
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].severity, absl::LogSeverity::kWarning);
    EXPECT_EQ(capture.Lines()[0].message,
              "Tokenize invoked on invalid tokenizer");
  }

  // A language code that is no language, and a feature of no registry.
  TestModel unknown_language = Answering(0, "");
  EXPECT_FALSE(
      BinarySegmenter(RegisterTestModel("binary-segmenter-test-nolang",
                                        unknown_language))
          .is_valid());
  TestModel unknown_feature;
  unknown_feature.spaces = {{"no-such-feature", 1, 7}};
  EXPECT_FALSE(
      BinarySegmenter(RegisterTestModel("binary-segmenter-test-nofeature",
                                        unknown_feature))
          .is_valid());

  // Providers without weights or without a context.
  class PartialProvider : public segmenter::ModelProvider {
   public:
    explicit PartialProvider(bool with_params) : with_params_(with_params) {}
    const TaskContext* GetTaskContext() const override { return nullptr; }
    const EmbeddingNetworkParams* GetNnParams() const override {
      return with_params_ ? model_.GetNnParams() : nullptr;
    }
    const CJKTCharacterMap* GetCharMap() const override { return nullptr; }
    const CJKTCharBigramMap* GetCharBigramMap() const override {
      return nullptr;
    }

   private:
    const bool with_params_;
    const segmenter_testing::TestModelProvider model_{TestModel()};
  };
  segmenter::RegisterModelProvider("binary-segmenter-test-noparams",
                                   new PartialProvider(false));
  segmenter::RegisterModelProvider("binary-segmenter-test-nocontext",
                                   new PartialProvider(true));
  absl::CaptureLogSink capture;
  EXPECT_FALSE(BinarySegmenter("binary-segmenter-test-noparams").is_valid());
  EXPECT_FALSE(BinarySegmenter("binary-segmenter-test-nocontext").is_valid());
  EXPECT_THAT(capture.Messages(),
              ElementsAre("Unable to get NN params", "Unable to get TaskContext"));
}

TEST(BinarySegmenterTest, ProviderContextIsNotChanged) {
  const std::string name =
      RegisterTestModel("binary-segmenter-test-context", TestModel());
  ASSERT_TRUE(BinarySegmenter(name).is_valid());
  EXPECT_EQ(segmenter::GetModelProvider(name)->GetTaskContext()->Get(
                segmenter::ModelProvider::GetTaskContextParameterName(),
                "absent"),
            "absent");
}

}  // namespace
}  // namespace mobile
}  // namespace nlp_kelp
