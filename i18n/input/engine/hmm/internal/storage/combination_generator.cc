#include "i18n/input/engine/hmm/internal/storage/combination_generator.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "absl/log/log.h"
#include "i18n/input/engine/lib/internal/fast_math.h"
#include "i18n/input/engine/lib/viterbi/viterbi_decoder.h"
#include "i18n/input/engine/lib/viterbi/viterbi_decoder_delegate.h"
#include "i18n/input/engine/lib/viterbi/viterbi_decoder_options.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using CombinationCandidate = KeyGenerator::ExpandedValue;

// A path scores the sum of its candidates' scores: no language model, no
// history.
class ViterbiDelegate
    : public lib::viterbi::ViterbiDecoderDelegate<CombinationCandidate> {
 public:
  float GetHmmScore(const lib::viterbi::NGram<CombinationCandidate>& ngram,
                    uint64_t* /*history*/, uint64_t* /*context*/) override {
    const CombinationCandidate* const state =
        lib::viterbi::NodeState<CombinationCandidate>(ngram.node);
    return state == nullptr ? 0.0f : state->score;
  }
  int GetBeamWidth(int /*vertex*/) override {
    return CombinationGenerator::kMaxKeys;
  }
  bool PrecheckNGram(
      const lib::viterbi::NGram<CombinationCandidate>& /*ngram*/) override {
    return true;
  }
  uint64_t SentenceStartHistory() override { return 0; }
  bool IsHistorySupported() override { return false; }
  int GetNgramOrder() override { return 1; }
  bool IsFinalState(const CombinationCandidate* /*state*/) override {
    return false;
  }
};

lib::viterbi::ViterbiDecoderOptions CombinationSearchOptions() {
  lib::viterbi::ViterbiDecoderOptions options;
  options.n_best_size = CombinationGenerator::kMaxKeys;
  options.transition_offset = 0.0f;
  options.pruning_beam = 0.0f;  // no pruning
  options.prune_floor = false;
  return options;
}

// The heap order of the merge: the search whose next path scores highest
// on top.
bool NextPathScoresLower(
    const std::unique_ptr<CombinationGenerator::BestPathsGenerator>& a,
    const std::unique_ptr<CombinationGenerator::BestPathsGenerator>& b) {
  return a->Current().score < b->Current().score;
}

}  // namespace

bool CombinationGenerator::ScoredKeyComparator::operator()(
    const ScoredKey& lhs, const ScoredKey& rhs) const {
  if (lhs.tokens.size() != rhs.tokens.size()) {
    return lhs.tokens.size() < rhs.tokens.size();
  }
  for (size_t i = 0; i < lhs.tokens.size(); ++i) {
    const TokenValue& left = lhs.tokens[i];
    const TokenValue& right = rhs.tokens[i];
    if (left.token_id == 0 || right.token_id == 0) {
      LOG(ERROR) << "Scored key contains invalid token. "
                 << "Left hand side token: " << left.DebugString()
                 << ", right hand side token: " << right.DebugString();
    }
    if (left.token_id != right.token_id) return left.token_id < right.token_id;
  }
  return false;
}

CombinationGenerator::BestPathsGenerator::BestPathsGenerator(
    const CandidateTable& leading, const CandidateTable& trailing, int split) {
  ViterbiDelegate delegate;
  lib::viterbi::ViterbiDecoder<CombinationCandidate> decoder;
  decoder.Initialize(CombinationSearchOptions(), &delegate);
  const int positions = static_cast<int>(trailing.size());
  for (int p = 0; p < positions; ++p) {
    // A short leading table contributes nothing at positions it lacks.
    const std::vector<ExpandedValue>* candidates = &trailing[p];
    if (p < split) {
      if (static_cast<size_t>(p) >= leading.size()) break;
      candidates = &leading[p];
    }
    for (const ExpandedValue& candidate : *candidates) {
      decoder.AddState(p, p + 1, &candidate);
    }
    decoder.FinishAddState(p + 1);
  }
  decoder.GetBestPaths(positions, &paths_);
}

CombinationGenerator::CombinationGenerator(const CandidateTable& normalized,
                                           const CandidateTable& expanded,
                                           int max_expanded_prefix,
                                           int max_normalized_prefix)
    : normalized_(&normalized),
      expanded_(&expanded),
      max_expanded_prefix_(max_expanded_prefix),
      max_normalized_prefix_(max_normalized_prefix) {}

CombinationGenerator::~CombinationGenerator() = default;

void CombinationGenerator::Generate(std::vector<ScoredKey>* keys) {
  const int n = static_cast<int>(normalized_->size());
  if (n == 0) return;
  // All positions normalized.
  CreateBestPathsGenerator(*expanded_, *normalized_, 0, true);
  if (static_cast<int>(expanded_->size()) == n) {
    // All positions expanded.
    CreateBestPathsGenerator(*normalized_, *expanded_, 0, true);
    if (n >= 2) {
      for (int s = 1; s <= std::min(n - 1, max_expanded_prefix_); ++s) {
        CreateBestPathsGenerator(*expanded_, *normalized_, s, false);
      }
      for (int s = 1; s <= std::min(n - 1, max_normalized_prefix_); ++s) {
        CreateBestPathsGenerator(*normalized_, *expanded_, s, false);
      }
    }
  }
  FillResultSet();
  keys->assign(result_set_.begin(), result_set_.end());
  Clear();
}

void CombinationGenerator::CreateBestPathsGenerator(
    const CandidateTable& leading, const CandidateTable& trailing, int split,
    bool take_first) {
  auto generator =
      std::make_unique<BestPathsGenerator>(leading, trailing, split);
  if (take_first && !generator->Done()) {
    AddToResultSet(generator->Current());
    generator->Next();
  }
  if (!generator->Done()) path_generators_.push_back(std::move(generator));
}

void CombinationGenerator::FillResultSet() {
  std::make_heap(path_generators_.begin(), path_generators_.end(),
                 NextPathScoresLower);
  while (result_set_.size() < static_cast<size_t>(kMaxKeys) &&
         !path_generators_.empty()) {
    std::pop_heap(path_generators_.begin(), path_generators_.end(),
                  NextPathScoresLower);
    BestPathsGenerator* const best = path_generators_.back().get();
    AddToResultSet(best->Current());
    best->Next();
    if (best->Done()) {
      path_generators_.pop_back();
    } else {
      std::push_heap(path_generators_.begin(), path_generators_.end(),
                     NextPathScoresLower);
    }
  }
}

void CombinationGenerator::AddToResultSet(const Path& path) {
  ScoredKey key;
  key.tokens.reserve(path.states.size());
  key.full_token_marks.reserve(path.states.size());
  for (const ExpandedValue* candidate : path.states) {
    key.tokens.push_back(candidate->token);
    key.full_token_marks.push_back(candidate->full_token);
  }
  key.all_full_tokens =
      std::all_of(key.full_token_marks.begin(), key.full_token_marks.end(),
                  [](bool full) { return full; });
  key.key_type = 0;
  key.score = FastNaturalExp(path.score);
  result_set_.insert(std::move(key));
}

void CombinationGenerator::Clear() {
  path_generators_.clear();
  result_set_.clear();
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
