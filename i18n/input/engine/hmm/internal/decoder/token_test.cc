#include "i18n/input/engine/hmm/internal/decoder/token.h"

#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/decoder/decoder_testing.h"
#include "i18n/input/engine/hmm/internal/decoder/input_decoder.h"
#include "i18n/input/engine/hmm/internal/decoder/token_decoder_base.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using decoder_testing::MakeTestState;
using decoder_testing::TablePathFactory;

// Input "k a n a" (each step with a second, unconfident reading), token
// edges "ka" over 0-2 and "na" over 2-4, and a state over both.
class TokenBuilderTest : public ::testing::Test {
 protected:
  TokenBuilderTest() {
    proto::DecoderSetting setting;
    setting.set_max_input_lattice_in_edges(4);
    input_.ResetDecoderSetting(setting);
    for (const char* step : {"k", "a", "n", "a"}) {
      input_.Push({{step, -1.0f, 0}, {"q", -2.0f, 0}}, 0);
    }
    ka_ = AddTokenEdge(0, 2, uint64_t{1} << 21 | 3, false);
    na_ = AddTokenEdge(2, 4, 4, true);
    input_paths_.paths[{0, 2}] = {0, 0};
    input_paths_.paths[{2, 4}] = {1, 0};  // the unconfident "q", then "n"
    state_paths_.paths[{0, 4}] = {0, 0};
  }

  TokenEdge AddTokenEdge(int start, int end, uint64_t id, bool partial) {
    TokenEdge edge;
    edge.start_vertex = static_cast<int16_t>(start);
    edge.end_vertex = static_cast<int16_t>(end);
    edge.token.token_id = id;
    edge.token.partial_match = partial;
    edge.token.language = 5;
    edge.oid = edge.token;
    edge.flags = kTokenEdgeConfident;
    token_lattice_.AddEdge(edge);
    return edge;
  }

  InputDecoder input_;
  TokenLattice token_lattice_{4};
  TablePathFactory<TokenEdge, InputLattice> input_paths_{&input_.input_lattice()};
  TablePathFactory<DecodingState, TokenLattice> state_paths_{&token_lattice_};
  TokenSelectionManager selections_{&token_lattice_};
  TokenBuilder builder_{&input_.input_lattice(), &token_lattice_,
                        &input_paths_,           &state_paths_,
                        &selections_,            nullptr};
  TokenEdge ka_;
  TokenEdge na_;
};

TEST_F(TokenBuilderTest, StateGivesItsTokensInInputOrder) {
  ASSERT_TRUE(selections_.SelectToken({0, 2}, ka_.token));
  std::vector<Token> tokens;
  builder_.GetTokensFromDecodingState(MakeTestState(0, 4, 0, 0, nullptr),
                                      &tokens);
  ASSERT_EQ(tokens.size(), 2u);
  EXPECT_EQ(tokens[0].GetString(false), "ka");
  EXPECT_EQ(tokens[1].GetString(false), "nq");
  EXPECT_EQ(tokens[1].GetString(true), "na");
  EXPECT_EQ(tokens[0].range.end, 2);
  EXPECT_EQ(tokens[1].range.start, 2);
  EXPECT_TRUE(tokens[0].selected);
  EXPECT_FALSE(tokens[1].selected);
  EXPECT_TRUE(tokens[0].confident);
  EXPECT_EQ(tokens[0].initial_bits, kTokenIsInitial | kTokenExpandedFromInitial);
  EXPECT_EQ(tokens[1].initial_bits, 0);
  EXPECT_EQ(tokens[1].id, 4u);
  EXPECT_EQ(tokens[1].language, 5);
  EXPECT_FALSE(tokens[0].IsSpatialCorrection());
  EXPECT_TRUE(tokens[1].IsSpatialCorrection());
}

TEST_F(TokenBuilderTest, SingleNonPrefixMatchedToken) {
  const DecodingState whole = MakeTestState(0, 4, 0, 0, nullptr);
  EXPECT_TRUE(builder_.ContainsSingleNonPrefixMatchedToken(0, whole));
  EXPECT_FALSE(builder_.ContainsSingleNonPrefixMatchedToken(2, whole));
  state_paths_.paths[{2, 4}] = {0};
  const DecodingState tail = MakeTestState(2, 4, 0, 0, nullptr);
  EXPECT_FALSE(builder_.ContainsSingleNonPrefixMatchedToken(2, tail));

  const lib::lattice::Path<DecodingState> path = {&whole};
  EXPECT_TRUE(builder_.ContainsSingleNonPrefixMatchedToken(0, path));
  EXPECT_FALSE(builder_.ContainsSingleNonPrefixMatchedToken(4, path));
  EXPECT_FALSE(builder_.ContainsSingleNonPrefixMatchedToken(
      0, lib::lattice::Path<DecodingState>()));
}

TEST_F(TokenBuilderTest, TokenOverARangeReadsTheBestInputs) {
  const Token token(builder_, {1, 3});
  EXPECT_EQ(token.GetString(false), "an");
  EXPECT_EQ(token.GetInputType(), 0);
}

TEST(TokenTest, SpatialCorrectionNeedsTypedUnconfidentInput) {
  const InputEdge confident(0, 0, true, 0, "a", "a", 0, 1);
  const InputEdge unsure(0, 0, false, 0, "b", "a", 1, 2);
  const InputEdge normalised(0, 0, false, 3, "c", "", 0, 1);
  struct Case {
    std::vector<InputUnit> units;
    bool expected;
  };
  const Case cases[] = {
      {{}, false},
      {{{&normalised}, {&unsure}}, false},
      {{{&confident}, {&unsure}}, true},
      {{{&confident}, {&confident}}, false},
  };
  for (const Case& c : cases) {
    Token token;
    token.input_units = c.units;
    EXPECT_EQ(token.IsSpatialCorrection(), c.expected) << c.units.size();
  }
  EXPECT_EQ(InputUnit{&unsure}.GetString(true), "a");
  EXPECT_EQ(InputUnit{&unsure}.GetString(false), "b");
  EXPECT_EQ(InputUnit{}.GetString(true), "");
}

TEST(TokenUtilsTest, IdBits) {
  const uint64_t id = (uint64_t{5} << 29) | (uint64_t{1} << 28) |
                      (uint64_t{1} << 26) | (uint64_t{1} << 24) | 7;
  EXPECT_TRUE(token_utils::IsUnknown(id));
  EXPECT_TRUE(token_utils::IsNotJoinable(id));
  EXPECT_TRUE(token_utils::IsSingleTargetCharacter(id));
  EXPECT_FALSE(token_utils::IsInitial(id));
  EXPECT_TRUE(token_utils::IsInitial(uint64_t{1} << 21));
  EXPECT_EQ(token_utils::GetCategory(id), 5);
}

TEST(TokenDecoderRegistryTest, NothingRegisteredIsAClearError) {
  // The product registers no token decoder of its own; the one listed comes
  // with the decoder testing library this test links.
  EXPECT_THAT(util_registration::internal::GetRegistry<
                  TokenDecoderBaseRegisterer::Creator>()
                  ->GetNames(),
              ::testing::ElementsAre("TestTokenDecoder"));
  proto::TokenDecoderSetting setting;
  EXPECT_EQ(setting.token_decoder_name(), "TokenDecoder");
  const auto decoder =
      CreateTokenDecoder(nullptr, nullptr, nullptr, nullptr, setting);
  EXPECT_EQ(decoder.status().code(), absl::StatusCode::kNotFound);
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
