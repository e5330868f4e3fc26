#include "i18n/input/engine/hmm/internal/decoder/candidate_score_comparator.h"

#include <algorithm>
#include <cmath>

#include "i18n/input/engine/hmm/lib/lattice/lattice_best_path_to_end_recorder.h"
#include "i18n/input/engine/hmm/proto/decoder_setting.pb.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

// A confident state: no unselected token edge.
bool HasConfidentFirstState(const Candidate& candidate) {
  const DecodingState* first = candidate.GetFirstState();
  return first != nullptr && (first->flags & kStateAllEdgesSelected) != 0;
}

}  // namespace

int CompareScoresNaNLast(float a, float b) {
  const bool a_nan = std::isnan(a);
  const bool b_nan = std::isnan(b);
  if (a_nan || b_nan) return a_nan == b_nan ? 0 : (a_nan ? 1 : -1);
  if (a > b) return -1;
  if (a < b) return 1;
  return 0;
}

bool FullRangeFirstStrategyScore::ShouldApplyFullRangeBoost(
    const Candidate& candidate) const {
  if (token_path_only_ && !IsTokenPathCandidateType(candidate.type())) {
    return false;
  }
  return candidate.GetActualEndVertexIndex(completion_reaches_next_vertex_) >=
         range_.end;
}

int FullRangeFirstStrategyScore::operator()(const Candidate& candidate) const {
  if (!ShouldApplyFullRangeBoost(candidate)) return 0;
  const bool viterbi = candidate.IsViterbiCandidate();
  int score =
      single_word_path_bonus_ && viterbi && candidate.min_path_length() == 1
          ? 2
          : 1;
  if (viterbi_bonus_ && viterbi) score += 1;
  if (candidate.full_match_single_token()) score += 2;
  if (non_completion_bonus_ && !IsCompletionCandidateType(candidate.type())) {
    score += 2;
  }
  if (token_path_bonus_ && IsTokenPathCandidateType(candidate.type())) {
    score += 3;
  }
  return score;
}

int GetLongerVertexRangeFirstStrategyScore::operator()(
    const Candidate& candidate) const {
  const int covered =
      std::min(range_.end, candidate.GetEndVertexIndex()) - range_.start;
  const bool single_word_path = single_word_path_bonus_ &&
                                candidate.IsViterbiCandidate() &&
                                candidate.min_path_length() == 1;
  return covered + (single_word_path ? 1 : 0);
}

int CangjieStrategyScore::operator()(const Candidate& candidate) const {
  if (candidate.GetEndVertexIndex() >= range_.end &&
      IsSingleCharacterText(candidate.cached_string()) &&
      HasConfidentFirstState(candidate)) {
    return IsCompletionCandidateType(candidate.type()) ? 2 : 4;
  }
  return candidate.IsViterbiCandidate() ? 1 : 0;
}

float GetBestPathUnigramScore::operator()(const Candidate& candidate) const {
  // Without a recorder every candidate gets the same share: none.
  if (recorder_ == nullptr) return candidate.ranking_score();
  return candidate.ranking_score() +
         recorder_->GetBestScoreToEnd(candidate.GetActualEndVertexIndex(
             completion_reaches_next_vertex_));
}

float CangjieRankingScore::operator()(const Candidate& candidate) const {
  if (candidate.GetEndVertexIndex() == range_.end &&
      IsSingleCharacterText(candidate.cached_string()) &&
      HasConfidentFirstState(candidate)) {
    const DecodingState* first = candidate.GetFirstState();
    return first->path_score + first->word_score;
  }
  return best_path_(candidate);
}

CandidateScorerSettings CandidateScorerSettingsOf(
    const proto::DecoderSetting& setting) {
  CandidateScorerSettings settings;
  settings.cangjie_strategy = setting.candidate_compare_strategy() ==
                              proto::DecoderSetting::CANGJIE_COMPARE_STRATEGY;
  settings.use_full_range_first_strategy =
      setting.use_full_range_first_strategy();
  settings.boost_non_completion_candidates =
      setting.strategy_boost_non_completion();
  settings.boost_confident_token_path = setting.strategy_boost_confident_path();
  settings.word_separator_mode = setting.use_word_boundary_tags();
  settings.full_range_boost_token_path_only =
      setting.full_range_boost_confident_only();
  return settings;
}

CandidateStrategyScorer CreateStrategyScorer(
    const CandidateScorerSettings& settings, const lib::lattice::Range& range,
    bool single_word_path_bonus, bool viterbi_bonus) {
  if (settings.cangjie_strategy) return CangjieStrategyScore(range);
  if (settings.use_full_range_first_strategy) {
    return FullRangeFirstStrategyScore(
        range, single_word_path_bonus, viterbi_bonus,
        settings.boost_non_completion_candidates,
        settings.boost_confident_token_path, settings.word_separator_mode,
        settings.full_range_boost_token_path_only);
  }
  return GetLongerVertexRangeFirstStrategyScore(range, single_word_path_bonus);
}

CandidateRankingScorer CreateRankingScorer(
    const CandidateScorerSettings& settings, const lib::lattice::Range& range,
    LatticeBestPathToEndRecorder* recorder) {
  if (settings.cangjie_strategy) {
    return CangjieRankingScore(recorder, settings.word_separator_mode, range);
  }
  if (settings.use_full_range_first_strategy) {
    return GetBestPathUnigramScore(recorder, settings.word_separator_mode);
  }
  return GetSimpleRankingScore();
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
