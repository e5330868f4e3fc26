#include "i18n/input/engine/lib/viterbi/viterbi_decoder.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/lib/viterbi/node.h"
#include "i18n/input/engine/lib/viterbi/viterbi_decoder_delegate.h"
#include "i18n/input/engine/lib/viterbi/viterbi_decoder_options.h"

namespace i18n_input {
namespace engine {
namespace lib {
namespace viterbi {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct WordState {
  std::string name;
  int lm_word_id = 0;
  float word_score = 0;
};

// Scores a word as its own score plus a bigram bonus for (previous word,
// word); "" names the sentence start. In history mode the history is the
// last order - 1 word ids, three decimal digits each.
class BigramDelegate : public ViterbiDecoderDelegate<WordState> {
 public:
  float GetHmmScore(const NGram<WordState>& ngram, uint64_t* history,
                    uint64_t* context) override {
    ++score_calls;
    scored_histories.push_back(ngram.history);
    const WordState* word = NodeState<WordState>(ngram.node);
    if (history != nullptr) {
      uint64_t modulus = 1;
      for (int i = 1; i < order; ++i) modulus *= 1000;
      *history = (ngram.history * 1000 + word->lm_word_id) % modulus;
    }
    const auto bonus = bigrams.find({PreviousName(ngram), word->name});
    return word->word_score + (bonus == bigrams.end() ? 0 : bonus->second);
  }
  int GetBeamWidth(int vertex) override { return beam_width; }
  bool PrecheckNGram(const NGram<WordState>& ngram) override {
    return impossible.count(
               {PreviousName(ngram), NodeState<WordState>(ngram.node)->name}) ==
           0;
  }
  uint64_t SentenceStartHistory() override { return 77; }
  bool IsHistorySupported() override { return history_supported; }
  int GetNgramOrder() override { return order; }
  bool IsFinalState(const WordState* state) override {
    return finals.count(state) > 0;
  }
  void ResetFrom(int vertex) override { reset_vertices.push_back(vertex); }

  int order = 2;
  bool history_supported = false;
  int beam_width = 10;
  std::map<std::pair<std::string, std::string>, float> bigrams;
  std::set<std::pair<std::string, std::string>> impossible;
  std::set<const WordState*> finals;
  int score_calls = 0;
  std::vector<uint64_t> scored_histories;
  std::vector<int> reset_vertices;

 private:
  static std::string PreviousName(const NGram<WordState>& ngram) {
    const WordState* previous = NodeState<WordState>(ngram.node->prev);
    return previous == nullptr ? "" : previous->name;
  }
};

ViterbiDecoderOptions SearchOptions(int n_best, float beam = 0,
                                    bool floor = false) {
  ViterbiDecoderOptions options;
  options.n_best_size = n_best;
  options.pruning_beam = beam;
  options.prune_floor = floor;
  return options;
}

// "score:word word ..." for each best path ending at the vertex.
std::vector<std::string> PathTexts(const ViterbiDecoder<WordState>& decoder,
                                   int vertex) {
  std::vector<Path<WordState>> paths;
  decoder.GetBestPaths(vertex, &paths);
  std::vector<std::string> texts;
  for (const Path<WordState>& path : paths) {
    std::vector<std::string> names;
    for (const WordState* state : path.states) names.push_back(state->name);
    texts.push_back(absl::StrCat(path.score, ":", absl::StrJoin(names, " ")));
  }
  return texts;
}

TEST(ViterbiDecoderTest, WorkedSearchGivesTheBestPathsFirst) {
  BigramDelegate delegate;
  ViterbiDecoder<WordState> decoder;
  decoder.Initialize(SearchOptions(2), &delegate);
  const WordState a{"a", 1, -1}, b{"b", 2, -2}, ab{"ab", 3, -2.5};
  auto decode = [&] {
    decoder.ResetFrom(0);
    decoder.AddState(0, 1, &a);
    decoder.AddState(0, 2, &ab);
    decoder.AddState(1, 2, &b);
    decoder.FinishAddState(2);
  };
  decode();

  std::vector<Path<WordState>> paths;
  decoder.GetBestPaths(2, &paths);
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0].score, -2.5f);
  EXPECT_THAT(paths[0].states, ElementsAre(&ab));
  EXPECT_EQ(paths[1].score, -3.f);
  EXPECT_THAT(paths[1].states, ElementsAre(&a, &b));
  EXPECT_EQ(paths[0].mark, 0);
  EXPECT_THAT(PathTexts(decoder, 1), ElementsAre("-1:a"));
  EXPECT_TRUE(decoder.HasBestPathEndAt(2));
  EXPECT_FALSE(decoder.HasBestPathEndAt(0));
  EXPECT_FALSE(decoder.HasBestPathEndAt(3));
  EXPECT_THAT(PathTexts(decoder, 0), IsEmpty());

  decode();
  EXPECT_THAT(PathTexts(decoder, 2), ElementsAre("-2.5:ab", "-3:a b"));
  EXPECT_THAT(delegate.reset_vertices, ElementsAre(0, 0));

  // A later start keeps what ends before it.
  const WordState c{"c", 4, -0.5};
  decoder.ResetFrom(2);
  decoder.AddState(1, 2, &c);
  decoder.FinishAddState(2);
  EXPECT_THAT(PathTexts(decoder, 2), ElementsAre("-1.5:a c"));
}

TEST(ViterbiDecoderTest, WithoutImplementationNothingIsDecoded) {
  BigramDelegate delegate;
  const WordState a{"a", 1, -1};
  for (const auto& [n_best, with_delegate] :
       std::vector<std::pair<int, bool>>{{0, true}, {-3, true}, {2, false}}) {
    ViterbiDecoder<WordState> decoder;
    decoder.Initialize(SearchOptions(n_best),
                       with_delegate ? &delegate : nullptr);
    decoder.RefreshData();
    decoder.ResetFrom(0);
    decoder.AddState(0, 1, &a);
    decoder.FinishAddState(1);
    EXPECT_FALSE(decoder.HasBestPathEndAt(1)) << n_best;
    std::vector<Path<WordState>> paths(1);
    decoder.GetBestPaths(1, &paths);
    EXPECT_THAT(paths, IsEmpty()) << n_best;
  }
  EXPECT_EQ(delegate.score_calls, 0);
}

TEST(ViterbiDecoderTest, InvalidRangesAreLoggedAndAddNothing) {
  BigramDelegate delegate;
  ViterbiDecoder<WordState> decoder;
  decoder.Initialize(SearchOptions(2), &delegate);
  const WordState a{"a", 1, -1};
  absl::CaptureLogSink log;
  decoder.AddState(3, 3, &a);
  decoder.AddState(-1, 1, &a);
  decoder.AddState(2, 1, &a);
  decoder.AddState(0, 32767, &a);
  EXPECT_THAT(log.Messages(),
              ElementsAre("Invalid vertex range: 3, 3",
                          "Invalid vertex range: -1, 1",
                          "Invalid vertex range: 2, 1",
                          "Invalid vertex range: 0, 32767"));
  decoder.FinishAddState(32767);
  for (int vertex : {1, 2, 3}) {
    EXPECT_FALSE(decoder.HasBestPathEndAt(vertex)) << vertex;
  }
  EXPECT_EQ(delegate.score_calls, 0);
}

TEST(ViterbiDecoderTest, FailedPrecheckForEveryPredecessorAddsNoNode) {
  BigramDelegate delegate;
  ViterbiDecoder<WordState> decoder;
  decoder.Initialize(SearchOptions(2), &delegate);
  const WordState a1{"a1", 1, -1}, a2{"a2", 2, -2}, b{"b", 3, -1};
  delegate.impossible = {{"a1", "b"}, {"a2", "b"}};
  decoder.AddState(0, 1, &a1);
  decoder.AddState(0, 1, &a2);
  decoder.AddState(1, 2, &b);
  EXPECT_FALSE(decoder.HasBestPathEndAt(2));
  decoder.FinishAddState(2);
  EXPECT_FALSE(decoder.HasBestPathEndAt(2));
  EXPECT_THAT(PathTexts(decoder, 2), IsEmpty());
  EXPECT_TRUE(decoder.HasBestPathEndAt(1));
}

TEST(ViterbiDecoderTest, FinalStatesEndPathsAndExtendNothing) {
  BigramDelegate delegate;
  ViterbiDecoder<WordState> decoder;
  decoder.Initialize(SearchOptions(3), &delegate);
  const WordState a{"a", 1, -1}, done{"done", 2, -0.5}, d{"d", 3, -1};
  delegate.finals = {&done};
  decoder.AddState(0, 1, &a);
  decoder.AddState(0, 1, &done);
  decoder.AddState(1, 2, &d);
  decoder.FinishAddState(2);
  EXPECT_THAT(PathTexts(decoder, 1), ElementsAre("-0.5:done", "-1:a"));
  EXPECT_THAT(PathTexts(decoder, 2), ElementsAre("-2:a d"));

  // A vertex whose only nodes are final still has a best path.
  decoder.ResetFrom(0);
  decoder.AddState(0, 1, &done);
  EXPECT_TRUE(decoder.HasBestPathEndAt(1));
}

// Two nodes of state s at vertex 2 (after a1 and after a2), then t: their
// whole n-gram history is equal only with order 2, so t is scored once
// there and twice with order 3, in both modes; the paths are the same.
TEST(ViterbiDecoderTest, SharedHistoriesAskForOneTransitionScore) {
  struct Case {
    int order;
    bool history;
    int calls_for_t;
  };
  for (const Case& c : std::vector<Case>{
           {2, false, 1}, {3, false, 2}, {2, true, 1}, {3, true, 2}}) {
    SCOPED_TRACE(absl::StrCat("order ", c.order, " history ", c.history));
    BigramDelegate delegate;
    delegate.order = c.order;
    delegate.history_supported = c.history;
    ViterbiDecoder<WordState> decoder;
    decoder.Initialize(SearchOptions(2), &delegate);
    const WordState a1{"a1", 1, -1}, a2{"a2", 2, -2}, s{"s", 3, -1},
        t{"t", 4, -1};
    decoder.AddState(0, 1, &a1);
    decoder.AddState(0, 1, &a2);
    decoder.AddState(1, 2, &s);
    const int calls_before_t = delegate.score_calls;
    decoder.AddState(2, 3, &t);
    EXPECT_EQ(delegate.score_calls - calls_before_t, c.calls_for_t);
    decoder.FinishAddState(3);
    EXPECT_THAT(PathTexts(decoder, 3), ElementsAre("-3:a1 s t", "-4:a2 s t"));
  }
}

TEST(ViterbiDecoderTest, HistoryModeStartsFromTheSentenceStartHistory) {
  BigramDelegate delegate;
  ViterbiDecoder<WordState> decoder;
  decoder.Initialize(SearchOptions(2), &delegate);
  // Switching the mode puts a new start node with the start history.
  delegate.history_supported = true;
  decoder.RefreshData();
  const WordState a{"a", 5, -1}, b{"b", 6, -1};
  decoder.AddState(0, 1, &a);
  decoder.AddState(1, 2, &b);
  decoder.FinishAddState(2);
  EXPECT_THAT(delegate.scored_histories, ElementsAre(77, 5));
  EXPECT_THAT(PathTexts(decoder, 2), ElementsAre("-2:a b"));
}

// Three states at vertex 1 scored -1, -2 and -4 and one state after them;
// a beam of 1.5 drops -4 unless the floor keeps the n-best size of 3, both
// when the table is closed by a later state and by FinishAddState.
TEST(ViterbiDecoderTest, PruningBeamKeepsTheFloor) {
  struct Case {
    float beam;
    bool floor;
    std::vector<std::string> at_1;
    std::vector<std::string> at_2;
  };
  for (const Case& c : std::vector<Case>{
           {1.5f, false, {"-1:x1", "-2:x2"}, {"-1:x1 y", "-2:x2 y"}},
           {1.5f, true,
            {"-1:x1", "-2:x2", "-4:x3"},
            {"-1:x1 y", "-2:x2 y", "-4:x3 y"}},
           {0.f, false,
            {"-1:x1", "-2:x2", "-4:x3"},
            {"-1:x1 y", "-2:x2 y", "-4:x3 y"}}}) {
    SCOPED_TRACE(absl::StrCat("beam ", c.beam, " floor ", c.floor));
    for (bool closed_by_state : {true, false}) {
      BigramDelegate delegate;
      ViterbiDecoder<WordState> decoder;
      decoder.Initialize(SearchOptions(3, c.beam, c.floor), &delegate);
      const WordState x1{"x1", 1, -1}, x2{"x2", 2, -2}, x3{"x3", 3, -4},
          y{"y", 4, 0};
      decoder.AddState(0, 1, &x1);
      decoder.AddState(0, 1, &x2);
      decoder.AddState(0, 1, &x3);
      if (!closed_by_state) decoder.FinishAddState(1);
      decoder.AddState(1, 2, &y);
      decoder.FinishAddState(2);
      EXPECT_EQ(PathTexts(decoder, 1), c.at_1);
      EXPECT_EQ(PathTexts(decoder, 2), c.at_2);
    }
  }
}

// Final states are pruned against the best node of their vertex: also when
// a later state closed the vertex table first, and against their own best
// when the vertex has no other node.
TEST(ViterbiDecoderTest, FinalStatesArePrunedAgainstTheBestOfTheirVertex) {
  BigramDelegate delegate;
  ViterbiDecoder<WordState> decoder;
  decoder.Initialize(SearchOptions(3, /*beam=*/1.5f), &delegate);
  const WordState a{"a", 1, -1}, f1{"f1", 2, -2}, f2{"f2", 3, -3},
      b{"b", 4, -1}, g1{"g1", 5, -3}, g2{"g2", 6, -4}, g3{"g3", 7, -6};
  delegate.finals = {&f1, &f2, &g1, &g2, &g3};
  decoder.AddState(0, 1, &a);
  decoder.AddState(0, 1, &f1);
  decoder.AddState(0, 1, &f2);
  decoder.AddState(1, 2, &b);  // closes the table of vertex 1
  decoder.AddState(0, 3, &g1);
  decoder.AddState(0, 3, &g2);
  decoder.AddState(0, 3, &g3);
  decoder.FinishAddState(3);
  EXPECT_THAT(PathTexts(decoder, 1), ElementsAre("-1:a", "-2:f1"));
  EXPECT_THAT(PathTexts(decoder, 3), ElementsAre("-3:g1", "-4:g2"));
}

// A state starting at a vertex that no node reached closes that vertex's
// empty table; after ResetFrom(0) the table takes nodes again.
TEST(ViterbiDecoderTest, ResetReopensTablesClosedPastTheLastVertex) {
  BigramDelegate delegate;
  ViterbiDecoder<WordState> decoder;
  decoder.Initialize(SearchOptions(2), &delegate);
  const WordState a{"a", 1, -1}, b{"b", 2, -2};
  decoder.ResetFrom(0);
  decoder.AddState(1, 2, &b);
  decoder.FinishAddState(2);
  EXPECT_FALSE(decoder.HasBestPathEndAt(2));

  decoder.ResetFrom(0);
  decoder.AddState(0, 1, &a);
  decoder.AddState(1, 2, &b);
  decoder.FinishAddState(2);
  EXPECT_THAT(PathTexts(decoder, 2), ElementsAre("-3:a b"));
}

// With n-best 1 the state c is impossible after the first predecessor but
// not after the second: its node starts a group of its own and does not
// compete with the node of b added before it.
TEST(ViterbiDecoderTest, GroupAfterAFailedPrecheckIsKeptApart) {
  BigramDelegate delegate;
  ViterbiDecoder<WordState> decoder;
  decoder.Initialize(SearchOptions(1), &delegate);
  // Sorted by state address, xs[0]'s node is the first predecessor.
  const WordState xs[2] = {{"x0", 1, -1}, {"x1", 2, -2}};
  const WordState b{"b", 3, -1}, c{"c", 4, -1}, d{"d", 5, -1};
  delegate.impossible = {{"x0", "c"}};
  delegate.bigrams = {{{"c", "d"}, 5}};
  decoder.AddState(0, 1, &xs[0]);
  decoder.AddState(0, 1, &xs[1]);
  decoder.AddState(1, 2, &b);
  decoder.AddState(1, 2, &c);
  decoder.AddState(2, 3, &d);
  decoder.FinishAddState(3);
  EXPECT_THAT(PathTexts(decoder, 3), ElementsAre("1:x1 c d"));
}

}  // namespace
}  // namespace viterbi
}  // namespace lib
}  // namespace engine
}  // namespace i18n_input
