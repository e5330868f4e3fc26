#include "i18n/input/engine/hmm/internal/decoder/ngram_viterbi_decoder_delegate.h"

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/strings/string_view.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/decoder/decoder_testing.h"
#include "i18n/input/engine/hmm/internal/storage/language_model_reader_base.h"
#include "i18n/input/engine/hmm/internal/storage/polyphone_word_dictionary_interface.h"
#include "i18n/input/engine/hmm/proto/runtime_status.pb.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using decoder_testing::MakeTestState;
using decoder_testing::TableStateProvider;
using lib::viterbi::Node;
using ::testing::ElementsAre;
using NGram = lib::viterbi::NGram<DecodingState>;

constexpr uint32_t kStartId = 1;
constexpr uint32_t kUnkId = 2;

// Scores n-grams from a table, backing off to the last word, then to
// `unknown_score`. Histories are the last word id + 1 (0 the null history).
class TableLanguageModel : public decoder_testing::LanguageModelStub {
 public:
  std::string WordID2String(uint32_t) override { return ""; }
  uint32_t SentenceStartID() const override { return kStartId; }
  uint32_t SentenceEndID() const override { return 3; }
  uint32_t UnkID() const override { return kUnkId; }
  uint32_t NoneID() const override { return 0; }
  uint64_t SentenceStartHistory() const override { return kStartId + 1; }
  float LookupNGram(const uint32_t* words, int nwords, uint64_t* new_history,
                    int* nwords_found) override {
    queries.emplace_back(words, words + nwords);
    const std::vector<uint32_t> ngram(words, words + nwords);
    if (const auto it = scores.find(ngram); it != scores.end()) {
      return it->second;
    }
    const auto unigram = scores.find({words[nwords - 1]});
    return unigram != scores.end() ? unigram->second : unknown_score;
  }
  float Lookup(const uint64_t& history, uint32_t word, uint64_t* new_history,
               int* nwords_found) override {
    if (new_history != nullptr) *new_history = word + 1;
    if (history == 0) return LookupNGram(&word, 1, nullptr, nullptr);
    const uint32_t words[2] = {static_cast<uint32_t>(history - 1), word};
    return LookupNGram(words, 2, nullptr, nullptr);
  }
  bool IsHistorySupported() const override { return histories; }
  bool IsValidWordId(uint32_t id) const override { return id < 100; }
  uint32_t StringPiece2WordID(absl::string_view) override { return kUnkId; }

  std::map<std::vector<uint32_t>, float> scores;
  std::vector<std::vector<uint32_t>> queries;
  float unknown_score = -9.0f;
  bool histories = false;
};

// Polyphone ids are 20 and above; the score of a character's reading is
// found by the whole query.
class TablePolyphoneDictionary : public PolyphoneWordDictionaryInterface {
 public:
  std::string GetClassName() const override { return "TablePolyphone"; }
  bool IsPolyphoneCharacter(int character) const override {
    return character >= 20;
  }
  std::pair<float, bool> GetGenerationScore(
      int character, const std::string& token, int character_index,
      float base_score, const std::vector<int>& context) const override {
    queries.push_back(context);
    const auto it = scores.find(context);
    if (it == scores.end()) return {0.0f, false};
    return {it->second, true};
  }
  void SetFallbackFactor(float) override {}
  bool Persist(StoragePersisterInterface*) const override { return false; }
  size_t GetSerializedSizeInBytes() const override { return 0; }
  int GetNgramOrder() const override { return order; }
  int BeginOfSentence() const override { return -1; }

  std::map<std::vector<int>, float> scores;
  mutable std::vector<std::vector<int>> queries;
  int order = 2;
};

proto::DecoderSetting Setting(float weight, int mode = 0) {
  proto::DecoderSetting setting;
  setting.set_lm_interpolation_weight(weight);
  setting.set_lm_score_combining_mode(
      static_cast<proto::DecoderSetting::LMScoreCombiningMode>(mode));
  return setting;
}

// A chain of nodes over the states, first to last, after a start node.
class NodeChain {
 public:
  explicit NodeChain(const std::vector<const DecodingState*>& states,
                     const std::vector<uint64_t>& contexts = {}) {
    nodes_.reserve(states.size() + 1);
    nodes_.push_back(Node());
    for (size_t i = 0; i < states.size(); ++i) {
      Node node;
      node.state = states[i];
      node.prev = &nodes_.back();
      node.context = i < contexts.size() ? contexts[i] : 0;
      nodes_.push_back(node);
    }
  }
  NGram At(size_t i, int order = 3) const { return {order, &nodes_[i + 1], 0}; }
  Node* mutable_node(size_t i) { return &nodes_[i + 1]; }

 private:
  std::vector<Node> nodes_;
};

TEST(NGramDelegateTest, InterpolationWeightIsClamped) {
  struct Case {
    float field;
    double weight;
  };
  for (const Case c : {Case{0.0f, 0.0001}, Case{1.0f, 0.9999},
                       Case{0.3f, 0.3}}) {
    NGramViterbiDecoderDelegate delegate;
    delegate.ResetDecoderSetting(Setting(c.field));
    for (const auto& [w, l] : {std::pair{-1.0f, -2.0f}, std::pair{-8.0f, -0.5f},
                              std::pair{-0.1f, -150.0f}}) {
      const double exact =
          std::log(c.weight * std::exp(w) + (1 - c.weight) * std::exp(l));
      EXPECT_NEAR(delegate.GetInterpolationScore(w, l), exact, 1e-3)
          << c.field << " " << w << " " << l;
    }
  }
}

TEST(NGramDelegateTest, BeamNarrowsWithTheVertex) {
  NGramViterbiDecoderDelegate delegate;
  delegate.ResetDecoderSetting(proto::DecoderSetting());
  std::vector<int> beams;
  for (int vertex : {0, 1, 2, 3, 4, 20}) {
    beams.push_back(delegate.GetBeamWidth(vertex));
  }
  EXPECT_THAT(beams, ElementsAre(77, 77, 30, 23, 19, 10));
}

TEST(NGramDelegateTest, WithoutAModelTheStateScoresItself) {
  NGramViterbiDecoderDelegate delegate;
  delegate.ResetDecoderSetting(Setting(0.5f));
  DecodingState state = MakeTestState(0, 1, -1.0f, -2.0f, nullptr);
  state.hmm_score_bias = -100.0f;
  const NodeChain chain({&state});
  EXPECT_EQ(delegate.GetNgramOrder(), 1);
  EXPECT_FALSE(delegate.IsHistorySupported());
  EXPECT_EQ(delegate.SentenceStartHistory(), 0u);
  EXPECT_TRUE(delegate.PrecheckNGram(chain.At(0)));
  EXPECT_FLOAT_EQ(delegate.GetHmmScore(chain.At(0), nullptr, nullptr), -3.0f);
}

TEST(NGramDelegateTest, ShortWindowsStartWithTheSentenceStart) {
  TableLanguageModel model;
  model.scores[{kStartId, 7, 8}] = -0.5f;
  NGramViterbiDecoderDelegate delegate;
  delegate.ResetDecoderSetting(Setting(0.5f));
  delegate.SetNGramModelReader(&model);
  EXPECT_EQ(delegate.GetNgramOrder(), 3);
  const DecodingState first = MakeTestState(0, 1, -1.0f, -2.0f, nullptr, 7);
  DecodingState second = MakeTestState(1, 2, -1.5f, -3.0f, nullptr, 8);
  second.hmm_score_bias = 0.25f;
  const NodeChain chain({&first, &second});
  const float score = delegate.GetHmmScore(chain.At(1), nullptr, nullptr);
  EXPECT_THAT(model.queries.back(), ElementsAre(kStartId, 7, 8));
  EXPECT_FLOAT_EQ(score,
                  0.25f - 1.5f + delegate.GetInterpolationScore(-3.0f, -0.5f));
  delegate.GetHmmScore(chain.At(0), nullptr, nullptr);
  EXPECT_THAT(model.queries.back(), ElementsAre(kStartId, kStartId, 7));
  // A decoder order above the model's keeps the newest words.
  delegate.GetHmmScore(chain.At(1, 5), nullptr, nullptr);
  EXPECT_THAT(model.queries.back(), ElementsAre(kStartId, 7, 8));

  const DecodingState invalid = MakeTestState(0, 1, 0, 0, nullptr, 100);
  EXPECT_FALSE(delegate.PrecheckNGram(NodeChain({&invalid}).At(0)));

  // A model claiming no order scores the word alone.
  model.order = 0;
  delegate.SetNGramModelReader(&model);
  EXPECT_EQ(delegate.GetNgramOrder(), 1);
  delegate.GetHmmScore(chain.At(1), nullptr, nullptr);
  EXPECT_THAT(model.queries.back(), ElementsAre(8));
}

TEST(NGramDelegateTest, HistoriesGoThroughTheModel) {
  TableLanguageModel model;
  model.histories = true;
  model.scores[{7, 8}] = -0.75f;
  NGramViterbiDecoderDelegate delegate;
  delegate.ResetDecoderSetting(Setting(0.5f, 1));
  delegate.SetNGramModelReader(&model);
  EXPECT_TRUE(delegate.IsHistorySupported());
  EXPECT_EQ(delegate.SentenceStartHistory(), kStartId + 1);
  const DecodingState state = MakeTestState(0, 1, -1.0f, -2.0f, nullptr, 8);
  const NodeChain chain({&state});
  NGram ngram = chain.At(0);
  ngram.history = 7 + 1;
  uint64_t history = 0;
  EXPECT_FLOAT_EQ(delegate.GetHmmScore(ngram, &history, nullptr),
                  -1.0f - 0.75f);
  EXPECT_EQ(history, 8u + 1);
}

TEST(NGramDelegateTest, FallbackChargesUnknownWordsTheirUnigramQuota) {
  TableLanguageModel model;
  model.scores[{kUnkId}] = -6.0f;
  model.scores[{5}] = -1.25f;
  NGramViterbiDecoderDelegate delegate;
  delegate.ResetDecoderSetting(Setting(0.5f, proto::DecoderSetting::FALLBACK));
  delegate.SetNGramModelReader(&model);
  DecodingState known = MakeTestState(0, 1, -1.0f, -2.0f, nullptr, 5);
  known.hmm_score_bias = 0.5f;
  DecodingState unknown = known;
  unknown.lm_word_id = kUnkId;
  EXPECT_FLOAT_EQ(
      delegate.GetHmmScore(NodeChain({&known}).At(0), nullptr, nullptr),
      0.5f - 1.0f - 1.25f);
  EXPECT_FLOAT_EQ(
      delegate.GetHmmScore(NodeChain({&unknown}).At(0), nullptr, nullptr),
      0.5f - 1.0f + (-6.0f + 6.0f - 2.0f));
}

TEST(NGramDelegateTest, AutoCompletionStatesAreFinal) {
  TableStateProvider provider;
  NGramViterbiDecoderDelegate delegate;
  const DecodingState completion = MakeTestState(0, 1, 0, 0, &provider);
  const DecodingState word = MakeTestState(0, 1, 0, 0, &provider);
  provider.types[&completion] = proto::CandidateStatus::AUTO_COMPLETION;
  provider.types[&word] = proto::CandidateStatus::PREDICTION;
  EXPECT_TRUE(delegate.IsFinalState(&completion));
  EXPECT_FALSE(delegate.IsFinalState(&word));
  EXPECT_FALSE(delegate.IsFinalState(nullptr));
}

// Only a stored setting could hold another mode; the generated setter
// refuses one.
class AnyModeDelegate : public NGramViterbiDecoderDelegate {
 public:
  void ApplyMode(int mode) {
    combining_mode_ = mode;
    ApplyCombiningMode();
  }
};

TEST(NGramDelegateTest, UnknownModeIsLoggedAndAddsNothing) {
  TableLanguageModel model;
  AnyModeDelegate delegate;
  delegate.SetNGramModelReader(&model);
  absl::CaptureLogSink log;
  delegate.ApplyMode(5);
  const DecodingState state = MakeTestState(0, 1, -1.0f, -2.0f, nullptr, 5);
  EXPECT_FLOAT_EQ(
      delegate.GetHmmScore(NodeChain({&state}).At(0), nullptr, nullptr),
      -1.0f);
  EXPECT_THAT(log.Messages(),
              ElementsAre("Unknown LM score combining mode: 5",
                          "Unknown LM score combining mode: 5"));
}

class ContextualDelegateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    delegate_.ResetDecoderSetting(Setting(0.5f));
    delegate_.SetPolyphoneWordDictionary(&dictionary_);
  }

  TablePolyphoneDictionary dictionary_;
  ContextualNGramViterbiDecoderDelegate delegate_;
};

TEST_F(ContextualDelegateTest, ALoneNodeAddsNoContext) {
  const DecodingState polyphone = MakeTestState(0, 1, -1.0f, -2.0f, nullptr, 20);
  NodeChain chain({&polyphone});
  uint64_t context = 0;
  delegate_.PrepareContext(&polyphone, &context);
  EXPECT_EQ(context, 1u);
  EXPECT_FLOAT_EQ(delegate_.GetHmmScore(chain.At(0, 2), nullptr, &context),
                  -3.0f);
  EXPECT_EQ(context, 1u);
  EXPECT_TRUE(dictionary_.queries.empty());
  EXPECT_EQ(delegate_.GetNgramOrder(), 2);
}

TEST_F(ContextualDelegateTest, RescoredPolyphoneAddsTheChangeOfItsScore) {
  dictionary_.order = 3;
  delegate_.SetPolyphoneWordDictionary(&dictionary_);
  dictionary_.scores[{-1, 10, 20}] = -0.5f;  // after one word
  dictionary_.scores[{10, 20, 30}] = -0.25f;  // between two
  const DecodingState first = MakeTestState(0, 1, 0.0f, 0.0f, nullptr, 10);
  const DecodingState polyphone = MakeTestState(1, 2, -4.0f, 0.0f, nullptr, 20);
  const DecodingState third = MakeTestState(2, 3, -6.0f, 0.0f, nullptr, 30);
  NodeChain chain({&first, &polyphone, &third}, {0, 1, 0});

  uint64_t context = 1;
  const float at_polyphone =
      delegate_.GetHmmScore(chain.At(1), nullptr, &context);
  // First score of the polyphone: its dictionary score replaces its path
  // score.
  EXPECT_FLOAT_EQ(at_polyphone, -4.0f + (-0.5f - -4.0f));
  EXPECT_EQ(ContextualNGramViterbiDecoderDelegate::GetContextLocation(context),
            std::make_pair(2, 0));
  EXPECT_EQ(context & 1, 1u);
  chain.mutable_node(1)->context = context;

  uint64_t third_context = 0;
  const float at_third =
      delegate_.GetHmmScore(chain.At(2), nullptr, &third_context);
  EXPECT_FLOAT_EQ(at_third, -6.0f + (-0.25f - -0.5f));
  const std::vector<ContextScoreInfo>& infos =
      delegate_.GetContextScoreInfos(chain.mutable_node(2));
  chain.mutable_node(2)->context = third_context;
  ASSERT_EQ(delegate_.GetContextScoreInfos(chain.mutable_node(2)).size(), 1u);
  const ContextScoreInfo& info =
      delegate_.GetContextScoreInfos(chain.mutable_node(2))[0];
  EXPECT_EQ(info.context_length, 2);
  EXPECT_EQ(info.target_offset, -1);
  EXPECT_FLOAT_EQ(info.accumulated_score, -0.25f);
  EXPECT_TRUE(infos.empty());  // before its context was set

  delegate_.ResetFrom(3);
  EXPECT_EQ(delegate_.GetContextScoreInfos(chain.mutable_node(2)).size(), 0u);
  EXPECT_EQ(delegate_.GetContextScoreInfos(chain.mutable_node(1)).size(), 1u);
}

TEST_F(ContextualDelegateTest, BacksOffByForgettingTheFarthestWords) {
  dictionary_.order = 3;
  delegate_.SetPolyphoneWordDictionary(&dictionary_);
  dictionary_.scores[{-1, 11, 20}] = -1.0f;
  const DecodingState first = MakeTestState(0, 1, 0.0f, 0.0f, nullptr, 10);
  const DecodingState second = MakeTestState(1, 2, 0.0f, 0.0f, nullptr, 11);
  const DecodingState polyphone = MakeTestState(2, 3, -3.0f, 0.0f, nullptr, 20);
  NodeChain chain({&first, &second, &polyphone}, {0, 0, 1});
  uint64_t context = 1;
  EXPECT_FLOAT_EQ(delegate_.GetHmmScore(chain.At(2), nullptr, &context),
                  -3.0f + (-1.0f - -3.0f));
  EXPECT_THAT(dictionary_.queries,
              ElementsAre(std::vector<int>{10, 11, 20},
                          std::vector<int>{-1, 11, 20}));
  chain.mutable_node(2)->context = context;
  EXPECT_EQ(delegate_.GetContextScoreInfos(chain.mutable_node(2))[0]
                .context_length,
            1);
  EXPECT_FALSE(delegate_.IsValidQuery({10, -1, 20}));
  EXPECT_TRUE(delegate_.IsValidQuery({-1, 10, 20}));
  EXPECT_FALSE(delegate_.IsValidQuery({20}));
}

TEST(ContextualRt13nDelegateTest, StateWithoutTokenIsNoPolyphone) {
  TablePolyphoneDictionary dictionary;
  ContextualRt13nViterbiDecoderDelegate delegate;
  delegate.SetPolyphoneWordDictionary(&dictionary);
  const DecodingState state = MakeTestState(0, 1, -1.0f, 0.0f, nullptr, 25);
  EXPECT_FALSE(delegate.IsPolyphoneState(&state));
  uint64_t context = 7;
  delegate.PrepareContext(&state, &context);
  EXPECT_EQ(context, 0u);
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
