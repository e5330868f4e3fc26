// Orders candidates by an integer strategy score, which sorts them into
// coarse classes (those reaching the end of the input first), then by a
// float ranking score inside a class, then by their own ranking score and
// last by fingerprint. Which scorers are used follows from the decoder
// setting.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_CANDIDATE_SCORE_COMPARATOR_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_CANDIDATE_SCORE_COMPARATOR_H_

#include <cstdint>
#include <functional>
#include <utility>

#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/decoder/candidate.h"
#include "i18n/input/engine/lib/internal/lattice.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class LatticeBestPathToEndRecorder;

namespace proto {
class DecoderSetting;
}  // namespace proto

using CandidateStrategyScorer = std::function<int(const Candidate&)>;
using CandidateRankingScorer = std::function<float(const Candidate&)>;

// -1 when `a` ranks first (the higher score), 1 when `b` does, 0 for equal
// scores. A NaN ranks after every number, so orders stay strict and weak.
int CompareScoresNaNLast(float a, float b);

template <typename StrategyScorer, typename RankingScorer>
class CandidateScoreComparator {
 public:
  CandidateScoreComparator(StrategyScorer strategy, RankingScorer ranking)
      : strategy_(std::move(strategy)), ranking_(std::move(ranking)) {}

  // True when `a` ranks before `b`. Scores are recomputed every time.
  bool operator()(const Candidate& a, const Candidate& b) const {
    const int strategy_a = strategy_(a);
    const int strategy_b = strategy_(b);
    if (strategy_a != strategy_b) return strategy_a > strategy_b;
    int order = CompareScoresNaNLast(ranking_(a), ranking_(b));
    if (order != 0) return order < 0;
    order = CompareScoresNaNLast(a.ranking_score(), b.ranking_score());
    if (order != 0) return order < 0;
    return static_cast<int32_t>(a.GetFingerprint()) <
           static_cast<int32_t>(b.GetFingerprint());
  }

 private:
  StrategyScorer strategy_;
  RankingScorer ranking_;
};

// 0 for a candidate that does not reach the range end, else 1 to 10 by its
// kind.
class FullRangeFirstStrategyScore {
 public:
  FullRangeFirstStrategyScore(const lib::lattice::Range& range,
                              bool single_word_path_bonus, bool viterbi_bonus,
                              bool non_completion_bonus, bool token_path_bonus,
                              bool completion_reaches_next_vertex,
                              bool token_path_only)
      : range_(range),
        single_word_path_bonus_(single_word_path_bonus),
        viterbi_bonus_(viterbi_bonus),
        non_completion_bonus_(non_completion_bonus),
        token_path_bonus_(token_path_bonus),
        completion_reaches_next_vertex_(completion_reaches_next_vertex),
        token_path_only_(token_path_only) {}

  int operator()(const Candidate& candidate) const;
  bool ShouldApplyFullRangeBoost(const Candidate& candidate) const;

 private:
  lib::lattice::Range range_;
  bool single_word_path_bonus_;
  bool viterbi_bonus_;
  bool non_completion_bonus_;
  bool token_path_bonus_;
  bool completion_reaches_next_vertex_;
  bool token_path_only_;
};

// The vertices of the range the candidate covers.
class GetLongerVertexRangeFirstStrategyScore {
 public:
  GetLongerVertexRangeFirstStrategyScore(const lib::lattice::Range& range,
                                         bool single_word_path_bonus)
      : range_(range), single_word_path_bonus_(single_word_path_bonus) {}

  int operator()(const Candidate& candidate) const;

 private:
  lib::lattice::Range range_;
  bool single_word_path_bonus_;
};

// Confident one-character candidates reaching the range end first. Reads
// the candidate's cached text.
class CangjieStrategyScore {
 public:
  explicit CangjieStrategyScore(const lib::lattice::Range& range)
      : range_(range) {}

  int operator()(const Candidate& candidate) const;

 private:
  lib::lattice::Range range_;
};

// Leaves the order to the ranking scores.
class EmptyStrategyScore {
 public:
  int operator()(const Candidate& candidate) const { return 0; }
};

// The candidate's ranking score plus the best score from its end to the
// end of the lattice: the best whole reading that starts with it.
class GetBestPathUnigramScore {
 public:
  // The recorder is not owned.
  GetBestPathUnigramScore(LatticeBestPathToEndRecorder* recorder,
                          bool completion_reaches_next_vertex)
      : recorder_(recorder),
        completion_reaches_next_vertex_(completion_reaches_next_vertex) {}

  float operator()(const Candidate& candidate) const;

 private:
  LatticeBestPathToEndRecorder* recorder_;
  bool completion_reaches_next_vertex_;
};

// A confident one-character candidate ending at the range end ranks by its
// state's path and word score; others as GetBestPathUnigramScore.
class CangjieRankingScore {
 public:
  CangjieRankingScore(LatticeBestPathToEndRecorder* recorder,
                      bool completion_reaches_next_vertex,
                      const lib::lattice::Range& range)
      : best_path_(recorder, completion_reaches_next_vertex), range_(range) {}

  float operator()(const Candidate& candidate) const;

 private:
  GetBestPathUnigramScore best_path_;
  lib::lattice::Range range_;
};

class GetSimpleRankingScore {
 public:
  float operator()(const Candidate& candidate) const {
    return candidate.ranking_score();
  }
};

// The candidate list's settings that choose and shape the scorers.
struct CandidateScorerSettings {
  bool cangjie_strategy = false;
  bool use_full_range_first_strategy = true;
  bool boost_non_completion_candidates = true;
  bool boost_confident_token_path = true;
  // Completions may end one vertex before the range end.
  bool word_separator_mode = false;
  bool full_range_boost_token_path_only = false;
};

CandidateScorerSettings CandidateScorerSettingsOf(
    const proto::DecoderSetting& setting);

// Flags A and B: prefer single-word paths and Viterbi candidates.
CandidateStrategyScorer CreateStrategyScorer(
    const CandidateScorerSettings& settings, const lib::lattice::Range& range,
    bool single_word_path_bonus, bool viterbi_bonus);
CandidateRankingScorer CreateRankingScorer(
    const CandidateScorerSettings& settings, const lib::lattice::Range& range,
    LatticeBestPathToEndRecorder* recorder);

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_CANDIDATE_SCORE_COMPARATOR_H_
