#include "i18n/input/engine/hmm/internal/decoder/decoding_state.h"

#include <string>
#include <vector>

#include "absl/strings/str_format.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/decoder/decoder_testing.h"
#include "i18n/input/engine/hmm/proto/runtime_status.pb.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using decoder_testing::MakeTestState;
using decoder_testing::TableStateProvider;

TEST(DecodingStateTest, DebugStringFormat) {
  DecodingState state = MakeTestState(1, 3, -1.5f, -2.25f, nullptr, 7);
  state.entry_id = 42;
  state.score = -0.5f;
  EXPECT_EQ(state.DebugString(),
            absl::StrFormat("(%p) sid:42 nid:     7 range:[  1-3  ] "
                            "s: -3.7500 gs: -1.5000 ws: -2.2500 ns:  -0.5000",
                            &state));
}

TEST(DecodingStateTest, QuestionsAboutTheWordGoToTheProvider) {
  TableStateProvider provider;
  DecodingState state = MakeTestState(0, 1, 0, 0, &provider);
  std::string word;
  uint16_t fingerprint = 0;
  EXPECT_FALSE(state.GetWord(&word));
  EXPECT_FALSE(state.IsAutoCompletion());

  provider.words[&state] = "haus";
  provider.types[&state] = proto::CandidateStatus::AUTO_COMPLETION;
  ASSERT_TRUE(state.GetWord(&word));
  EXPECT_EQ(word, "haus");
  ASSERT_TRUE(state.GetWordFingerprint(&fingerprint));
  EXPECT_EQ(fingerprint, 4);
  EXPECT_TRUE(state.IsAutoCompletion());

  const DecodingState orphan = MakeTestState(0, 1, 0, 0, nullptr);
  EXPECT_FALSE(orphan.GetWord(&word));
  EXPECT_FALSE(orphan.GetWordFingerprint(&fingerprint));
  EXPECT_FALSE(orphan.IsAutoCompletion());
}

TEST(DecodingStateScoreComparatorTest, ConfidentTokenPathFirstThenScore) {
  TableStateProvider provider;
  const DecodingState low_confident = MakeTestState(0, 1, -50, -50, &provider);
  const DecodingState high = MakeTestState(0, 1, 0, -1, &provider);
  const DecodingState middle = MakeTestState(0, 1, 0, -2, &provider);
  const DecodingState equal = MakeTestState(0, 1, -1, -1, &provider);
  const DecodingState orphan = MakeTestState(0, 1, 0, 0, nullptr);
  provider.types[&low_confident] = proto::CandidateStatus::CONFIDENT_TOKEN_PATH;
  const DecodingStateScoreComparator ranks_before;

  EXPECT_TRUE(ranks_before(low_confident, high));
  EXPECT_FALSE(ranks_before(high, low_confident));
  EXPECT_TRUE(ranks_before(low_confident, orphan));
  EXPECT_TRUE(ranks_before(high, middle));
  EXPECT_FALSE(ranks_before(middle, high));
  EXPECT_FALSE(ranks_before(middle, equal));
  EXPECT_FALSE(ranks_before(equal, middle));
  EXPECT_TRUE(ranks_before(orphan, high));

  // Two confident states are ranked by score again.
  DecodingState confident = MakeTestState(0, 1, 0, -1, &provider);
  provider.types[&confident] = proto::CandidateStatus::CONFIDENT_TOKEN_PATH;
  EXPECT_TRUE(ranks_before(confident, low_confident));
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
