#include "i18n/input/engine/hmm/internal/decoder/candidate.h"

#include <cstdint>
#include <limits>

#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/decoder/decoder_testing.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using decoder_testing::MakeTestState;
using decoder_testing::TableStateProvider;

// A state over (start, end) with flags, score and bias.
DecodingState CandidateTestState(TableStateProvider* provider, int start,
                                 int end, uint16_t flags, float score = 0,
                                 float bias = 0, uint32_t mask = 0) {
  DecodingState state = MakeTestState(start, end, 0, score, provider, 1, flags);
  state.hmm_score_bias = bias;
  state.data_source_mask = mask;
  return state;
}

TEST(CandidateTest, DefaultAndStateCandidates) {
  const Candidate none;
  EXPECT_EQ(none.type(), proto::CandidateStatus::VITERBI);
  EXPECT_EQ(none.ranking_score(), std::numeric_limits<float>::lowest());
  EXPECT_EQ(none.min_path_length(), 2147483647);
  EXPECT_EQ(none.GetStatePaths(), nullptr);

  TableStateProvider provider;
  DecodingState state =
      CandidateTestState(&provider, 2, 5,
                         kStateCorrectedToken | kStateEmoji |
                             kStateAnnotatable | kStateHasAlternativeScore,
                         -3.0f, 0.5f, 6);
  state.entry_id = 0xABCDEF0012345678ull;
  provider.sources[&state] = 4;
  const Candidate candidate(&state);
  EXPECT_EQ(candidate.type(), proto::CandidateStatus::STATE);
  EXPECT_EQ(candidate.GetDecodingState(), &state);
  EXPECT_EQ(candidate.GetStatePaths(), nullptr);
  EXPECT_EQ(candidate.ranking_score(), -2.5f);
  EXPECT_EQ(candidate.data_source_mask(), 6u);
  EXPECT_EQ(candidate.min_path_length(), 1);
  EXPECT_TRUE(candidate.corrected());
  EXPECT_TRUE(candidate.emoji());
  EXPECT_TRUE(candidate.emoji_annotatable());
  EXPECT_FALSE(candidate.dictionary_word());
  EXPECT_FALSE(candidate.all_edges_selected());
  EXPECT_TRUE(candidate.IsOOVCandidate());
  EXPECT_TRUE(candidate.IsFromUserDictionary());
  EXPECT_FALSE(candidate.IsFromSingleDataSource(true));
  EXPECT_EQ(candidate.GetPrimaryDataSource(), 4);
  EXPECT_EQ(candidate.GetStartVertexIndex(), 2);
  EXPECT_EQ(candidate.GetEndVertexIndex(), 5);
  EXPECT_EQ(candidate.GetFingerprint(), 0x12345678u);

  state.flags = kStateFullWord | kStateSingleDataSource;
  const Candidate word(proto::CandidateStatus::AUTO_COMPLETION, &state);
  EXPECT_TRUE(word.dictionary_word());
  EXPECT_FALSE(word.IsOOVCandidate());
  EXPECT_TRUE(word.IsFromSingleDataSource(false));
  EXPECT_EQ(word.GetActualEndVertexIndex(false), 5);
  EXPECT_EQ(word.GetActualEndVertexIndex(true), 6);
  EXPECT_EQ(candidate.GetActualEndVertexIndex(true), 5);
}

TEST(CandidateTest, PriorityByTypeCorrectionsAndInitials) {
  TableStateProvider provider;
  const DecodingState clean = CandidateTestState(&provider, 0, 1, 0);
  const DecodingState corrected =
      CandidateTestState(&provider, 0, 1, kStateCorrectedToken);
  const DecodingState initial =
      CandidateTestState(&provider, 0, 1, kStateUsesInitial);
  const struct {
    CandidateType type;
    const DecodingState* state;
    int priority;
  } state_cases[] = {
      {proto::CandidateStatus::STATE, &clean, 256},
      {proto::CandidateStatus::STATE, &initial, 0},
      {proto::CandidateStatus::STATE, &corrected, 0},
      {proto::CandidateStatus::AUTO_COMPLETION, &clean, 0},
      {proto::CandidateStatus::CONFIDENT_TOKEN_PATH, &clean, 4352},
      {proto::CandidateStatus::CONFIDENT_TOKEN_PATH, &initial, 4096},
  };
  for (const auto& c : state_cases) {
    EXPECT_EQ(Candidate(c.type, c.state).GetPriority(), c.priority)
        << c.type << " " << c.state->flags;
  }

  // Viterbi candidates: type 9 from a confident token path.
  ScoredStatePathVector clean_paths;
  Candidate token_path(&clean_paths);
  token_path.AddViterbiStatePath({&clean}, 0, true);
  EXPECT_EQ(token_path.type(),
            proto::CandidateStatus::CONFIDENT_TOKEN_PATH_VITERBI_CANDIDATE);
  EXPECT_EQ(token_path.GetPriority(), 4352);
  ScoredStatePathVector corrected_paths;
  Candidate corrected_path(&corrected_paths);
  corrected_path.AddViterbiStatePath({&corrected}, 0, true);
  EXPECT_TRUE(corrected_path.corrected());
  EXPECT_EQ(corrected_path.GetPriority(), 4096);
  // Type 9 never counts initials; type 1 does, on any state.
  ScoredStatePathVector initial_paths;
  Candidate initial_path(&initial_paths);
  initial_path.AddViterbiStatePath({&clean, &initial}, 0, true);
  EXPECT_FALSE(initial_path.ContainsInitialToken());
  initial_path.UpdateViterbiCandidateType();
  EXPECT_EQ(initial_path.type(), proto::CandidateStatus::VITERBI);
  EXPECT_TRUE(initial_path.ContainsInitialToken());
  EXPECT_EQ(initial_path.GetPriority(), 0);
}

TEST(CandidateTest, ViterbiSummaryOverPaths) {
  TableStateProvider provider;
  const DecodingState a = CandidateTestState(
      &provider, 0, 2, kStateAllEdgesSelected | kStateFullWord, -1, 1.0f, 1);
  const DecodingState b =
      CandidateTestState(&provider, 2, 3, kStateAllEdgesSelected, -1, 3.0f, 2);
  const DecodingState c = CandidateTestState(
      &provider, 0, 3, kStateAnnotatable | kStateFullWord, -1, 0, 4);
  const DecodingState completion =
      CandidateTestState(&provider, 0, 3, kStateAllEdgesSelected, -1, 0, 8);
  provider.types[&completion] = proto::CandidateStatus::AUTO_COMPLETION;

  ScoredStatePathVector paths;
  paths.AddStatePath({&a, &b}, -5.0f);
  paths.AddStatePath({&c}, -7.0f);
  paths.AddStatePath({&completion}, -9.0f);
  const Candidate candidate(&paths);
  EXPECT_EQ(candidate.type(), proto::CandidateStatus::VITERBI);
  // The score plus the mean bias of the first path.
  EXPECT_EQ(candidate.ranking_score(), -5.0f + 2.0f);
  EXPECT_EQ(candidate.min_path_length(), 1);
  EXPECT_EQ(candidate.data_source_mask(), 4u | 8u);
  EXPECT_TRUE(candidate.dictionary_word());
  EXPECT_TRUE(candidate.emoji_annotatable());
  EXPECT_FALSE(candidate.emoji());
  EXPECT_TRUE(candidate.all_edges_selected());
  EXPECT_FALSE(candidate.corrected());
  EXPECT_FALSE(candidate.IsOOVCandidate());
  EXPECT_EQ(candidate.GetStartVertexIndex(), 0);
  EXPECT_EQ(candidate.GetEndVertexIndex(), 3);

  // Only the completion's path is all selected: that does not count.
  ScoredStatePathVector other_paths;
  other_paths.AddStatePath({&c}, -1.0f);
  other_paths.AddStatePath({&completion}, -1.0f);
  EXPECT_FALSE(Candidate(&other_paths).all_edges_selected());
}

TEST(CandidateTest, CompletionPathsMakeTypeSixUntilAnotherPathComes) {
  TableStateProvider provider;
  const DecodingState completion = CandidateTestState(&provider, 0, 2, 0);
  const DecodingState word =
      CandidateTestState(&provider, 0, 2, kStateFullWord, -2.0f, 0.5f, 16);
  provider.types[&completion] = proto::CandidateStatus::AUTO_COMPLETION;
  ScoredStatePathVector paths;
  paths.AddStatePath({&completion}, -4.0f);
  Candidate candidate(&paths);
  EXPECT_EQ(candidate.type(), proto::CandidateStatus::VITERBI_AUTO_COMPLETION);
  EXPECT_FALSE(candidate.ContainsInitialToken());
  EXPECT_TRUE(candidate.IsOOVCandidate());
  // A confident token path ending in a completion does not make type 9.
  candidate.AddViterbiStatePath({&completion}, -6.0f, true);
  EXPECT_EQ(candidate.type(), proto::CandidateStatus::VITERBI_AUTO_COMPLETION);

  candidate.AddDecodingState(word);
  EXPECT_EQ(candidate.type(), proto::CandidateStatus::VITERBI);
  EXPECT_EQ(paths.score(), -2.0f);
  EXPECT_EQ(candidate.ranking_score(), -1.5f);
  EXPECT_EQ(candidate.data_source_mask(), 16u);
  EXPECT_TRUE(candidate.dictionary_word());
  EXPECT_EQ(candidate.min_path_length(), 1);

  // A NaN path score keeps the ranking score.
  candidate.AddViterbiStatePath({&word, &word},
                                std::numeric_limits<float>::quiet_NaN(), false);
  EXPECT_EQ(candidate.ranking_score(), -1.5f);
}

TEST(CandidateTest, PrimarySourceAndUserDictionaryOfViterbiCandidates) {
  TableStateProvider provider;
  const DecodingState a = CandidateTestState(&provider, 0, 1, 0);
  const DecodingState b = CandidateTestState(
      &provider, 0, 1, kStateHasAlternativeScore | kStateSingleDataSource);
  provider.sources = {{&a, 1}, {&b, 2}};
  ScoredStatePathVector long_paths;
  long_paths.AddStatePath({&a, &a}, 0);
  const Candidate long_candidate(&long_paths);
  EXPECT_EQ(long_candidate.GetPrimaryDataSource(), -1);
  EXPECT_FALSE(long_candidate.IsFromUserDictionary());
  EXPECT_FALSE(long_candidate.IsFromSingleDataSource(false));
  EXPECT_TRUE(long_candidate.IsFromSingleDataSource(true));

  ScoredStatePathVector paths;
  paths.AddStatePath({&a, &a}, 0);
  paths.AddStatePath({&b}, 0);
  const Candidate candidate(&paths);
  EXPECT_EQ(candidate.GetPrimaryDataSource(), 2);
  EXPECT_TRUE(candidate.IsFromUserDictionary());
  EXPECT_EQ(
      Candidate(proto::CandidateStatus::STATE, nullptr).GetPrimaryDataSource(),
      -1);
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
