#include "i18n/input/engine/hmm/internal/decoder/composition_manager.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/decoder/decoder_testing.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using decoder_testing::MakeTestState;
using decoder_testing::ScriptedViterbiDecoder;
using decoder_testing::TablePathFactory;
using ::testing::ElementsAre;
using Range = lib::lattice::Range;

class CountingDelegate : public CompositionManagerDelegate {
 public:
  void OnCompositionUpdated(const CompositionManager& manager) override {
    sizes.push_back(manager.composition().size());
  }
  std::vector<size_t> sizes;
};

// A selection as the test sets it, also one not starting at vertex 0.
class FixedSelection : public StateSelectionManager {
 public:
  explicit FixedSelection(const DecodingStateLattice* lattice)
      : StateSelectionManager(lattice) {}
  Range GetSelectedRange() const override { return range; }
  bool IsStateSelected(const DecodingState& state) const override {
    for (const DecodingState* selected : states) {
      if (selected == &state) return true;
    }
    return false;
  }
  bool GetSelectedStatePath(const Range& asked, Path* path) const override {
    if (asked.start != range.start || asked.end != range.end) return false;
    *path = states;
    return true;
  }
  Range range;
  Path states;
};

// An input lattice of one edge per step and a state lattice filled by the
// test; segments read tokens through an empty path table.
class CompositionManagerTest : public ::testing::Test {
 protected:
  void SetInputVertices(int count) {
    for (int v = 1; v < count; ++v) {
      input_.AddEdge(InputEdge(-1, 0, 0, "x", static_cast<int16_t>(v - 1),
                               static_cast<int16_t>(v)));
    }
  }
  // Adds a state and gives the lattice's copy of it.
  const DecodingState* AddState(int start, int end, float score = 0) {
    const int32_t id = ++state_count_;
    states_.AddEdge(MakeTestState(start, end, 0, score, nullptr, id));
    const DecodingStateLattice::InEdges* edges =
        states_.in_edges(static_cast<int16_t>(end));
    for (size_t i = 0; edges != nullptr && i < edges->size(); ++i) {
      if (edges->elements()[i].lm_word_id == id) return &edges->elements()[i];
    }
    return nullptr;
  }
  // "start-end" of each segment, with "*" for an unconvertible one.
  std::vector<std::string> Spans(const CompositionManager& manager) const {
    std::vector<std::string> spans;
    for (const Segment& segment : manager.composition()) {
      spans.push_back(std::to_string(segment.range().start) + "-" +
                      std::to_string(segment.range().end) +
                      (segment.convertible() ? "" : "*"));
    }
    return spans;
  }

  int32_t state_count_ = 0;
  InputLattice input_{4};
  DecodingStateLattice states_{4};
  TokenLattice token_lattice_{4};
  TablePathFactory<DecodingState, TokenLattice> state_paths_{&token_lattice_};
  TokenBuilder tokens_{&input_,       &token_lattice_, nullptr,
                       &state_paths_, nullptr,         nullptr};
  StateSelectionManager selection_{&states_};
  SegmentBuilder segments_{&selection_, &tokens_};
  ScriptedViterbiDecoder viterbi_;
  CountingDelegate delegate_;
};

TEST_F(CompositionManagerTest, EmptyInputGivesAnEmptyComposition) {
  CompositionManager manager(&input_, &states_, &viterbi_, &selection_,
                             &segments_, &delegate_);
  EXPECT_TRUE(manager.UpdateComposition());
  EXPECT_TRUE(manager.composition().empty());
  EXPECT_EQ(manager.GetRange().start, 0);
  EXPECT_EQ(manager.GetRange().end, 0);
  // Once emptied, once with the new composition.
  EXPECT_THAT(delegate_.sizes, ElementsAre(0u, 0u));
}

TEST_F(CompositionManagerTest, ViterbiBestPathThenTheRestUnconverted) {
  SetInputVertices(5);
  const DecodingState* a = AddState(0, 1);
  const DecodingState* b = AddState(1, 3);
  const DecodingState* c = AddState(0, 3, 1.0f);
  viterbi_.AddPath(3, {a, b});
  CompositionManager manager(&input_, &states_, &viterbi_, &selection_,
                             &segments_, &delegate_);
  manager.UpdateComposition();
  EXPECT_THAT(Spans(manager), ElementsAre("0-1", "1-3", "3-4*"));
  EXPECT_EQ(manager.composition()[1].state(), b);
  EXPECT_EQ(manager.GetRange().end, 4);
  EXPECT_THAT(delegate_.sizes, ElementsAre(0u, 3u));

  // Without a best path, the first path through the state lattice.
  viterbi_.paths.clear();
  manager.UpdateComposition();
  EXPECT_THAT(Spans(manager), ElementsAre("0-1", "1-3", "3-4*"));
  CompositionManager no_viterbi(&input_, &states_, nullptr, &selection_,
                                &segments_, nullptr);
  no_viterbi.UpdateCompositionWithState(*c);
  EXPECT_THAT(Spans(no_viterbi), ElementsAre("0-3"));
  no_viterbi.Reset();
  EXPECT_TRUE(no_viterbi.composition().empty());
}

TEST_F(CompositionManagerTest, SelectionSplitsTheSearchAndGapsLoseOnlyTheirs) {
  SetInputVertices(7);
  AddState(0, 1);
  AddState(1, 2);
  FixedSelection selection(&states_);
  selection.range = {2, 4};
  selection.states = {AddState(2, 3), AddState(3, 4)};
  AddState(0, 6);
  CompositionManager manager(&input_, &states_, nullptr, &selection, &segments_,
                             nullptr);
  // Nothing leads from 4 to 6 but the state from 0.
  manager.UpdateComposition();
  EXPECT_THAT(Spans(manager), ElementsAre("0-1", "1-2", "2-3", "3-4", "4-6*"));
  AddState(4, 6);
  manager.UpdateComposition();
  EXPECT_THAT(Spans(manager), ElementsAre("0-1", "1-2", "2-3", "3-4", "4-6"));
}

TEST_F(CompositionManagerTest, CandidateAlreadyComposedChangesNothing) {
  SetInputVertices(5);
  const DecodingState* a = AddState(0, 1);
  const DecodingState* b = AddState(1, 3);
  const DecodingState* other = AddState(1, 3, -1.0f);
  ASSERT_NE(other, b);
  viterbi_.AddPath(3, {a, b});
  CompositionManager manager(&input_, &states_, &viterbi_, &selection_,
                             &segments_, &delegate_);
  manager.UpdateComposition();
  delegate_.sizes.clear();

  ScoredStatePathVector paths;
  paths.AddStatePath({a, b}, 0);
  const Candidate composed_path(&paths);
  const Candidate composed_state(b);
  for (const Candidate* candidate : {&composed_path, &composed_state}) {
    EXPECT_TRUE(manager.IsCompositionCompatible(candidate));
    EXPECT_TRUE(manager.UpdateCompositionWithCandidate(candidate));
  }
  EXPECT_TRUE(delegate_.sizes.empty());

  const Candidate replacing(other);
  EXPECT_FALSE(manager.IsCompositionCompatible(&replacing));
  manager.UpdateCompositionWithCandidate(&replacing);
  EXPECT_THAT(Spans(manager), ElementsAre("0-1", "1-3", "3-4*"));
  EXPECT_EQ(manager.composition()[1].state(), other);
  EXPECT_THAT(delegate_.sizes, ElementsAre(0u, 3u));
  // A candidate starting inside a segment is not composed.
  const DecodingState inside = MakeTestState(2, 3, 0, 0, nullptr);
  const Candidate inside_candidate(&inside);
  EXPECT_FALSE(manager.IsCompositionCompatible(&inside_candidate));
}

TEST_F(CompositionManagerTest, CandidateKeepsTheSelectionItContinues) {
  SetInputVertices(4);
  const DecodingState* a = AddState(0, 1);
  const DecodingState* x = AddState(0, 2);
  const DecodingState* b = AddState(1, 3);
  const DecodingState* c = AddState(2, 3);
  selection_.ResetMaxInEdgeNum(4);
  int first_end = 0;
  ASSERT_TRUE(selection_.Select(*a, &first_end));
  CompositionManager manager(&input_, &states_, nullptr, &selection_,
                             &segments_, nullptr);

  const struct {
    std::vector<const DecodingState*> path;
    bool compatible;
  } cases[] = {{{b}, true},    {{a}, true},     {{x}, false},
               {{a, b}, true}, {{x, c}, false}, {{c}, false}};
  for (const auto& c : cases) {
    ScoredStatePathVector paths;
    paths.AddStatePath(c.path, 0);
    const Candidate candidate(&paths);
    EXPECT_EQ(manager.IsSelectionCompatible(&candidate), c.compatible)
        << c.path.size() << " from " << c.path.front()->start_vertex;
  }
  const Candidate selected(a);
  const Candidate unselected(x);
  EXPECT_TRUE(manager.IsSelectionCompatible(&selected));
  EXPECT_FALSE(manager.IsSelectionCompatible(&unselected));

  // Compatible: the selection, the candidate, then on to the end.
  const Candidate continuing(b);
  manager.UpdateCompositionWithCandidate(&continuing);
  EXPECT_THAT(Spans(manager), ElementsAre("0-1", "1-3"));
  // Incompatible: the selection stays and the search goes on after it.
  const Candidate crossing(x);
  manager.UpdateCompositionWithCandidate(&crossing);
  EXPECT_EQ(manager.composition()[0].state(), a);
  EXPECT_THAT(Spans(manager), ElementsAre("0-1", "1-3"));
}

TEST_F(CompositionManagerTest, DeadEndsAreSearchedOnce) {
  // Even vertices form the chain 0, 2, ..., 398, then 399. Every chain
  // vertex first offers ten states from the odd vertex before it; odd
  // vertices only lead back to vertex 1, which nothing reaches, though the
  // bitmaps count vertex 3 as reached through a state its full list
  // dropped. Searched naively this backtracks some 10^198 times.
  DecodingStateLattice states(11);
  const auto add_states = [&states](int count, int start, int end,
                                    float score) {
    for (int i = 0; i < count; ++i) {
      states.AddEdge(MakeTestState(start, end, 0, score, nullptr));
    }
  };
  for (int v = 2; v < 400; ++v) {
    if (v == 3) {
      add_states(11, 1, 3, 0);
      add_states(1, 0, 3, -50);  // ranked last, so the full list drops it
    } else if (v % 2 == 1 && v != 399) {
      add_states(10, v - 2, v, 0);
    } else {
      const int dead_start = v == 399 ? 397 : v - 1;
      const int chain_start = v == 399 ? 398 : v - 2;
      add_states(10, dead_start, v, 0);
      add_states(1, chain_start, v, -1);
    }
  }
  ASSERT_TRUE(states.IsReachable(0, 399));
  SetInputVertices(400);
  StateSelectionManager selection(&states);
  SegmentBuilder segments(&selection, &tokens_);
  CompositionManager manager(&input_, &states, nullptr, &selection, &segments,
                             nullptr);
  manager.UpdateComposition();
  ASSERT_EQ(manager.composition().size(), 200u);
  for (size_t i = 0; i < 199; ++i) {
    EXPECT_EQ(manager.composition()[i].range().end,
              2 * static_cast<int>(i) + 2);
  }
  EXPECT_EQ(manager.GetRange().end, 399);
}

// Token edges "p" (0-2) and "q" (1-2), states over each; the composition
// holds both, so two of its tokens end at vertex 2.
TEST_F(CompositionManagerTest, ComposedTokenScoresFirst) {
  SetInputVertices(3);
  TokenEdge p;
  p.start_vertex = 0;
  p.end_vertex = 2;
  p.token.token_id = 7;
  p.token.language = 3;
  TokenEdge q = p;
  q.start_vertex = 1;
  q.token.token_id = 8;
  token_lattice_.AddEdge(p);
  token_lattice_.AddEdge(q);
  state_paths_.paths[{0, 2}] = {0};
  state_paths_.paths[{1, 2}] = {1};
  const DecodingState* over_p = AddState(0, 2);
  const DecodingState* over_q = AddState(1, 2);
  viterbi_.AddPath(2, {over_p, over_q});
  CompositionFirstTokenScoreProvider provider;
  CompositionManager manager(&input_, &states_, &viterbi_, &selection_,
                             &segments_, &provider);
  manager.UpdateComposition();
  ASSERT_EQ(manager.composition().size(), 2u);

  TokenEdge other_language = q;
  other_language.token.language = 4;
  TokenEdge partial = q;
  partial.token.partial_match = true;
  TokenEdge other_end = q;
  other_end.end_vertex = 3;
  TokenEdge expanded = q;  // the expanded-from value does not count
  expanded.oid.token_id = 99;
  const struct {
    const TokenEdge* edge;
    float score;
  } cases[] = {{&q, 1000.0f},    {&p, 0.0f},         {&other_language, 0.0f},
               {&partial, 0.0f}, {&other_end, 0.0f}, {&expanded, 1000.0f}};
  for (const auto& c : cases) {
    EXPECT_EQ(provider.GetStrategyScore(*c.edge), c.score)
        << c.edge->start_vertex << "-" << c.edge->end_vertex << " "
        << c.edge->token.DebugString();
  }
  manager.Reset();
  EXPECT_EQ(provider.GetStrategyScore(q), 0.0f);
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
