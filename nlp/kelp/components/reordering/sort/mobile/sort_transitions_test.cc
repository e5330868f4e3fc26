#include "nlp/kelp/components/reordering/sort/mobile/sort_transitions.h"

#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/kelp/components/reordering/sort/mobile/sort_state.h"
#include "nlp/kelp/mobile/reordering.pb.h"
#include "nlp/kelp/mobile/sentence.pb.h"

namespace nlp_kelp {
namespace mobile {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

Sentence SortSentenceOf(const std::vector<std::string>& words) {
  Sentence sentence;
  std::string text;
  for (const std::string& word : words) {
    if (!text.empty()) text.push_back(' ');
    Token* token = sentence.add_token();
    token->set_word(word);
    token->set_start(text.size());
    text.append(word);
    token->set_end(text.size() - 1);
  }
  sentence.set_text(text);
  return sentence;
}

// A sentence walked by the sort system.
class SortWalk {
 public:
  explicit SortWalk(const std::vector<std::string>& words)
      : sentence_(SortSentenceOf(words)) {}
  SortWalk(Sentence sentence, bool use_gold)
      : sentence_(std::move(sentence)),
        state_(&sentence_, system_.NewTransitionState(use_gold)) {}

  // Performs the actions named "SH", "SW", "AP" in turn, each of which
  // must be allowed.
  void Perform(const std::vector<std::string>& actions) {
    for (const std::string& name : actions) {
      const int action = name == "SH" ? 0 : name == "SW" ? 1 : 2;
      ASSERT_TRUE(system_.IsAllowedAction(action, state_)) << name;
      system_.PerformAction(action, &state_);
    }
  }

  std::vector<int> Ordering() const {
    std::vector<int> order;
    sort_state().GetOrdering(&order);
    return order;
  }

  const SortState& sort_state() const {
    return *static_cast<const SortState*>(state_.transition_state());
  }
  SortState* mutable_sort_state() {
    return static_cast<SortState*>(state_.transition_state());
  }
  const SortTransitionSystem& system() const { return system_; }
  ParserState* state() { return &state_; }
  Sentence* sentence() { return &sentence_; }

 private:
  SortTransitionSystem system_;
  Sentence sentence_;
  ParserState state_{&sentence_, system_.NewTransitionState(false)};
};

TEST(SortTransitionsTest, ActionSequencesGiveOrderings) {
  struct Case {
    std::vector<std::string> actions;
    std::vector<int> ordering;
  };
  const Case cases[] = {
      {{"SH", "SH", "AP", "SH", "AP"}, {0, 1, 2}},
      {{"SH", "SH", "SW", "SH", "AP", "SH", "AP"}, {1, 0, 2}},
      {{"SH", "SH", "SW", "SH", "AP", "SH", "SW", "SH", "AP"}, {2, 1, 0}},
  };
  for (const Case& test : cases) {
    SortWalk walk({"x", "y", "z"});
    walk.Perform(test.actions);
    EXPECT_TRUE(walk.system().IsFinalState(*walk.state()));
    EXPECT_THAT(walk.Ordering(), ElementsAreArray(test.ordering));
    EXPECT_EQ(walk.state()->Next(), 3) << "the parser pointer passed every token";
  }
}

TEST(SortTransitionsTest, SwapSendsTheLowerEntryBackOnce) {
  SortWalk walk({"x", "y", "z"});
  walk.Perform({"SH", "SH"});
  EXPECT_TRUE(walk.system().IsAllowedAction(1, *walk.state()));
  walk.Perform({"SW"});
  EXPECT_EQ(walk.state()->Top(), 1);
  EXPECT_EQ(walk.sort_state().Next(), 0);
  EXPECT_TRUE(walk.sort_state().Swapped(0));
  EXPECT_FALSE(walk.sort_state().Swapped(1));
  EXPECT_EQ(walk.state()->Next(), 2) << "a swapped-back token does not advance";
  walk.Perform({"SH"});
  EXPECT_EQ(walk.state()->Next(), 2);
  // Top 0 over 1: swapping again is refused, so a driver cannot loop.
  EXPECT_FALSE(walk.system().IsAllowedAction(1, *walk.state()));
  EXPECT_TRUE(walk.system().IsAllowedAction(2, *walk.state()));
}

TEST(SortTransitionsTest, AllowedActionsAndNoAction) {
  SortWalk walk({"x", "y"});
  const SortTransitionSystem& system = walk.system();
  EXPECT_EQ(system.ActionAsString(-1, *walk.state()), "NO");
  EXPECT_EQ(system.ActionAsString(7, *walk.state()), "NO");
  EXPECT_EQ(system.ActionAsString(3, *walk.state()), "NO");
  EXPECT_EQ(system.ActionAsString(1, *walk.state()), "SW");
  for (int action : {-1, 3, 7}) {
    EXPECT_FALSE(system.IsAllowedAction(action, *walk.state()));
    system.PerformAction(action, walk.state());
    EXPECT_EQ(walk.sort_state().input_size(), 2);
    EXPECT_EQ(walk.state()->StackSize(), 0);
  }
  EXPECT_FALSE(system.IsAllowedAction(1, *walk.state()));
  EXPECT_FALSE(system.IsAllowedAction(2, *walk.state()));
  EXPECT_EQ(system.GetDefaultAction(*walk.state()), 0);
  EXPECT_TRUE(system.IsDeterministicState(*walk.state()));
  walk.Perform({"SH", "SH"});
  EXPECT_FALSE(system.IsAllowedAction(0, *walk.state()));
  EXPECT_FALSE(system.IsDeterministicState(*walk.state()));
  EXPECT_EQ(system.GetDefaultAction(*walk.state()), 2);
  walk.Perform({"AP"});
  EXPECT_TRUE(system.IsFinalState(*walk.state()));
  EXPECT_EQ(system.GetDefaultAction(*walk.state()), 3);
  for (int action : {-1, 3, 7}) {
    EXPECT_TRUE(system.IsAllowedAction(action, *walk.state()));
  }
}

TEST(SortTransitionsTest, AccessorsAnswerNullTokenBeyondTheirEnds) {
  SortWalk walk({"x", "y", "z"});
  const SortState& ss = walk.sort_state();
  EXPECT_EQ(ss.Input(0), 0);
  EXPECT_EQ(ss.Input(2), 2);
  EXPECT_EQ(ss.Input(3), SortState::kNullToken);
  EXPECT_EQ(ss.Input(-1), SortState::kNullToken);
  walk.Perform({"SH", "SH"});
  EXPECT_EQ(walk.state()->Stack(2), SortState::kNullToken);
  walk.Perform({"SH"});
  EXPECT_EQ(ss.Next(), SortState::kNullToken);
  EXPECT_EQ(walk.mutable_sort_state()->ShiftInput(), SortState::kNullToken);
}

TEST(SortTransitionsTest, BufferToStringFromTheNextToken) {
  SortWalk walk({"x", "y", "z"});
  EXPECT_EQ(walk.sort_state().BufferToString(*walk.sentence()), "x y z");
  SortState* ss = walk.mutable_sort_state();
  ss->ShiftInput();
  ss->ShiftInput();
  ss->ShiftInput();
  ss->InsertIntoInput(2);
  ss->InsertIntoInput(0);
  EXPECT_EQ(ss->BufferToString(*walk.sentence()), "x z");
}

TEST(SortTransitionsTest, EmptySentenceIsFinalAtOnce) {
  SortWalk walk(std::vector<std::string>{});
  EXPECT_TRUE(walk.system().IsFinalState(*walk.state()));
  EXPECT_THAT(walk.Ordering(), IsEmpty());
  EXPECT_EQ(walk.sort_state().BufferToString(*walk.sentence()), "");
}

TEST(SortTransitionsTest, CloneCopiesEveryMember) {
  SortWalk walk({"x", "y", "z"});
  walk.Perform({"SH", "SH", "SW", "SH", "AP"});
  const std::unique_ptr<SortState> copy(
      static_cast<SortState*>(walk.sort_state().Clone()));
  EXPECT_EQ(copy->input_buffer(), walk.sort_state().input_buffer());
  for (int t = 0; t < 3; ++t) {
    EXPECT_EQ(copy->Swapped(t), walk.sort_state().Swapped(t));
    EXPECT_EQ(copy->rightmost(t), walk.sort_state().rightmost(t));
    EXPECT_EQ(copy->left_neighbour(t), walk.sort_state().left_neighbour(t));
    EXPECT_EQ(copy->right_neighbour(t), walk.sort_state().right_neighbour(t));
  }
  EXPECT_EQ(copy->left_neighbour(0), 1);
  EXPECT_EQ(copy->right_neighbour(1), 0);
  EXPECT_EQ(copy->rightmost(1), 0);
}

TEST(SortTransitionsTest, AddParseToDocumentWritesTheOrder) {
  SortWalk walk({"x", "y", "z"});
  walk.Perform({"SH", "SH", "SW", "SH", "AP", "SH", "AP"});
  walk.state()->AddParseToDocument(walk.sentence(), false);
  const ReorderingForSentence& reordering =
      walk.sentence()->GetExtension(reordering_for_sentence);
  EXPECT_THAT(reordering.reordered_token_index(), ElementsAre(1, 0, 2));
  EXPECT_THAT(reordering.reordered_position(), ElementsAre(1, 0, 2));
  EXPECT_THAT(reordering.predicted_reordered_text(), ElementsAre("y x z"));
}

// Replays the gold oracle until the state is final.
std::vector<int> OracleOrdering(const std::vector<int>& gold_positions) {
  std::vector<std::string> words;
  Sentence sentence;
  for (size_t i = 0; i < gold_positions.size(); ++i) {
    words.push_back("w" + std::to_string(i));
  }
  sentence = SortSentenceOf(words);
  ReorderingForSentence* reordering =
      sentence.MutableExtension(reordering_for_sentence);
  for (int position : gold_positions) reordering->add_reordered_position(position);
  SortWalk walk(sentence, /*use_gold=*/true);
  for (int steps = 0; !walk.system().IsFinalState(*walk.state()); ++steps) {
    if (steps > 100) return {};
    const int action = walk.system().GetNextGoldAction(*walk.state());
    if (!walk.system().IsAllowedAction(action, *walk.state())) return {};
    walk.system().PerformAction(action, walk.state());
  }
  return walk.Ordering();
}

TEST(SortTransitionsTest, GoldOracleReachesTheGoldOrder) {
  // Gold positions per token; the ordering lists tokens by position.
  EXPECT_THAT(OracleOrdering({0, 1, 2}), ElementsAre(0, 1, 2));
  EXPECT_THAT(OracleOrdering({1, 0, 2}), ElementsAre(1, 0, 2));
  EXPECT_THAT(OracleOrdering({2, 1, 0}), ElementsAre(2, 1, 0));
  EXPECT_THAT(OracleOrdering({1, 3, 0, 2}), ElementsAre(2, 0, 3, 1));
  EXPECT_THAT(OracleOrdering({3, 2, 0, 1, 4}), ElementsAre(2, 3, 1, 0, 4));
}

TEST(SortTransitionsTest, ShortGoldListLeavesTokensWithoutPosition) {
  Sentence sentence = SortSentenceOf({"x", "y", "z"});
  sentence.MutableExtension(reordering_for_sentence)->add_reordered_position(4);
  SortState state(true);
  state.SetOrdering(sentence);
  EXPECT_EQ(state.gold_position(0), 4);
  EXPECT_EQ(state.gold_position(2), -1);
  EXPECT_TRUE(state.InOrder(0, 2));
  EXPECT_TRUE(state.InOrder(2, 0));
}

TEST(SortTransitionsTest, IsRegisteredAsSort) {
  const std::unique_ptr<ParserTransitionSystem> system(
      ParserTransitionSystem::Create("sort"));
  EXPECT_NE(dynamic_cast<SortTransitionSystem*>(system.get()), nullptr);
}

using SortTransitionsDeathTest = ::testing::Test;

TEST(SortTransitionsDeathTest, ViolatedPreconditionsStop) {
  SortWalk walk({"x", "y"});
  EXPECT_DEATH(walk.system().PerformAppend(walk.state()),
               "state->StackSize\\(\\) >= 2");
  EXPECT_DEATH(walk.sort_state().InOrder(-1, 0), "idx1 >= 0 && idx2 >= 0 -1 0");
  walk.Perform({"SH", "SH", "SW", "SH"});
  EXPECT_DEATH(walk.system().PerformSwap(walk.state()),
               "state->Stack\\(0\\) > state->Stack\\(1\\)");
  EXPECT_DEATH(walk.system().PerformShift(walk.state()), "!ss->EndOfInput\\(\\)");
}

}  // namespace
}  // namespace mobile
}  // namespace nlp_kelp
