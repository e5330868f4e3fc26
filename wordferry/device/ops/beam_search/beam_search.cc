#include "wordferry/device/ops/beam_search/beam_search.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "absl/log/check.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_format.h"
#include "absl/strings/str_join.h"
#include "util/task/status_builder.h"

namespace wordferry {
namespace device {
namespace ops {
namespace {

// Starting best finished score of every beam: -1e36.
constexpr float kNoFinishedScore = -1e36f;

// Prints a float so that it reads back exactly.
std::string ExactFloat(float value) { return absl::StrFormat("%.9g", value); }

}  // namespace

std::string BeamSearch::Hyp::DebugString() const {
  return absl::StrCat(beam_id, " ", parent_row, " ", token_id, " ",
                      ExactFloat(local_score), " ", ExactFloat(global_score));
}

std::string BeamSearch::Hypothesis::DebugString() const {
  return absl::StrCat("beam_id = ", beam_id, ", seq_ids = [",
                      absl::StrJoin(seq_ids, ","), "], scores = [",
                      absl::StrJoin(scores, ","),
                      "], normalized_score = ", ExactFloat(normalized_score));
}

bool BeamSearch::BetterTerminatedHyp::operator()(const Hypothesis& a,
                                                 const Hypothesis& b) const {
  const bool a_nan = std::isnan(a.normalized_score);
  const bool b_nan = std::isnan(b.normalized_score);
  if (a_nan != b_nan) return b_nan;
  if (!a_nan && a.normalized_score != b.normalized_score) {
    return a.normalized_score > b.normalized_score;
  }
  return a.seq_ids.size() < b.seq_ids.size();
}

absl::Status BeamSearch::CheckSettings(int max_src_len, int max_steps,
                                       const BeamSearchParams& params) {
  if (params.batch_size() < 1) {
    return util::InvalidArgumentErrorBuilder()
           << "Beam search batch_size must be at least 1; got "
           << params.batch_size();
  }
  if (params.num_hyps_per_beam() < 1) {
    return util::InvalidArgumentErrorBuilder()
           << "Beam search num_hyps_per_beam must be at least 1; got "
           << params.num_hyps_per_beam();
  }
  if (max_src_len < 1) {
    return util::InvalidArgumentErrorBuilder()
           << "Beam search max_src_len must be at least 1; got "
           << max_src_len;
  }
  if (max_steps < 0) {
    return util::InvalidArgumentErrorBuilder()
           << "Beam search max_steps must not be negative; got " << max_steps;
  }
  if (params.lm_weight() > 0) {
    return util::InvalidArgumentErrorBuilder()
           << "Beam search lm_weight must not be positive, as no "
              "language-model scores are given; got "
           << params.lm_weight();
  }
  // Rows and attention floats per step are indexed with int32.
  const int64_t rows = static_cast<int64_t>(params.batch_size()) *
                       params.num_hyps_per_beam();
  if (rows > std::numeric_limits<int32_t>::max() ||
      rows * max_src_len > std::numeric_limits<int32_t>::max()) {
    return util::InvalidArgumentErrorBuilder()
           << "Beam search batch_size " << params.batch_size()
           << " x num_hyps_per_beam " << params.num_hyps_per_beam()
           << " x max_src_len " << max_src_len << " is too large";
  }
  // The history holds every step's rows and attention; the step bound may
  // come from a damaged model description.
  const uint64_t step_bytes =
      static_cast<uint64_t>(rows) *
      (sizeof(Hyp) + sizeof(float) * static_cast<uint64_t>(max_src_len));
  if (static_cast<uint64_t>(max_steps) > kMaxHistoryBytes / step_bytes) {
    return util::InvalidArgumentErrorBuilder()
           << "Beam search history of max_steps " << max_steps << " x "
           << step_bytes << " bytes per step exceeds the limit of "
           << kMaxHistoryBytes << " bytes";
  }
  return absl::OkStatus();
}

absl::Status BeamSearch::Initialize(int max_src_len, int max_steps,
                                    const BeamSearchParams& params) {
  absl::Status settings = CheckSettings(max_src_len, max_steps, params);
  if (!settings.ok()) return settings;

  max_src_len_ = max_src_len;
  max_steps_ = max_steps;
  params_ = params;
  num_hyps_ = params.batch_size() * params.num_hyps_per_beam();
  length_penalty_exponent_ = params.length_penalty_exponent();
  coverage_penalty_weight_ = params.coverage_penalty_weight();

  // Step rewrites every row of a step before it is read, so resizing is
  // enough.
  hyps_history_.resize(max_steps_);
  for (auto& rows : hyps_history_) rows.resize(num_hyps_);
  atten_history_.resize(max_steps_);
  for (auto& atten : atten_history_) {
    atten.resize(static_cast<size_t>(num_hyps_) * max_src_len_);
  }
  best_finished_score_.assign(params.batch_size(), kNoFinishedScore);
  finished_.assign(params.batch_size(),
                   FinishedCollector(params.num_hyps_per_beam()));
  return absl::OkStatus();
}

absl::Status BeamSearch::CheckStepInputs(
    int step, absl::Span<const int> lengths,
    const std::vector<bool>& end_allowed, absl::Span<const float> log_probs,
    absl::Span<const float> atten_probs,
    const std::vector<int>* next_ids) const {
  if (step < 0) {
    return util::InvalidArgumentErrorBuilder()
           << "Beam search step must not be negative; got " << step;
  }
  if (next_ids == nullptr) {
    return util::InvalidArgumentErrorBuilder()
           << "Beam search needs an output for next_ids";
  }
  if (lengths.size() != static_cast<size_t>(params_.batch_size())) {
    return util::InvalidArgumentErrorBuilder()
           << "Beam search lengths holds " << lengths.size()
           << " entries; expected batch_size " << params_.batch_size();
  }
  for (size_t b = 0; b < lengths.size(); ++b) {
    if (lengths[b] < 0 || lengths[b] > max_src_len_) {
      return util::InvalidArgumentErrorBuilder()
             << "Beam search lengths[" << b << "] is " << lengths[b]
             << "; expected 0 to max_src_len " << max_src_len_;
    }
  }
  if (log_probs.empty() || log_probs.size() % num_hyps_ != 0) {
    return util::InvalidArgumentErrorBuilder()
           << "Beam search log_probs holds " << log_probs.size()
           << " values; expected a non-empty multiple of " << num_hyps_
           << " rows";
  }
  if (!atten_probs.empty() &&
      atten_probs.size() != static_cast<size_t>(num_hyps_) * max_src_len_) {
    return util::InvalidArgumentErrorBuilder()
           << "Beam search atten_probs holds " << atten_probs.size()
           << " values; expected none or " << num_hyps_ << " rows x "
           << max_src_len_;
  }
  if (end_allowed.size() != static_cast<size_t>(num_hyps_)) {
    return util::InvalidArgumentErrorBuilder()
           << "Beam search end_allowed holds " << end_allowed.size()
           << " flags; expected " << num_hyps_;
  }
  return absl::OkStatus();
}

absl::StatusOr<bool> BeamSearch::Step(int step, absl::Span<const int> lengths,
                                      const std::vector<bool>& end_allowed,
                                      absl::Span<const float> log_probs,
                                      absl::Span<const float> atten_probs,
                                      std::vector<int>* next_ids,
                                      std::vector<int>* parent_ids) {
  if (step >= max_steps_) {
    return util::ResourceExhaustedErrorBuilder()
           << "Reached maximum number of steps";
  }
  absl::Status inputs = CheckStepInputs(step, lengths, end_allowed, log_probs,
                                        atten_probs, next_ids);
  if (!inputs.ok()) return inputs;

  next_ids->assign(num_hyps_, 0);
  if (parent_ids != nullptr) parent_ids->assign(num_hyps_, 0);

  const int batch_size = params_.batch_size();
  live_rows_.resize(num_hyps_);
  for (int r = 0; r < num_hyps_; ++r) {
    Hyp& row = live_rows_[r];
    row = Hyp();
    row.beam_id = r % batch_size;
    row.parent_row = r;
    row.global_score =
        step == 0 ? 0.0f : hyps_history_[step - 1][r].global_score;
  }

  ComputeTopK(end_allowed, log_probs, /*lm_scores=*/{}, step == 0,
              live_rows_, &top_, &terminated_);

  std::vector<Hyp>& history = hyps_history_[step];
  std::vector<float>& stored_atten = atten_history_[step];
  for (int r = 0; r < num_hyps_; ++r) {
    const Hyp& row = top_[r];
    (*next_ids)[r] = row.token_id;
    history[r] = row;
    if (!atten_probs.empty()) {
      const size_t offset = static_cast<size_t>(row.parent_row) * max_src_len_;
      std::copy_n(atten_probs.begin() + offset, max_src_len_,
                  stored_atten.begin() + offset);
    }
    const auto& [finished_row, finished] = terminated_[r];
    if (!finished) continue;
    const int beam = r % batch_size;
    if (lengths[beam] < 1) continue;
    best_finished_score_[beam] =
        std::max(best_finished_score_[beam], finished_row.global_score);
    Hypothesis hypothesis;
    AssembleHypothesis(step, lengths[beam], finished_row, atten_probs,
                       &hypothesis);
    finished_[beam].Add(std::move(hypothesis));
  }
  if (parent_ids != nullptr) {
    for (int r = 0; r < num_hyps_; ++r) (*parent_ids)[r] = top_[r].parent_row;
  }

  for (int r = 0; r < num_hyps_; ++r) {
    const int beam = r % batch_size;
    if (lengths[beam] < 1) continue;
    if (top_[r].global_score >
        best_finished_score_[beam] - params_.stop_score_margin()) {
      return false;
    }
  }
  return true;
}

void BeamSearch::ComputeTopK(const std::vector<bool>& end_allowed,
                             absl::Span<const float> log_probs,
                             absl::Span<const float> lm_scores,
                             bool first_step, absl::Span<const Hyp> hyps,
                             std::vector<Hyp>* top,
                             std::vector<std::pair<Hyp, bool>>* terminated) {
  CHECK(hyps.size() == num_hyps_);
  CHECK(end_allowed.size() == num_hyps_);
  top->assign(hyps.size(), Hyp());
  terminated->assign(hyps.size(), {Hyp(), false});

  const int batch_size = params_.batch_size();
  const int num_hyps_per_beam = params_.num_hyps_per_beam();
  const int eos_id = params_.eos_id();
  const int masked_end_id = params_.masked_end_id();
  const float eos_score_margin = params_.eos_score_margin();
  const float lm_weight = params_.lm_weight();

  std::vector<RowCollector> beams(batch_size, RowCollector(num_hyps_per_beam));
  // Room for up to two end tokens besides num_hyps_per_beam ordinary ones.
  const int row_k = num_hyps_per_beam + 1 + (masked_end_id >= 0 ? 1 : 0);
  const size_t vocab_size = log_probs.size() / hyps.size();
  // On the first step every row of a beam is alike.
  const int rows = first_step ? batch_size : num_hyps_;
  RowCollector row_collector(row_k);

  for (int i = 0; i < rows; ++i) {
    const Hyp& parent = hyps[i];
    row_collector = RowCollector(row_k);
    float threshold = -std::numeric_limits<float>::infinity();
    const float* row_log_probs = log_probs.data() + i * vocab_size;
    for (size_t j = 0; j < vocab_size; ++j) {
      const float local = row_log_probs[j];
      const float global = local + parent.global_score;
      if (!(global >= threshold)) continue;
      Hyp candidate;
      candidate.beam_id = parent.beam_id;
      candidate.parent_row = parent.parent_row;
      candidate.token_id = static_cast<int32_t>(j);
      candidate.local_score = local;
      candidate.global_score = global;
      threshold = row_collector.Add(candidate);
    }
    if (row_collector.size() > static_cast<size_t>(row_k)) {
      row_collector.Shrink();
    }
    std::vector<Hyp>& candidates = *row_collector.mutable_items();
    std::sort(candidates.begin(), candidates.end(), HigherScore());
    if (candidates.empty()) continue;

    const float end_bound = candidates.front().global_score - eos_score_margin;
    for (const Hyp& candidate : candidates) {
      const bool is_end =
          candidate.token_id == eos_id ||
          (masked_end_id >= 0 && candidate.token_id == masked_end_id &&
           end_allowed[i]);
      if (is_end) {
        if (candidate.global_score > end_bound) {
          (*terminated)[i] = {candidate, true};
        }
      } else {
        beams[parent.beam_id].Add(candidate);
      }
    }
  }

  for (int b = 0; b < batch_size; ++b) {
    RowCollector& beam = beams[b];
    if (beam.size() > static_cast<size_t>(num_hyps_per_beam)) beam.Shrink();
    std::vector<Hyp>& best = *beam.mutable_items();
    std::sort(best.begin(), best.end(), HigherScore());
    const int kept = std::min<int>(num_hyps_per_beam, best.size());
    for (int q = 0; q < kept; ++q) {
      Hyp row = best[q];
      if (lm_weight > 0) RescoreWithLM(lm_scores, lm_weight, &row);
      (*top)[b + batch_size * q] = row;
    }
  }
  if (lm_weight > 0) {
    for (auto& [row, finished] : *terminated) {
      if (finished) RescoreWithLM(lm_scores, lm_weight, &row);
    }
  }
}

float BeamSearch::AssembleHypothesis(int step, int src_len, const Hyp& last,
                                     absl::Span<const float> atten_probs,
                                     Hypothesis* hypothesis) {
  CHECK(step >= 0 && step < max_steps_);
  CHECK(src_len >= 0 && src_len <= max_src_len_);
  const int length = step + 1;
  hypothesis->beam_id = last.beam_id;
  hypothesis->seq_ids.assign(length, 0);
  hypothesis->scores.assign(length, 0.0f);
  hypothesis->atten_probs.assign(length, std::vector<float>(src_len, 0.0f));
  std::vector<float> coverage(src_len, 0.0f);
  float score_sum = 0;

  Hyp p = last;
  for (int s = step - 1; s >= 0; --s) {
    p = hyps_history_[s][p.parent_row];
    hypothesis->seq_ids[s] = p.token_id;
    hypothesis->scores[s] = p.local_score;
    const float* atten = atten_history_[s].data() +
                         static_cast<size_t>(p.parent_row) * max_src_len_;
    std::vector<float>& row = hypothesis->atten_probs[s];
    for (int j = 0; j < src_len; ++j) {
      row[j] = atten[j];
      coverage[j] += atten[j];
    }
    score_sum += p.local_score;
  }
  hypothesis->seq_ids[step] = last.token_id;
  hypothesis->scores[step] = last.local_score;
  if (!atten_probs.empty()) {
    const float* atten = atten_probs.data() +
                         static_cast<size_t>(last.parent_row) * max_src_len_;
    std::vector<float>& row = hypothesis->atten_probs[step];
    for (int j = 0; j < src_len; ++j) {
      row[j] = atten[j];
      coverage[j] += atten[j];
    }
  }

  // The coverage clamp is 0.5, not 1.0, and the length term is over 5^alpha:
  // models were tuned with these.
  float coverage_term = 0;
  for (float c : coverage) {
    coverage_term += std::log(std::min(std::max(c, 0.001f), 0.5f));
  }
  const float length_term =
      std::pow(static_cast<float>(length + 5), length_penalty_exponent_) /
      std::pow(5.0f, length_penalty_exponent_);
  hypothesis->normalized_score =
      (score_sum + last.local_score) / length_term +
      coverage_term * coverage_penalty_weight_;
  return hypothesis->normalized_score;
}

std::vector<std::vector<BeamSearch::Hypothesis>>
BeamSearch::GetTopHypotheses() {
  std::vector<std::vector<Hypothesis>> result(finished_.size());
  for (size_t b = 0; b < finished_.size(); ++b) {
    FinishedCollector& collector = finished_[b];
    if (collector.size() > static_cast<size_t>(collector.k())) {
      collector.Shrink();
    }
    result[b] = collector.items();
    std::sort(result[b].begin(), result[b].end(), BetterTerminatedHyp());
  }
  return result;
}

void BeamSearch::RescoreWithLM(absl::Span<const float> lm_scores,
                               float weight, Hyp* hyp) {
  if (!(weight > 0)) return;
  const size_t index =
      static_cast<size_t>(num_hyps_) * hyp->parent_row + hyp->token_id;
  CHECK(index < lm_scores.size());
  const float prefix_score = hyp->global_score - hyp->local_score;
  hyp->local_score += weight * lm_scores[index];
  hyp->global_score = hyp->local_score + prefix_score;
}

}  // namespace ops
}  // namespace device
}  // namespace wordferry
