#include "i18n/input/engine/hmm/internal/decoder/candidate_score_comparator.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <limits>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/decoder/decoder_testing.h"
#include "i18n/input/engine/hmm/lib/lattice/lattice_best_path_to_end_recorder.h"
#include "i18n/input/engine/hmm/proto/decoder_setting.pb.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using decoder_testing::MakeTestState;
using ::testing::ElementsAre;

constexpr lib::lattice::Range kFillRange = {0, 4};

// Candidates over states that end where the test says, kept alive here.
class CandidateRankingTest : public ::testing::Test {
 protected:
  const DecodingState* State(int end, uint16_t flags = 0, float path = 0,
                             float word = 0, uint64_t entry_id = 1) {
    states_.push_back(MakeTestState(0, end, path, word, nullptr, 1, flags));
    states_.back().entry_id = entry_id;
    return &states_.back();
  }
  Candidate StateCandidate(CandidateType type, int end, uint16_t flags = 0) {
    return Candidate(type, State(end, flags));
  }
  // A Viterbi candidate of one path of `states` states ending at `end`.
  Candidate ViterbiCandidate(int end, int states) {
    paths_.emplace_back();
    ScoredStatePathVector::Path path;
    for (int i = 0; i < states; ++i) path.push_back(State(end));
    paths_.back().AddStatePath(path, 0);
    return Candidate(&paths_.back());
  }

  std::deque<DecodingState> states_;
  std::deque<ScoredStatePathVector> paths_;
};

TEST_F(CandidateRankingTest, FullRangeFirstStrategyClasses) {
  const CandidateScorerSettings defaults;
  const CandidateStrategyScorer strategy =
      CreateStrategyScorer(defaults, kFillRange, false, false);
  Candidate full_match = StateCandidate(proto::CandidateStatus::STATE, 4);
  full_match.set_full_match_single_token(true);
  const struct {
    Candidate candidate;
    int score;
  } cases[] = {
      {StateCandidate(proto::CandidateStatus::STATE, 4), 3},
      {StateCandidate(proto::CandidateStatus::STATE, 5), 3},
      {StateCandidate(proto::CandidateStatus::AUTO_COMPLETION, 4), 1},
      {StateCandidate(proto::CandidateStatus::CONFIDENT_TOKEN_PATH, 4), 6},
      {StateCandidate(proto::CandidateStatus::STATE, 3), 0},
      {StateCandidate(proto::CandidateStatus::CONFIDENT_TOKEN_PATH, 3), 0},
      {full_match, 5},
      {ViterbiCandidate(4, 1), 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(strategy(c.candidate), c.score)
        << c.candidate.type() << " to " << c.candidate.GetEndVertexIndex();
  }

  // Flag A favours one-word Viterbi paths, flag B every Viterbi candidate.
  const CandidateStrategyScorer a_and_b =
      CreateStrategyScorer(defaults, kFillRange, true, true);
  EXPECT_EQ(a_and_b(ViterbiCandidate(4, 1)), 5);
  EXPECT_EQ(a_and_b(ViterbiCandidate(4, 2)), 4);
  EXPECT_EQ(a_and_b(StateCandidate(proto::CandidateStatus::STATE, 4)), 3);

  CandidateScorerSettings token_paths_only;
  token_paths_only.full_range_boost_token_path_only = true;
  const CandidateStrategyScorer only =
      CreateStrategyScorer(token_paths_only, kFillRange, false, false);
  EXPECT_EQ(only(StateCandidate(proto::CandidateStatus::STATE, 4)), 0);
  EXPECT_EQ(only(ViterbiCandidate(4, 1)), 0);
  EXPECT_EQ(
      only(StateCandidate(proto::CandidateStatus::CONFIDENT_TOKEN_PATH, 4)), 6);
}

TEST_F(CandidateRankingTest, CompletionsMayEndOneVertexEarly) {
  LatticeBestPathToEndRecorder recorder(4);
  for (int v = 0; v < 4; ++v) {
    recorder.AddEdge(
        {static_cast<int16_t>(v), static_cast<int16_t>(v + 1), -1.0f});
  }
  CandidateScorerSettings settings;
  settings.word_separator_mode = true;
  const CandidateStrategyScorer strategy =
      CreateStrategyScorer(settings, kFillRange, false, false);
  const CandidateRankingScorer ranking =
      CreateRankingScorer(settings, kFillRange, &recorder);
  Candidate completion =
      StateCandidate(proto::CandidateStatus::AUTO_COMPLETION, 3);
  completion.set_ranking_score(-2.0f);
  Candidate state = StateCandidate(proto::CandidateStatus::STATE, 3);
  state.set_ranking_score(-2.0f);
  EXPECT_EQ(strategy(completion), 1);
  EXPECT_EQ(strategy(state), 0);
  // The completion is scored from vertex 4, the state from vertex 3.
  EXPECT_EQ(ranking(completion), -2.0f);
  EXPECT_EQ(ranking(state), -3.0f);

  const CandidateRankingScorer plain =
      CreateRankingScorer(CandidateScorerSettings(), kFillRange, &recorder);
  EXPECT_EQ(plain(completion), -3.0f);
  // Past the recorded lattice.
  Candidate beyond = StateCandidate(proto::CandidateStatus::STATE, 6);
  beyond.set_ranking_score(1.0f);
  EXPECT_EQ(plain(beyond), 1.0f - 10000.0f);
}

TEST_F(CandidateRankingTest, LongerRangeFirstAndSimpleRanking) {
  CandidateScorerSettings settings;
  settings.use_full_range_first_strategy = false;
  const lib::lattice::Range range = {1, 4};
  const CandidateStrategyScorer strategy =
      CreateStrategyScorer(settings, range, true, false);
  EXPECT_EQ(strategy(StateCandidate(proto::CandidateStatus::STATE, 3)), 2);
  EXPECT_EQ(strategy(StateCandidate(proto::CandidateStatus::STATE, 6)), 3);
  EXPECT_EQ(strategy(ViterbiCandidate(3, 1)), 3);
  EXPECT_EQ(strategy(ViterbiCandidate(3, 2)), 2);
  Candidate candidate = StateCandidate(proto::CandidateStatus::STATE, 3);
  candidate.set_ranking_score(-7.5f);
  EXPECT_EQ(CreateRankingScorer(settings, range, nullptr)(candidate), -7.5f);
}

TEST_F(CandidateRankingTest, CangjieFavoursConfidentSingleCharacters) {
  proto::DecoderSetting setting;
  setting.set_candidate_compare_strategy(
      proto::DecoderSetting::CANGJIE_COMPARE_STRATEGY);
  const CandidateScorerSettings settings = CandidateScorerSettingsOf(setting);
  ASSERT_TRUE(settings.cangjie_strategy);
  LatticeBestPathToEndRecorder recorder(4);
  recorder.AddEdge({0, 4, -1.0f});
  const CandidateStrategyScorer strategy =
      CreateStrategyScorer(settings, kFillRange, false, false);
  const CandidateRankingScorer ranking =
      CreateRankingScorer(settings, kFillRange, &recorder);

  Candidate confident(proto::CandidateStatus::STATE,
                      State(4, kStateAllEdgesSelected, -1.5f, -2.0f));
  confident.set_cached_string("\xE5\xAD\x97");  // one three-byte character
  Candidate completion(proto::CandidateStatus::AUTO_COMPLETION,
                       State(4, kStateAllEdgesSelected));
  completion.set_cached_string("a");
  Candidate two_characters(proto::CandidateStatus::STATE,
                           State(4, kStateAllEdgesSelected));
  two_characters.set_cached_string("ab");
  Candidate unconfident(proto::CandidateStatus::STATE, State(4));
  unconfident.set_cached_string("a");
  Candidate viterbi = ViterbiCandidate(4, 2);
  viterbi.set_cached_string("\xE5\xAD");  // cut short
  EXPECT_EQ(strategy(confident), 4);
  EXPECT_EQ(strategy(completion), 2);
  EXPECT_EQ(strategy(two_characters), 0);
  EXPECT_EQ(strategy(unconfident), 0);
  EXPECT_EQ(strategy(viterbi), 1);

  EXPECT_EQ(ranking(confident), -3.5f);
  unconfident.set_ranking_score(-1.0f);
  EXPECT_EQ(ranking(unconfident), -1.0f);
  Candidate early(proto::CandidateStatus::STATE,
                  State(0 + 3, kStateAllEdgesSelected, -1.5f, -2.0f));
  early.set_cached_string("a");
  early.set_ranking_score(-4.0f);
  EXPECT_EQ(ranking(early), -4.0f - 10000.0f);
}

TEST_F(CandidateRankingTest, TiesFallToRankingScoreThenSignedFingerprint) {
  const CandidateScoreComparator<EmptyStrategyScore, GetSimpleRankingScore>
      by_ranking{EmptyStrategyScore(), GetSimpleRankingScore()};
  Candidate negative(proto::CandidateStatus::STATE,
                     State(4, 0, 0, 0, 0x80000000u));
  Candidate positive(proto::CandidateStatus::STATE, State(4, 0, 0, 0, 1));
  EXPECT_TRUE(by_ranking(negative, positive));
  EXPECT_FALSE(by_ranking(positive, negative));
  EXPECT_FALSE(by_ranking(positive, positive));
  positive.set_ranking_score(1.0f);
  EXPECT_TRUE(by_ranking(positive, negative));

  // The general comparator: the strategy score first.
  const CandidateScoreComparator<CandidateStrategyScorer,
                                 CandidateRankingScorer>
      general(CreateStrategyScorer(CandidateScorerSettings(), kFillRange, false,
                                   false),
              GetSimpleRankingScore());
  const Candidate short_one = StateCandidate(proto::CandidateStatus::STATE, 3);
  EXPECT_TRUE(general(negative, short_one));
  EXPECT_FALSE(general(short_one, positive));
}

TEST_F(CandidateRankingTest, NaNScoresSortLastAndKeepTheOrder) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float scores[] = {-1.0f, nan, -3.0f, nan, -1.0f, -2.0f, nan};
  std::vector<Candidate> candidates;
  for (size_t i = 0; i < sizeof(scores) / sizeof(scores[0]); ++i) {
    candidates.push_back(StateCandidate(proto::CandidateStatus::STATE, 4));
    candidates.back().set_ranking_score(scores[i]);
    candidates.back().set_cached_string(std::to_string(i));
  }
  const CandidateScoreComparator<EmptyStrategyScore, GetSimpleRankingScore>
      by_ranking{EmptyStrategyScore(), GetSimpleRankingScore()};
  std::stable_sort(candidates.begin(), candidates.end(), by_ranking);
  std::vector<std::string> order;
  for (const Candidate& candidate : candidates) {
    order.push_back(candidate.cached_string());
  }
  EXPECT_THAT(order, ElementsAre("0", "4", "5", "2", "1", "3", "6"));
  EXPECT_EQ(CompareScoresNaNLast(nan, nan), 0);
  EXPECT_EQ(CompareScoresNaNLast(nan, -1e30f), 1);
  EXPECT_EQ(CompareScoresNaNLast(-1e30f, nan), -1);
}

TEST(CandidateScorerSettingsTest, ReadFromTheDecoderSetting) {
  proto::DecoderSetting setting;
  CandidateScorerSettings settings = CandidateScorerSettingsOf(setting);
  EXPECT_FALSE(settings.cangjie_strategy);
  EXPECT_TRUE(settings.use_full_range_first_strategy);
  EXPECT_TRUE(settings.boost_non_completion_candidates);
  EXPECT_TRUE(settings.boost_confident_token_path);
  EXPECT_FALSE(settings.word_separator_mode);
  EXPECT_FALSE(settings.full_range_boost_token_path_only);
  setting.set_use_full_range_first_strategy(false);
  setting.set_strategy_boost_non_completion(false);
  setting.set_strategy_boost_confident_path(false);
  setting.set_use_word_boundary_tags(true);
  setting.set_full_range_boost_confident_only(true);
  settings = CandidateScorerSettingsOf(setting);
  EXPECT_FALSE(settings.use_full_range_first_strategy);
  EXPECT_FALSE(settings.boost_non_completion_candidates);
  EXPECT_FALSE(settings.boost_confident_token_path);
  EXPECT_TRUE(settings.word_separator_mode);
  EXPECT_TRUE(settings.full_range_boost_token_path_only);
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
