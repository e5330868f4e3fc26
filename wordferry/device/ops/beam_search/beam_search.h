// The CPU beam search that both neural model families drive step by step.
//
//   BeamSearch search;
//   RETURN_IF_ERROR(search.Initialize(max_src_len, max_steps, params));
//   for (int step = 0; step < max_steps; ++step) {
//     ... run one network step over R = batch_size * num_hyps_per_beam rows
//     ASSIGN_OR_RETURN(bool done, search.Step(step, lengths, end_allowed,
//                                             log_probs, atten_probs,
//                                             &next_ids, &parent_ids));
//     if (done) break;
//     ... feed next_ids; new row r continues old row parent_ids[r]
//   }
//   auto hypotheses = search.GetTopHypotheses();
//
// Rows are laid out beam-minor: row r belongs to beam r % batch_size and is
// the (r / batch_size)-th best of it. Live rows compete on their cumulative
// log-probability; finished hypotheses on a length- and coverage-normalised
// score. One instance serves one thread.
#ifndef WORDFERRY_DEVICE_OPS_BEAM_SEARCH_BEAM_SEARCH_H_
#define WORDFERRY_DEVICE_OPS_BEAM_SEARCH_BEAM_SEARCH_H_

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/types/span.h"
#include "wordferry/device/ops/beam_search/beam_search_params.pb.h"

namespace wordferry {
namespace device {
namespace ops {

class BeamSearch {
 public:
  // One search row.
  struct Hyp {
    int32_t beam_id = 0;
    // The row of the previous step this row extends.
    int32_t parent_row = 0;
    int32_t token_id = 0;
    float local_score = 0;
    // Parent's global score plus local_score.
    float global_score = 0;

    std::string DebugString() const;
  };

  // One finished hypothesis.
  struct Hypothesis {
    int32_t beam_id = 0;
    // Tokens, first step first; the last is the end token.
    std::vector<int32_t> seq_ids;
    // local_score of each token.
    std::vector<float> scores;
    float normalized_score = 0;
    // Per token, attention over the beam's source positions.
    std::vector<std::vector<float>> atten_probs;

    std::string DebugString() const;
  };

  // Rows: higher global score, then lower token id, then lower parent row.
  struct HigherScore {
    bool operator()(const Hyp& a, const Hyp& b) const {
      if (a.global_score != b.global_score) {
        return a.global_score > b.global_score;
      }
      if (a.token_id != b.token_id) return a.token_id < b.token_id;
      return a.parent_row < b.parent_row;
    }
  };
  // Finished hypotheses: higher normalised score, then fewer tokens. A NaN
  // score (from NaN attention) ranks below every number, so the order stays
  // a strict weak order for the sorts.
  struct BetterTerminatedHyp {
    bool operator()(const Hypothesis& a, const Hypothesis& b) const;
  };
  struct ExtractGlobalScore {
    float operator()(const Hyp& hyp) const { return hyp.global_score; }
  };
  struct ExtractNormalizedScore {
    float operator()(const Hypothesis& hyp) const {
      return hyp.normalized_score;
    }
  };

  // A bounded best-k collector that prunes lazily: it keeps up to 2k items
  // and cuts back to k by a partial selection.
  template <typename T, typename Compare, typename Extract>
  class TopK {
   public:
    explicit TopK(int k) : k_(k) {}

    // Offers an item; returns the score an item must reach to be kept (the
    // k-th best once pruned, else the lowest finite float).
    float Add(T item) {
      if (pruned_ && !compare_(item, items_[k_ - 1])) {
        return extract_(items_[k_ - 1]);
      }
      items_.push_back(std::move(item));
      if (items_.size() >= 2 * static_cast<size_t>(k_)) Shrink();
      return pruned_ ? extract_(items_[k_ - 1])
                     : std::numeric_limits<float>::lowest();
    }

    // Keeps the k best items, the k-th best at position k - 1.
    void Shrink() {
      std::nth_element(items_.begin(), items_.begin() + (k_ - 1),
                       items_.end(), compare_);
      items_.resize(k_);
      pruned_ = true;
    }

    int k() const { return k_; }
    bool pruned() const { return pruned_; }
    size_t size() const { return items_.size(); }
    const std::vector<T>& items() const { return items_; }
    std::vector<T>* mutable_items() { return &items_; }

   private:
    int32_t k_;
    Compare compare_;
    Extract extract_;
    bool pruned_ = false;
    std::vector<T> items_;
  };

  // Bytes the step history (rows and attention of every step) may take.
  static constexpr uint64_t kMaxHistoryBytes = uint64_t{2} << 30;

  // What the search's memory layout depends on: batch_size,
  // num_hyps_per_beam and max_src_len at least 1, max_steps not negative,
  // the row tables addressable, a history within kMaxHistoryBytes, and no
  // positive lm_weight (no caller has language-model scores).
  // INVALID_ARGUMENT naming the field otherwise.
  static absl::Status CheckSettings(int max_src_len, int max_steps,
                                    const BeamSearchParams& params);

  // Checks the settings, then sizes the tables and resets the finished
  // hypotheses. May be called again to reuse the object.
  absl::Status Initialize(int max_src_len, int max_steps,
                          const BeamSearchParams& params);

  // Expands the R live rows by `log_probs` (R x V, row-major) and records
  // `atten_probs` (R x max_src_len, or empty). `lengths` holds the source
  // length of every beam, 0 marking an empty slot. Fills `next_ids` and
  // `parent_ids` (may be null) with R entries; returns true when done.
  // RESOURCE_EXHAUSTED once step reaches max_steps, INVALID_ARGUMENT for
  // inputs of the wrong shape; either leaves everything unchanged.
  absl::StatusOr<bool> Step(int step, absl::Span<const int> lengths,
                            const std::vector<bool>& end_allowed,
                            absl::Span<const float> log_probs,
                            absl::Span<const float> atten_probs,
                            std::vector<int>* next_ids,
                            std::vector<int>* parent_ids);

  // One expansion: the R best new rows into `top` (rank q of beam b at
  // b + batch_size * q) and per old row at most one finished candidate.
  // `hyps` must hold R rows and `end_allowed` R flags (fatal otherwise).
  void ComputeTopK(const std::vector<bool>& end_allowed,
                   absl::Span<const float> log_probs,
                   absl::Span<const float> lm_scores, bool first_step,
                   absl::Span<const Hyp> hyps, std::vector<Hyp>* top,
                   std::vector<std::pair<Hyp, bool>>* terminated);

  // Builds the finished hypothesis ending in `last` at `step`, for a beam of
  // source length `src_len`, and returns its normalised score.
  float AssembleHypothesis(int step, int src_len, const Hyp& last,
                           absl::Span<const float> atten_probs,
                           Hypothesis* hypothesis);

  // Per beam, up to num_hyps_per_beam finished hypotheses, best first.
  std::vector<std::vector<Hypothesis>> GetTopHypotheses();

  // Adds weight x lm_scores[R * parent_row + token_id] to the row's scores;
  // nothing unless weight > 0.
  void RescoreWithLM(absl::Span<const float> lm_scores, float weight,
                     Hyp* hyp);

 private:
  using RowCollector = TopK<Hyp, HigherScore, ExtractGlobalScore>;
  using FinishedCollector =
      TopK<Hypothesis, BetterTerminatedHyp, ExtractNormalizedScore>;

  absl::Status CheckStepInputs(int step, absl::Span<const int> lengths,
                               const std::vector<bool>& end_allowed,
                               absl::Span<const float> log_probs,
                               absl::Span<const float> atten_probs,
                               const std::vector<int>* next_ids) const;

  int32_t max_src_len_ = 0;
  int32_t max_steps_ = 0;
  BeamSearchParams params_;
  int32_t num_hyps_ = 0;
  float length_penalty_exponent_ = 0;
  float coverage_penalty_weight_ = 0;
  // [s][r]: row r as it stood after step s.
  std::vector<std::vector<Hyp>> hyps_history_;
  std::vector<float> best_finished_score_;
  // [s][p * max_src_len]: the attention the network produced for row p at
  // step s.
  std::vector<std::vector<float>> atten_history_;
  std::vector<FinishedCollector> finished_;
  // Per-step scratch, kept to avoid reallocating.
  std::vector<Hyp> live_rows_;
  std::vector<Hyp> top_;
  std::vector<std::pair<Hyp, bool>> terminated_;
};

}  // namespace ops
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_OPS_BEAM_SEARCH_BEAM_SEARCH_H_
