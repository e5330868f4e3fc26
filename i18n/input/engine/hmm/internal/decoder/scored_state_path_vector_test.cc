#include "i18n/input/engine/hmm/internal/decoder/scored_state_path_vector.h"

#include <cmath>
#include <limits>
#include <vector>

#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/decoder/decoder_testing.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using decoder_testing::MakeTestState;
using decoder_testing::TableStateProvider;

TEST(ScoredStatePathVectorTest, FirstPathSetsTheScoreLaterOnesOnlyRaiseIt) {
  TableStateProvider provider;
  const DecodingState a = MakeTestState(1, 3, 0, 0, &provider);
  const DecodingState b = MakeTestState(3, 5, 0, 0, &provider);
  ScoredStatePathVector paths(10.0f);
  paths.AddStatePath({&a, &b}, -4.0f);
  EXPECT_EQ(paths.score(), -4.0f);
  paths.AddStatePath({&b}, -6.0f);
  EXPECT_EQ(paths.score(), -4.0f);
  paths.AddStatePath({&a}, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(paths.score(), -4.0f);
  paths.AddStatePath({&a}, -1.0f);
  EXPECT_EQ(paths.score(), -1.0f);
  ASSERT_EQ(paths.paths().size(), 4u);
  EXPECT_EQ(paths.GetStartVertexIndex(), 1);
  EXPECT_EQ(paths.GetEndVertexIndex(), 5);

  ScoredStatePathVector empty_first;
  empty_first.AddStatePath({}, 2.0f);
  EXPECT_EQ(empty_first.GetStartVertexIndex(), 0);
  EXPECT_EQ(empty_first.GetEndVertexIndex(), 0);
}

TEST(ScoredStatePathVectorTest, SingleSourceOfOneStatePaths) {
  TableStateProvider provider;
  const DecodingState none =
      MakeTestState(0, 1, 0, 0, &provider, 1, kStateSingleDataSource);
  const DecodingState three =
      MakeTestState(0, 1, 0, 0, &provider, 2, kStateSingleDataSource);
  const DecodingState four =
      MakeTestState(0, 1, 0, 0, &provider, 3, kStateSingleDataSource);
  const DecodingState mixed = MakeTestState(0, 1, 0, 0, &provider, 4, 0);
  provider.sources = {{&none, -1}, {&three, 3}, {&four, 4}, {&mixed, 3}};
  using Paths = std::vector<ScoredStatePathVector::Path>;
  const struct {
    Paths paths;
    bool allow_multi_state_paths;
    bool expected;
  } cases[] = {
      {{}, false, true},
      {{{&three, &four}}, false, false},
      {{{&three, &four}}, true, true},
      {{{&none}, {&three}}, false, true},
      {{{&three}, {&none}}, false, false},
      {{{&three}, {&three}, {&none, &four}}, true, true},
      {{{&three}, {&four}}, false, false},
      {{{&mixed}}, false, false},
      {{{}}, true, true},
  };
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
    ScoredStatePathVector vector;
    for (const auto& path : cases[i].paths) vector.AddStatePath(path, 0);
    EXPECT_EQ(vector.IsFromSingleSource(cases[i].allow_multi_state_paths),
              cases[i].expected)
        << "case " << i;
  }
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
