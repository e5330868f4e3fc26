#include "nlp/kelp/components/segmentation/mobile/segmentation_features.h"

#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/kelp/components/common/mobile/embedding_feature_extractor.h"
#include "nlp/kelp/components/common/mobile/task_context.h"
#include "nlp/kelp/components/segmentation/mobile/segmenter_testing.h"
#include "nlp/kelp/components/segmentation/mobile/segmenter_utils.h"
#include "nlp/kelp/mobile/sentence.pb.h"

namespace nlp_kelp {
namespace mobile {
namespace {

using ::testing::ElementsAre;
using segmenter_testing::RegisterTestModel;
using segmenter_testing::TestModel;

// The test model's vocabularies: N characters, M bigrams.
constexpr int N = 4;  // 中 国 人 a
constexpr int M = 2;  // 中国 国人

TaskContext ContextWithProvider() {
  static const std::string name =
      RegisterTestModel("segmentation-features-test", TestModel());
  TaskContext context;
  context.SetParameter(segmenter::ModelProvider::GetTaskContextParameterName(),
                       name);
  return context;
}

Sentence OneTokenPerCharacter(const std::string& text) {
  std::vector<absl::string_view> chars;
  SegmenterUtils::GetUTF8Chars(text, &chars);
  Sentence sentence;
  SegmenterUtils::SetCharsAsTokens(text, chars, &sentence);
  return sentence;
}

// A sentence extractor over `fml`, set up and initialised with `context`.
class Features {
 public:
  Features(const std::string& fml, TaskContext context)
      : context_(std::move(context)) {
    ok_ = extractor_.Parse(fml);
    for (SentenceFeature* function : extractor_.functions()) {
      ok_ = ok_ && function->Setup(&context_);
    }
    ok_ = ok_ && extractor_.Init(&context_);
    for (SentenceFeature* function : extractor_.functions()) {
      function->RequestWorkspaces(&registry_);
    }
  }

  bool ok() const { return ok_; }
  const SentenceExtractor& extractor() const { return extractor_; }

  // The value of every function at `focus`.
  std::vector<FeatureValue> At(const Sentence& sentence, int focus) {
    WorkspaceSet workspaces;
    workspaces.Reset(registry_);
    std::vector<FeatureValue> values;
    for (const SentenceFeature* function : extractor_.functions()) {
      function->Preprocess(&workspaces, &sentence);
    }
    for (const SentenceFeature* function : extractor_.functions()) {
      values.push_back(function->Compute(workspaces, sentence, focus));
    }
    return values;
  }

 private:
  TaskContext context_;
  SentenceExtractor extractor_;
  WorkspaceRegistry registry_;
  bool ok_ = false;
};

TEST(SegmentationFeaturesTest, CharAndBigramIds) {
  Features features("char char-bigram", ContextWithProvider());
  ASSERT_TRUE(features.ok());
  EXPECT_EQ(features.extractor().feature_type(0)->GetDomainSize(), N + 3);
  EXPECT_EQ(features.extractor().feature_type(1)->GetDomainSize(), M + 2);

  // One token: its id; no pair at the last position; outside ids around.
  const Sentence one = OneTokenPerCharacter("国");
  EXPECT_THAT(features.At(one, 0), ElementsAre(1, M + 1));
  EXPECT_THAT(features.At(one, -1), ElementsAre(N + 2, M + 1));
  EXPECT_THAT(features.At(one, 1), ElementsAre(N + 2, M + 1));

  const Sentence known = OneTokenPerCharacter("中国人");
  EXPECT_THAT(features.At(known, 0), ElementsAre(0, 0));
  EXPECT_THAT(features.At(known, 1), ElementsAre(1, 1));
  EXPECT_THAT(features.At(known, 2), ElementsAre(2, M + 1));

  // A space is the break id even though the vocabulary has none; pairs
  // with a space, and unknown characters, are unknown.
  const Sentence odd = OneTokenPerCharacter("中 x\t国");
  EXPECT_THAT(features.At(odd, 0), ElementsAre(0, M));
  EXPECT_THAT(features.At(odd, 1), ElementsAre(N, M));
  EXPECT_THAT(features.At(odd, 2), ElementsAre(N + 1, M));
  EXPECT_THAT(features.At(odd, 3), ElementsAre(N, M));
}

TEST(SegmentationFeaturesTest, HashedChar) {
  Features features("hashed-char", TaskContext());
  ASSERT_TRUE(features.ok());
  EXPECT_EQ(features.extractor().feature_type(0)->GetDomainSize(), 1000);
  const Sentence sentence = OneTokenPerCharacter("中a");
  EXPECT_THAT(features.At(sentence, 0), ElementsAre(803));
  EXPECT_THAT(features.At(sentence, 2), ElementsAre(999));
  EXPECT_THAT(features.At(sentence, -1), ElementsAre(999));

  Features small("hashed-char(char_id_dimension=2)", TaskContext());
  ASSERT_TRUE(small.ok());
  EXPECT_THAT(small.At(sentence, 0), ElementsAre(0));
  EXPECT_THAT(small.At(sentence, 1), ElementsAre(0));
  EXPECT_THAT(small.At(sentence, 2), ElementsAre(1));

  for (const char* fml : {"hashed-char(char_id_dimension=1)",
                          "hashed-char(char_id_dimension=0)",
                          "hashed-char(char_id_dimension=-5)"}) {
    EXPECT_FALSE(Features(fml, TaskContext()).ok()) << fml;
  }
}

TEST(SegmentationFeaturesTest, VocabularyFeaturesNeedAProvider) {
  // No provider named, or one without vocabularies.
  class EmptyProvider : public segmenter::ModelProvider {
    const TaskContext* GetTaskContext() const override { return nullptr; }
    const EmbeddingNetworkParams* GetNnParams() const override {
      return nullptr;
    }
    const CJKTCharacterMap* GetCharMap() const override { return nullptr; }
    const CJKTCharBigramMap* GetCharBigramMap() const override {
      return nullptr;
    }
  };
  segmenter::RegisterModelProvider("features-empty-provider",
                                   new EmptyProvider);
  TaskContext without_vocabularies;
  without_vocabularies.SetParameter(
      segmenter::ModelProvider::GetTaskContextParameterName(),
      "features-empty-provider");
  for (const char* fml : {"char", "char-bigram"}) {
    EXPECT_FALSE(Features(fml, TaskContext()).ok()) << fml;
    EXPECT_FALSE(Features(fml, without_vocabularies).ok()) << fml;
  }
}

TEST(SegmentationFeaturesTest, StoredExpressionSharesOneWorkspacePerKind) {
  TaskContext context = ContextWithProvider();
  context.SetParameter(
      "bin_segmenter_features",
      "offset(-2).char-bigram offset(-1).char-bigram char-bigram "
      "offset(1).char-bigram; offset(-3).char offset(-2).char "
      "offset(-1).char offset.char offset(1).char offset(2).char "
      "offset(3).char");
  context.SetParameter("bin_segmenter_embedding_names", "bigrams;chars");
  context.SetParameter("bin_segmenter_embedding_dims", "16;32");
  EmbeddingFeatureExtractor<SentenceExtractor, Sentence, int> extractor(
      "bin_segmenter");
  ASSERT_TRUE(extractor.Setup(&context));
  ASSERT_TRUE(extractor.Init(&context));
  WorkspaceRegistry registry;
  extractor.RequestWorkspaces(&registry);
  EXPECT_THAT(registry.WorkspaceNames().at(TypeId<VectorIntWorkspace>::type_id),
              ElementsAre("char-bigram", "char"));

  // Whichever function preprocesses first computes the values; the others
  // find them there.
  const Sentence sentence = OneTokenPerCharacter("中国人");
  WorkspaceSet workspaces;
  workspaces.Reset(registry);
  workspaces.Set(1, new VectorIntWorkspace(std::vector<int>{5, 6, 5}));
  extractor.Preprocess(&workspaces, &sentence);
  EXPECT_THAT(workspaces.Get<VectorIntWorkspace>(0).elements(),
              ElementsAre(0, 1, M));
  EXPECT_THAT(workspaces.Get<VectorIntWorkspace>(1).elements(),
              ElementsAre(5, 6, 5));

  // At position 1: pairs at -1 .. 2 and characters at -2 .. 4.
  std::vector<FeatureVector> features(2);
  extractor.ExtractFeatures(workspaces, sentence, 1, &features);
  std::vector<FeatureValue> bigrams, chars;
  for (int i = 0; i < features[0].size(); ++i) {
    bigrams.push_back(features[0].value(i));
  }
  for (int i = 0; i < features[1].size(); ++i) {
    chars.push_back(features[1].value(i));
  }
  EXPECT_THAT(bigrams, ElementsAre(M + 1, 0, 1, M + 1));
  EXPECT_THAT(chars, ElementsAre(N + 2, N + 2, 5, 6, 5, N + 2, N + 2));
}

TEST(SegmentationFeaturesTest, ParserForms) {
  ParserFeatureExtractor extractor;
  ASSERT_TRUE(extractor.Parse(
      "input(-1).char input.char input(5).char input(-1).char-bigram "
      "input.char-bigram input(2).char-bigram"));
  TaskContext context = ContextWithProvider();
  for (ParserFeatureFunction* function : extractor.functions()) {
    ASSERT_TRUE(function->Setup(&context));
  }
  ASSERT_TRUE(extractor.Init(&context));
  WorkspaceRegistry registry;
  for (ParserFeatureFunction* function : extractor.functions()) {
    function->RequestWorkspaces(&registry);
  }
  ASSERT_EQ(extractor.feature_types(), 6);
  EXPECT_EQ(extractor.feature_type(0)->GetDomainSize(), N + 4);
  EXPECT_EQ(extractor.feature_type(3)->GetDomainSize(), M + 3);

  Sentence sentence = OneTokenPerCharacter("中国人");
  ParserState state(&sentence, nullptr);
  WorkspaceSet workspaces;
  workspaces.Reset(registry);
  for (const ParserFeatureFunction* function : extractor.functions()) {
    function->Preprocess(&workspaces, &state);
  }
  FeatureVector values;
  extractor.ExtractFeatures(workspaces, state, &values);
  std::vector<FeatureValue> got;
  for (int i = 0; i < values.size(); ++i) got.push_back(values.value(i));
  // The root, the first token, no token; the same for pairs (the last
  // token has none).
  EXPECT_THAT(got, ElementsAre(N + 3, 0, N + 2, M + 2, 0, M + 1));
}

TEST(SegmentationFeaturesTest, Registered) {
  for (const char* name : {"hashed-char", "char", "char-bigram"}) {
    std::unique_ptr<SentenceFeature> function(SentenceFeature::Create(name));
    EXPECT_NE(function, nullptr) << name;
  }
  std::unique_ptr<ParserIndexFeatureFunction> parser_char(
      ParserIndexFeatureFunction::Create("char"));
  EXPECT_NE(dynamic_cast<ParserCharFeatureFunction*>(parser_char.get()),
            nullptr);
  std::unique_ptr<ParserIndexFeatureFunction> parser_bigram(
      ParserIndexFeatureFunction::Create("char-bigram"));
  EXPECT_NE(dynamic_cast<ParserCharBigramFeatureFunction*>(parser_bigram.get()),
            nullptr);
}

}  // namespace
}  // namespace mobile
}  // namespace nlp_kelp
