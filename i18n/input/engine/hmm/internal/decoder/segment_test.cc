#include "i18n/input/engine/hmm/internal/decoder/segment.h"

#include <vector>

#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/decoder/decoder_testing.h"
#include "i18n/input/engine/hmm/internal/decoder/input_decoder.h"
#include "i18n/input/engine/hmm/internal/decoder/state_selection_manager.h"
#include "i18n/input/engine/hmm/proto/runtime_status.pb.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using decoder_testing::MakeTestState;
using decoder_testing::TablePathFactory;
using decoder_testing::TableStateProvider;

// Input "h i y a", token edges "hi" (0-2) and "ya" (2-4), and a state "hiya"
// over both.
class SegmentBuilderTest : public ::testing::Test {
 protected:
  SegmentBuilderTest() {
    proto::DecoderSetting setting;
    setting.set_max_input_lattice_in_edges(4);
    input_.ResetDecoderSetting(setting);
    for (const char* step : {"h", "i", "y", "a"})
      input_.Push({{step, -1, 0}}, 0);
    for (int start : {0, 2}) {
      TokenEdge edge;
      edge.start_vertex = static_cast<int16_t>(start);
      edge.end_vertex = static_cast<int16_t>(start + 2);
      edge.token.token_id = 7 + start;
      edge.oid = edge.token;
      token_lattice_.AddEdge(edge);
      input_paths_.paths[{start, start + 2}] = {0, 0};
    }
    state_paths_.paths[{0, 4}] = {0, 0};
    state_ = MakeTestState(0, 4, -1, -2, &provider_);
    provider_.words[&state_] = "hiya";
    states_.AddEdge(state_);
    selections_.ResetMaxInEdgeNum(4);
  }

  InputDecoder input_;
  TokenLattice token_lattice_{4};
  DecodingStateLattice states_{4};
  TablePathFactory<TokenEdge, InputLattice> input_paths_{
      &input_.input_lattice()};
  TablePathFactory<DecodingState, TokenLattice> state_paths_{&token_lattice_};
  TokenBuilder tokens_{&input_.input_lattice(), &token_lattice_, &input_paths_,
                       &state_paths_,           nullptr,         nullptr};
  StateSelectionManager selections_{&states_};
  SegmentBuilder builder_{&selections_, &tokens_};
  TableStateProvider provider_;
  DecodingState state_;
};

TEST_F(SegmentBuilderTest, RangeSegmentHasOneTokenAndNoState) {
  Segment segment(builder_, lib::lattice::Range{1, 4});
  EXPECT_EQ(segment.state(), nullptr);
  EXPECT_EQ(segment.range().start, 1);
  EXPECT_EQ(segment.range().end, 4);
  EXPECT_FALSE(segment.convertible());
  EXPECT_FALSE(segment.converted());
  EXPECT_FALSE(segment.targeted());
  EXPECT_TRUE(segment.IsTokenFullyMatched());
  EXPECT_EQ(segment.converted_string(), "");
  ASSERT_EQ(segment.tokens().size(), 1u);
  EXPECT_EQ(segment.tokens()[0].GetString(false), "iya");

  // Rebuilding from a range keeps the text given before.
  segment.set_converted_string("x");
  segment.set_targeted(true);
  builder_.GetSegmentFromRange({0, 1}, &segment);
  EXPECT_EQ(segment.converted_string(), "x");
  EXPECT_FALSE(segment.targeted());
  EXPECT_EQ(segment.tokens().size(), 1u);
}

TEST_F(SegmentBuilderTest, StateSegmentCarriesRangeWordTokensAndSelection) {
  Segment segment(builder_, lib::lattice::Range{1, 2});
  builder_.GetSegmentFromDecodingState(state_, &segment);
  EXPECT_EQ(segment.state(), &state_);
  EXPECT_EQ(segment.range().start, 0);
  EXPECT_EQ(segment.range().end, 4);
  EXPECT_TRUE(segment.convertible());
  EXPECT_FALSE(segment.converted());
  EXPECT_EQ(segment.converted_string(), "hiya");
  ASSERT_EQ(segment.tokens().size(), 2u);
  EXPECT_EQ(segment.tokens()[0].GetString(false), "hi");
  EXPECT_EQ(segment.tokens()[1].GetString(false), "ya");

  int first_end = 0;
  ASSERT_TRUE(selections_.Select(state_, &first_end));
  EXPECT_TRUE(Segment(builder_, state_).converted());
}

TEST_F(SegmentBuilderTest, CompletionStatesAreNotFullyMatched) {
  const struct {
    proto::CandidateStatus_Type type;
    bool fully_matched;
  } cases[] = {{proto::CandidateStatus::STATE, true},
               {proto::CandidateStatus::AUTO_COMPLETION, false},
               {proto::CandidateStatus::VITERBI_AUTO_COMPLETION, false},
               {proto::CandidateStatus::CONFIDENT_TOKEN_PATH, true}};
  for (const auto& c : cases) {
    provider_.types[&state_] = c.type;
    EXPECT_EQ(Segment(builder_, state_).IsTokenFullyMatched(), c.fully_matched)
        << c.type;
  }
  EXPECT_TRUE(Segment().IsTokenFullyMatched());
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
