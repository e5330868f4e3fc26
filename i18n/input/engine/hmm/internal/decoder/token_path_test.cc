#include "i18n/input/engine/hmm/internal/decoder/token_path.h"

#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/decoder/decoding_state.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using ::testing::ElementsAreArray;

// Saves the indices as the path of a new state ending at `end_vertex`, as a
// sub decoder does; the state's token_path is 0 when the path was refused.
DecodingState StateWithTokenPath(int end_vertex,
                                 const std::vector<short>& indices,
                                 TokenPathBuckets* buckets) {
  DecodingState state;
  state.end_vertex = static_cast<int16_t>(end_vertex);
  const int32_t offset =
      SaveTokenPath(end_vertex, indices.data(),
                    indices.data() + indices.size(), buckets);
  if (offset >= 0) {
    state.token_path = MakeTokenPath(offset, static_cast<int>(indices.size()));
  }
  return state;
}

std::vector<short> StoredTokenPath(const TokenPathBuckets& buckets,
                                   const DecodingState& state) {
  const short* indices = GetTokenPath(buckets, state);
  if (indices == nullptr) return {-1};
  return std::vector<short>(indices,
                            indices + TokenPathLength(state.token_path));
}

TEST(TokenPathTest, StatesKeepOffsetAndLengthInTheirEndVertexPool) {
  TokenPathBuckets buckets;
  const DecodingState two = StateWithTokenPath(3, {4, 0}, &buckets);
  const DecodingState one = StateWithTokenPath(3, {7}, &buckets);
  const DecodingState other = StateWithTokenPath(1, {2}, &buckets);

  EXPECT_EQ(TokenPathLength(one.token_path), 1);
  EXPECT_EQ(TokenPathOffset(one.token_path), 2);
  EXPECT_EQ(TokenPathOffset(two.token_path), 0);
  EXPECT_EQ(TokenPathOffset(other.token_path), 0);
  EXPECT_EQ(one.token_path, 0x01000002u);
  EXPECT_THAT(StoredTokenPath(buckets, one), ElementsAreArray({7}));
  EXPECT_THAT(StoredTokenPath(buckets, two), ElementsAreArray({4, 0}));
  EXPECT_THAT(StoredTokenPath(buckets, other), ElementsAreArray({2}));
}

TEST(TokenPathTest, ShrinkingKeepsThePathsOfEarlierVertices) {
  TokenPathBuckets buckets;
  const DecodingState at_2 = StateWithTokenPath(2, {1, 1, 0}, &buckets);
  const DecodingState at_4 = StateWithTokenPath(4, {3}, &buckets);
  const DecodingState at_5 = StateWithTokenPath(5, {0, 2}, &buckets);
  buckets.resize(4);
  EXPECT_THAT(StoredTokenPath(buckets, at_2), ElementsAreArray({1, 1, 0}));
  EXPECT_THAT(StoredTokenPath(buckets, at_4), ElementsAreArray({-1}));
  EXPECT_THAT(StoredTokenPath(buckets, at_5), ElementsAreArray({-1}));

  // A new path at a dropped vertex starts a new pool.
  const DecodingState again = StateWithTokenPath(4, {6}, &buckets);
  EXPECT_EQ(TokenPathOffset(again.token_path), 0);
  EXPECT_THAT(StoredTokenPath(buckets, at_2), ElementsAreArray({1, 1, 0}));
}

TEST(TokenPathTest, PathsTokenPathCannotDescribeAreRefused) {
  TokenPathBuckets buckets;
  const std::vector<short> longest(255, 1);
  const std::vector<short> too_long(256, 1);
  EXPECT_EQ(SaveTokenPath(1, too_long.data(),
                          too_long.data() + too_long.size(), &buckets),
            -1);
  EXPECT_EQ(buckets.pool_size(1), 0u);
  EXPECT_EQ(SaveTokenPath(1, longest.data(), longest.data() + longest.size(),
                          &buckets),
            0);
  const short index = 0;
  EXPECT_EQ(SaveTokenPath(-1, &index, &index + 1, &buckets), -1);

  // The last offset that fits 24 bits is taken; the next is not.
  const std::vector<short> filler(0xFFFFFF - 255, 0);
  ASSERT_EQ(buckets.SaveObjects(1, filler.data(), filler.data() + filler.size()),
            255);
  EXPECT_EQ(SaveTokenPath(1, &index, &index + 1, &buckets), 0xFFFFFF);
  EXPECT_EQ(SaveTokenPath(1, &index, &index + 1, &buckets), -1);
  EXPECT_EQ(buckets.pool_size(1), 0x1000000u);
}

TEST(TokenPathTest, ReadsOutsideThePoolGiveNothing) {
  TokenPathBuckets buckets;
  const DecodingState state = StateWithTokenPath(2, {5, 6}, &buckets);
  DecodingState beyond = state;
  beyond.token_path = MakeTokenPath(1, 2);
  DecodingState negative_vertex = state;
  negative_vertex.end_vertex = -2;
  EXPECT_EQ(GetTokenPath(buckets, beyond), nullptr);
  EXPECT_EQ(GetTokenPath(buckets, negative_vertex), nullptr);
  EXPECT_EQ(buckets.GetObjects(2, 2, 0), GetTokenPath(buckets, state) + 2);
  EXPECT_EQ(buckets.GetObjects(2, 3, 0), nullptr);
  EXPECT_EQ(buckets.GetObjects(9, 0, 0), nullptr);
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
