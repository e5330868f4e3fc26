#include "nlp/kelp/components/dependencies/mobile/parser_state.h"

#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/kelp/components/common/mobile/embedding_feature_extractor.h"
#include "nlp/kelp/components/common/mobile/task_context.h"
#include "nlp/kelp/components/dependencies/mobile/parser_features.h"
#include "nlp/kelp/mobile/sentence.pb.h"

namespace nlp_kelp {
namespace mobile {
namespace {

using ::testing::ElementsAre;

Sentence ThreeTokens() {
  Sentence sentence;
  sentence.set_text("a b c");
  for (int i = 0; i < 3; ++i) {
    Token* token = sentence.add_token();
    token->set_word(std::string(1, 'a' + i));
    token->set_start(2 * i);
    token->set_end(2 * i);
  }
  sentence.mutable_token(1)->set_head(0);
  return sentence;
}

// Records the calls the state makes on its transition state.
class RecordingTransitionState : public ParserTransitionState {
 public:
  explicit RecordingTransitionState(std::vector<std::string>* calls)
      : calls_(calls) {}
  ParserTransitionState* Clone() const override {
    return new RecordingTransitionState(calls_);
  }
  void Init(ParserState* state) override {
    calls_->push_back("Init " + std::to_string(state->num_tokens()));
  }
  void AddParseToDocument(const ParserState& state, bool rewrite_root_labels,
                          Sentence* sentence) const override {
    calls_->push_back(rewrite_root_labels ? "Add rewrite" : "Add");
  }

 private:
  std::vector<std::string>* calls_;
};

TEST(ParserStateTest, InputPointerAndStack) {
  Sentence sentence = ThreeTokens();
  ParserState state(&sentence, nullptr);
  EXPECT_EQ(state.Next(), 0);
  EXPECT_EQ(state.Input(-1), -1);
  EXPECT_EQ(state.Input(-2), -2);
  EXPECT_EQ(state.Input(2), 2);
  EXPECT_EQ(state.Input(3), -2);
  EXPECT_TRUE(state.StackEmpty());
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(state.Head(i), -1);
    EXPECT_EQ(state.Label(i), -1);
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(state.EndOfInput());
    state.Advance();
  }
  EXPECT_TRUE(state.EndOfInput());

  state.Push(4);
  state.Push(7);
  EXPECT_EQ(state.StackSize(), 2);
  EXPECT_EQ(state.Stack(0), 7);
  EXPECT_EQ(state.Stack(1), 4);
  EXPECT_EQ(state.Stack(2), -2);
  EXPECT_EQ(state.Stack(-1), -2);
  EXPECT_EQ(state.Top(), 7);
  EXPECT_EQ(state.Pop(), 7);
  EXPECT_EQ(state.Top(), 4);

  state.AddArc(2, 0, 5);
  EXPECT_EQ(state.Head(2), 0);
  EXPECT_EQ(state.Label(2), 5);
  EXPECT_EQ(state.GoldHead(-1), -1);
  EXPECT_EQ(state.GoldHead(1), 0);
  EXPECT_EQ(state.GoldHead(0), -1);
  EXPECT_EQ(state.GoldLabel(1), 0);
}

TEST(ParserStateTest, OwnsAndInitialisesTransitionState) {
  std::vector<std::string> calls;
  Sentence sentence = ThreeTokens();
  {
    ParserState state(&sentence, new RecordingTransitionState(&calls));
    state.AddParseToDocument(&sentence, true);
  }
  EXPECT_THAT(calls, ElementsAre("Init 3", "Add rewrite"));
}

TEST(ParserStateDeathTest, MisuseIsFatal) {
  Sentence sentence = ThreeTokens();
  ParserState state(&sentence, nullptr);
  EXPECT_DEATH(state.Pop(), "Pop on an empty stack");
  EXPECT_DEATH(state.Top(), "Top on an empty stack");
  EXPECT_DEATH(state.AddArc(3, 0, 0), "AddArc index 3");
  EXPECT_DEATH(state.AddArc(-1, 0, 0), "AddArc index -1");
}

// "test-index": the focus plus 10, so that the picked token shows.
class IndexFeature : public SentenceFeature {
 public:
  static void RegisterClass();
  bool Init(TaskContext* context) override {
    set_feature_type(new NumericFeatureType(name(), 20));
    return true;
  }
  FeatureValue Compute(const WorkspaceSet& workspaces, const Sentence& sentence,
                       int focus) const override {
    return focus + 10;
  }
};
KELPM_REGISTER_CLASS(SentenceFeature, "test-index", IndexFeature);

// The values of `fel` on `state`.
std::vector<FeatureValue> Extract(const std::string& fel,
                                  const ParserState& state) {
  ParserFeatureExtractor extractor;
  TaskContext context;
  EXPECT_TRUE(extractor.Parse(fel));
  for (auto* function : extractor.functions()) {
    EXPECT_TRUE(function->Setup(&context));
  }
  EXPECT_TRUE(extractor.Init(&context));
  WorkspaceRegistry registry;
  WorkspaceSet workspaces;
  workspaces.Reset(registry);
  FeatureVector vector;
  extractor.ExtractFeatures(workspaces, state, &vector);
  std::vector<FeatureValue> values;
  for (int i = 0; i < vector.size(); ++i) {
    EXPECT_NE(vector.type(i), nullptr);
    values.push_back(vector.value(i));
  }
  return values;
}

TEST(ParserFeaturesTest, LocateTokensRelativeToTheState) {
  Sentence sentence = ThreeTokens();
  ParserState state(&sentence, nullptr);
  state.Push(2);
  EXPECT_THAT(Extract("input(1).token.test-index", state), ElementsAre(11));
  EXPECT_THAT(Extract("input.token.test-index input(-1).token.test-index "
                      "input(5).token.test-index",
                      state),
              ElementsAre(10, 9, 8));
  EXPECT_THAT(Extract("stack.offset(-1).token.test-index", state),
              ElementsAre(11));
  EXPECT_THAT(Extract("stack(1).token.test-index", state), ElementsAre(8));
}

// The reorderer's embedding extractor: one parser extractor per space.
TEST(ParserFeaturesTest, EmbeddingExtractorFillsOneVectorPerSpace) {
  TaskContext context;
  context.SetParameter("tovan_parser_features",
                       "input.token.test-index;stack.token.test-index "
                       "input(1).token.test-index");
  EmbeddingFeatureExtractor<ParserFeatureExtractor, ParserState> extractor(
      "tovan_parser");
  ASSERT_TRUE(extractor.Setup(&context));
  ASSERT_TRUE(extractor.Init(&context));
  WorkspaceRegistry registry;
  extractor.RequestWorkspaces(&registry);
  const auto types = extractor.FeatureTypesPerSpace();
  ASSERT_EQ(types.size(), 2);
  EXPECT_EQ(types[0].size(), 1);
  EXPECT_EQ(types[1].size(), 2);
  EXPECT_EQ(types[1][1]->base(), 1);

  Sentence sentence = ThreeTokens();
  ParserState state(&sentence, nullptr);
  state.Push(1);
  WorkspaceSet workspaces;
  workspaces.Reset(registry);
  extractor.Preprocess(&workspaces, &state);
  std::vector<FeatureVector> features(2);
  features[0].add(nullptr, 99);  // cleared first
  extractor.ExtractFeatures(workspaces, state, &features);
  ASSERT_EQ(features[0].size(), 1);
  EXPECT_EQ(features[0].value(0), 10);
  ASSERT_EQ(features[1].size(), 2);
  EXPECT_EQ(features[1].value(0), 11);
  EXPECT_EQ(features[1].value(1), 11);

  // An unknown function name stops the set-up.
  context.SetParameter("tovan_parser_features", "nonexistent");
  EmbeddingFeatureExtractor<ParserFeatureExtractor, ParserState> refused(
      "tovan_parser");
  EXPECT_FALSE(refused.Setup(&context));
}

TEST(ParserFeaturesTest, OffsetKeepsPositionsInsideTheSentence) {
  Sentence sentence = ThreeTokens();
  ParserState state(&sentence, nullptr);
  OffsetFeatureLocator offset;
  FeatureFunctionDescriptor descriptor;
  descriptor.set_type("offset");
  descriptor.set_argument(1);
  offset.set_descriptor(&descriptor);
  WorkspaceSet workspaces;
  EXPECT_EQ(offset.GetFocus(workspaces, state, 2), -2);
  EXPECT_EQ(offset.GetFocus(workspaces, state, -1), 0);
  EXPECT_EQ(offset.GetFocus(workspaces, state, -2), -2);
  EXPECT_EQ(offset.GetFocus(workspaces, state, 0), 1);
}

TEST(ParserFeaturesTest, RegistriesHoldTheParserFunctions) {
  const auto names = [](const auto* registry) {
    std::vector<std::string> result;
    for (auto* entry = registry->first(); entry != nullptr;
         entry = entry->next) {
      result.push_back(entry->name);
    }
    return result;
  };
  EXPECT_THAT(names(ParserFeatureFunction::registry()),
              ::testing::UnorderedElementsAre("input", "stack"));
  EXPECT_THAT(names(ParserIndexFeatureFunction::registry()),
              ::testing::UnorderedElementsAre("offset", "token"));
  EXPECT_STREQ(ParserTransitionSystem::registry()->description(),
               "transition system");
}

}  // namespace
}  // namespace mobile
}  // namespace nlp_kelp
