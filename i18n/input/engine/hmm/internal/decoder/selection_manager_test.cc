#include <string>
#include <utility>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/decoder/decoder_testing.h"
#include "i18n/input/engine/hmm/internal/decoder/input_decoder.h"
#include "i18n/input/engine/hmm/internal/decoder/state_compatible_filter.h"
#include "i18n/input/engine/hmm/internal/decoder/state_selection_manager.h"
#include "i18n/input/engine/hmm/internal/decoder/token_selection_manager.h"
#include "i18n/input/engine/hmm/internal/storage/token_dictionary_testing.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using decoder_testing::MakeTestState;
using decoder_testing::TablePathFactory;
using decoder_testing::TableStateProvider;
using token_dictionary_testing::BFSOnlyTokenDictionary;
using ::testing::UnorderedElementsAre;
using Range = lib::lattice::Range;

// A state lattice over vertices 0 to 4 whose states spell words.
class StateSelectionTest : public ::testing::Test {
 protected:
  void AddStates(const std::vector<std::pair<Range, std::string>>& states) {
    for (const auto& [range, word] : states) {
      lattice_.AddEdge(MakeTestState(range.start, range.end, 0, 0, &provider_));
      words_[{range.start, range.end}] = word;
    }
    // The lattice keeps its states in place: words go by their address.
    for (int v = 0; v < lattice_.vertex_count(); ++v) {
      const DecodingStateLattice::InEdges* edges = lattice_.in_edges(v);
      for (size_t i = 0; edges != nullptr && i < edges->size(); ++i) {
        const DecodingState& state = edges->elements()[i];
        provider_.words[&state] = words_[{state.start_vertex, v}];
      }
    }
  }

  // The (only) state over the span.
  const DecodingState& State(int start, int end) const {
    const DecodingStateLattice::InEdges* edges = lattice_.in_edges(end);
    for (size_t i = 0; edges != nullptr && i < edges->size(); ++i) {
      if (edges->elements()[i].start_vertex == start) {
        return edges->elements()[i];
      }
    }
    ADD_FAILURE() << "no state " << start << "-" << end;
    return edges->elements()[0];
  }

  std::vector<std::string> SelectedWords() const {
    std::vector<std::string> words;
    for (int v = 0; v < lattice_.vertex_count(); ++v) {
      const DecodingStateLattice::InEdges* edges = lattice_.in_edges(v);
      for (size_t i = 0; edges != nullptr && i < edges->size(); ++i) {
        if (manager_.IsStateSelected(edges->elements()[i])) {
          words.push_back(provider_.words.at(&edges->elements()[i]));
        }
      }
    }
    return words;
  }

  TableStateProvider provider_;
  std::map<std::pair<int, int>, std::string> words_;
  DecodingStateLattice lattice_{8};
  StateSelectionManager manager_{&lattice_};
};

const std::vector<std::pair<Range, std::string>> kSpelledStates = {
    {{0, 1}, "a"},  {{1, 2}, "b"},  {{0, 2}, "ab"}, {{2, 3}, "c"},
    {{3, 4}, "d"},  {{2, 4}, "cd"}, {{1, 3}, "bx"}};

TEST_F(StateSelectionTest, SelectionsGrowFromTheStartAndUndoFromTheEnd) {
  AddStates(kSpelledStates);
  manager_.ResetMaxInEdgeNum(4);
  EXPECT_TRUE(manager_.IsRangeCompatible({0, 4}));
  EXPECT_FALSE(manager_.IsRangeCompatible({2, 4}));
  EXPECT_FALSE(manager_.IsRangeCompatible({0, 5}));

  int first_end = -1;
  ASSERT_TRUE(manager_.Select(State(0, 2), &first_end));
  EXPECT_EQ(first_end, 2);
  EXPECT_EQ(manager_.GetSelectedRange().end, 2);
  EXPECT_FALSE(manager_.Select(State(1, 3), &first_end));
  ASSERT_TRUE(manager_.Select(State(2, 4), &first_end));
  EXPECT_EQ(manager_.GetSelectedRange().end, 4);
  StateSelectionManager::Path path;
  ASSERT_TRUE(manager_.GetSelectedStatePath({0, 4}, &path));
  EXPECT_THAT(path, ::testing::ElementsAre(&State(0, 2), &State(2, 4)));

  int next_vertex = -1;
  EXPECT_FALSE(manager_.UnselectRange({0, 2}, &next_vertex));
  ASSERT_TRUE(manager_.UnselectRange({2, 4}, &next_vertex));
  EXPECT_EQ(next_vertex, 3);
  EXPECT_EQ(manager_.GetSelectedRange().end, 2);

  ASSERT_TRUE(manager_.Select(State(0, 1), &first_end));
  EXPECT_THAT(SelectedWords(), ::testing::ElementsAre("a"));
  std::vector<const DecodingState*> states;
  EXPECT_FALSE(manager_.GetSelectedDecodingStates(2, &states));
  ASSERT_TRUE(manager_.GetSelectedDecodingStates(1, &states));
  EXPECT_THAT(states, ::testing::ElementsAre(&State(0, 1)));
}

TEST_F(StateSelectionTest, PathsSelectTogetherAndEmptyOnesAreRefused) {
  AddStates(kSpelledStates);
  manager_.ResetMaxInEdgeNum(4);
  const std::vector<StateSelectionManager::Path> paths = {
      {&State(0, 2), &State(2, 3)}, {&State(0, 1), &State(1, 3)}};
  EXPECT_EQ(StateSelectionManager::GetStatePathVectorRange(paths).end, 3);
  int first_end = -1;
  EXPECT_FALSE(manager_.Select(std::vector<StateSelectionManager::Path>{},
                               &first_end));
  EXPECT_FALSE(manager_.Select({paths[0], {}}, &first_end));
  EXPECT_EQ(manager_.selection_lattice().vertex_count(), 0);
  ASSERT_TRUE(manager_.Select(paths, &first_end));
  EXPECT_EQ(first_end, 1);
  EXPECT_THAT(SelectedWords(), UnorderedElementsAre("a", "ab", "bx", "c"));
}

TEST_F(StateSelectionTest, SelectRangeTextKeepsOnlyChainsSpellingTheText) {
  AddStates(kSpelledStates);
  manager_.ResetMaxInEdgeNum(4);
  int first_end = -1;
  EXPECT_FALSE(manager_.SelectRangeText({0, 4}, "abcz", &first_end));
  EXPECT_EQ(manager_.GetSelectedRange().end, 0);
  EXPECT_FALSE(manager_.SelectRangeText({0, 4}, "zz", &first_end));
  EXPECT_EQ(manager_.GetSelectedRange().end, 0);

  ASSERT_TRUE(manager_.SelectRangeText({0, 4}, "abcd", &first_end));
  EXPECT_EQ(first_end, 1);
  // Every chain but the one through "bx" spells it.
  EXPECT_THAT(SelectedWords(),
              UnorderedElementsAre("a", "b", "ab", "c", "d", "cd"));
}

TEST_F(StateSelectionTest, CompatibilityComparesWordsWithTheSelectedText) {
  AddStates(kSpelledStates);
  AddStates({{{0, 3}, "abc"}, {{0, 4}, "ab"}});
  manager_.ResetMaxInEdgeNum(4);
  int first_end = -1;
  ASSERT_TRUE(manager_.Select(State(0, 2), &first_end));
  StateCompatibleFilter filter(&manager_);

  struct Case {
    int start, end;
    bool exact, compatible;
  };
  const Case kCases[] = {
      {2, 3, true, true},    // starts where the selection ends: no text
      {0, 2, true, true},    // "ab" covered by the selection
      {0, 3, false, true},   // "abc" goes on after "ab"
      {0, 3, true, false},   // ... but is not "ab"
      {0, 4, true, false},   // "ab" runs past the selection
      {0, 4, false, false},  // likewise without exact matching
      {1, 3, false, false},  // the selection does not reach vertex 1
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(filter.IsStateCompatible(State(c.start, c.end), c.exact),
              c.compatible)
        << c.start << "-" << c.end << " exact " << c.exact;
  }
  EXPECT_EQ(filter.GetStateCompatibleString(State(0, 3)), "c");
  EXPECT_EQ(filter.GetStateCompatibleString(State(0, 2)), "");
  EXPECT_EQ(filter.GetStateCompatibleString(State(2, 4)), "cd");

  // Overlaps pass unread while they are ignored.
  filter.SetIgnoreOverlappedRangeString(true);
  EXPECT_TRUE(filter.IsStateCompatible(State(0, 4), true));
  EXPECT_EQ(filter.GetStateCompatibleString(State(0, 3)), "abc");

  StateCompatibleFilter without_manager(nullptr);
  EXPECT_FALSE(without_manager.IsStateCompatible(State(2, 3)));
}

TEST_F(StateSelectionTest, SelectedTextIsCachedPerRangeStart) {
  AddStates(kSpelledStates);
  manager_.ResetMaxInEdgeNum(4);
  int first_end = -1;
  ASSERT_TRUE(manager_.Select(State(0, 2), &first_end));
  StateCompatibleFilter filter(&manager_);
  EXPECT_EQ(filter.GetSelectedCompatibleStringInRange({0, 2}), "ab");
  EXPECT_EQ(filter.GetSelectedCompatibleStringInRange({2, 2}), "");

  ASSERT_TRUE(manager_.Select(State(2, 4), &first_end));
  EXPECT_EQ(filter.GetSelectedCompatibleStringInRange({0, 4}), "ab");
  filter.Reset();
  EXPECT_EQ(filter.GetSelectedCompatibleStringInRange({0, 4}), "abcd");
}

TEST_F(StateSelectionTest, FullVertexKeepsTheLaterStarts) {
  AddStates({{{0, 1}, "a"}, {{1, 2}, "b"}, {{2, 3}, "c"},
             {{1, 4}, "x"}, {{2, 4}, "y"}, {{3, 4}, "z"}});
  manager_.ResetMaxInEdgeNum(2);
  int first_end = -1;
  ASSERT_TRUE(manager_.SelectRange({0, 4}, &first_end));
  EXPECT_EQ(first_end, 1);
  std::vector<const DecodingState*> states;
  ASSERT_TRUE(manager_.GetSelectedDecodingStates(4, &states));
  EXPECT_THAT(states, UnorderedElementsAre(&State(2, 4), &State(3, 4)));
  EXPECT_FALSE(manager_.IsStateSelected(State(1, 4)));
}

// A token lattice with vertices 0 to 5; token edges for the tests.
class TokenSelectionTest : public ::testing::Test {
 protected:
  TokenSelectionTest() {
    for (int v = 1; v <= 5; ++v) {
      TokenEdge edge;
      edge.start_vertex = static_cast<int16_t>(v - 1);
      edge.end_vertex = static_cast<int16_t>(v);
      token_lattice_.AddEdge(edge);
    }
  }

  static TokenEdge Edge(int start, int end, uint64_t id) {
    TokenEdge edge;
    edge.start_vertex = static_cast<int16_t>(start);
    edge.end_vertex = static_cast<int16_t>(end);
    edge.token.token_id = id;
    edge.oid = edge.token;
    return edge;
  }

  static TokenValue Value(uint64_t id, int16_t language = 26) {
    TokenValue value;
    value.token_id = id;
    value.language = language;
    return value;
  }

  TokenLattice token_lattice_{4};
  TokenSelectionManager manager_{&token_lattice_};
};

TEST_F(TokenSelectionTest, RangesMayNotOverlapSelections) {
  ASSERT_TRUE(manager_.SelectToken({0, 2}, Value(7)));
  EXPECT_FALSE(manager_.SelectToken({1, 3}, Value(8)));
  EXPECT_FALSE(manager_.IsRangeCompatible({1, 3}));
  EXPECT_TRUE(manager_.IsRangeCompatible({0, 2}));
  ASSERT_TRUE(manager_.SelectToken({2, 4}, Value(8)));
  EXPECT_FALSE(manager_.SelectToken({4, 6}, Value(9)));  // past the last vertex
  EXPECT_FALSE(manager_.IsRangeCompatible({0, 1}));     // (2, 4) starts after 1
  EXPECT_TRUE(manager_.IsTokenEdgeSelected(Edge(0, 2, 7)));
  EXPECT_FALSE(manager_.IsTokenEdgeSelected(Edge(0, 2, 9)));
  EXPECT_FALSE(manager_.IsTokenEdgeCompatible(Edge(0, 2, 9)));
  EXPECT_TRUE(manager_.IsTokenEdgeCompatible(Edge(4, 5, 9)));

  int next_vertex = -1;
  EXPECT_FALSE(manager_.UnselectRange({4, 5}, &next_vertex));
  ASSERT_TRUE(manager_.UnselectRange({1, 3}, &next_vertex));
  EXPECT_EQ(next_vertex, 1);
  EXPECT_FALSE(manager_.IsRangeSelected({0, 2}));
  EXPECT_FALSE(manager_.IsRangeSelected({2, 4}));
  EXPECT_TRUE(manager_.IsRangeCompatible({1, 3}));

  ASSERT_TRUE(manager_.SelectToken({3, 4}, Value(1)));
  manager_.ResetFrom(4);
  EXPECT_FALSE(manager_.IsRangeSelected({3, 4}));
}

TEST_F(TokenSelectionTest, ValuesAreStoredOnceAndNeverWithoutAnId) {
  ASSERT_TRUE(manager_.SelectToken({0, 2}, Value(0)));
  EXPECT_FALSE(manager_.IsRangeSelected({0, 2}));  // nothing valid held
  TokenValue renamed = Value(7);
  renamed.encoded_string = "other text";
  ASSERT_TRUE(manager_.SelectToken({0, 2}, Value(7)));
  ASSERT_TRUE(manager_.SelectToken({0, 2}, renamed));
  ASSERT_TRUE(manager_.SelectToken({0, 2}, Value(7, 3)));
  EXPECT_EQ(manager_.selections()[2].token_values.size(), 2u);
}

class JoinedInputStrings : public TokenStringProviderInterface {
 public:
  std::string GetTokenEdgeString(const TokenEdge& edge) const override {
    ++calls;
    return edge.end_vertex == 2 ? "ka" : "xx";
  }
  mutable int calls = 0;
};

TEST_F(TokenSelectionTest, TextSelectionCachesTheMatchedValue) {
  JoinedInputStrings provider;
  manager_.SetTokenStringProvider(&provider);
  ASSERT_TRUE(manager_.SelectTokenByString({0, 2}, "ka"));
  EXPECT_TRUE(manager_.IsRangeSelected({0, 2}));
  EXPECT_TRUE(manager_.IsTokenEdgeSelected(Edge(0, 2, 11)));
  EXPECT_EQ(provider.calls, 1);
  EXPECT_TRUE(manager_.IsTokenEdgeSelected(Edge(0, 2, 11)));
  EXPECT_EQ(provider.calls, 1);  // a plain value test now
  ASSERT_EQ(manager_.selections()[2].token_values.size(), 1u);
  EXPECT_EQ(manager_.selections()[2].token_values[0].token_id, 11u);
}

TEST(TokenStringProviderTest, NormalisedInputUsesTheDictionaryString) {
  InputDecoder input;
  proto::DecoderSetting setting;
  setting.set_max_input_lattice_in_edges(4);
  input.ResetDecoderSetting(setting);
  input.Push({{"k", 0, 0}}, 0);
  input.Push({{"a", 0, 0}}, 0);
  input.Push({{"n", 0, 0}}, 3);
  TablePathFactory<TokenEdge, InputLattice> paths(&input.input_lattice());
  paths.paths[{0, 2}] = {0, 0};
  paths.paths[{2, 3}] = {0};
  const BFSOnlyTokenDictionary dictionary({{"N", 5}}, 0, 26);
  const TokenStringProvider provider(paths, &dictionary);

  TokenEdge typed;
  typed.start_vertex = 0;
  typed.end_vertex = 2;
  typed.oid.token_id = 5;
  EXPECT_EQ(provider.GetTokenEdgeString(typed), "ka");
  TokenEdge normalised = typed;
  normalised.start_vertex = 2;
  normalised.end_vertex = 3;
  EXPECT_EQ(provider.GetTokenEdgeString(normalised), "N");
  normalised.oid.token_id = 6;  // the dictionary does not know it
  EXPECT_EQ(provider.GetTokenEdgeString(normalised), "n");
}

TEST(RangeLoggingStringTest, Format) {
  EXPECT_EQ(RangeLoggingString({3, 7}), "[3, 7]");
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
