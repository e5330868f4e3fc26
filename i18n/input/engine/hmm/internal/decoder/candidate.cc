#include "i18n/input/engine/hmm/internal/decoder/candidate.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "i18n/input/engine/hmm/internal/decoder/state_info_provider_interface.h"
#include "util/utf8/internal/utf8statetable.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

constexpr int kTokenPathPriority = 4096;
constexpr int kCleanCandidatePriority = 256;

bool HasFlag(const DecodingState* state, uint16_t flag) {
  return state != nullptr && (state->flags & flag) != 0;
}

float MeanHmmScoreBias(const Candidate::Path& path) {
  if (path.empty()) return 0;
  float sum = 0;
  for (const DecodingState* state : path) {
    if (state != nullptr) sum += state->hmm_score_bias;
  }
  return sum / static_cast<float>(path.size());
}

const std::vector<Candidate::Path>& NoPaths() {
  static const std::vector<Candidate::Path>* const kNoPaths =
      new std::vector<Candidate::Path>();
  return *kNoPaths;
}

}  // namespace

bool IsViterbiCandidateType(CandidateType type) {
  return type == proto::CandidateStatus::VITERBI ||
         type == proto::CandidateStatus::VITERBI_AUTO_COMPLETION ||
         type == proto::CandidateStatus::CONFIDENT_TOKEN_PATH_VITERBI_CANDIDATE;
}

bool IsTokenPathCandidateType(CandidateType type) {
  return type == proto::CandidateStatus::CONFIDENT_TOKEN_PATH ||
         type == proto::CandidateStatus::CONFIDENT_TOKEN_PATH_VITERBI_CANDIDATE;
}

bool IsCompletionCandidateType(CandidateType type) {
  return type == proto::CandidateStatus::AUTO_COMPLETION ||
         type == proto::CandidateStatus::VITERBI_AUTO_COMPLETION;
}

bool IsSingleCharacterText(absl::string_view text) {
  return !text.empty() &&
         text.size() == static_cast<size_t>(UTF8LeadByteLength(text[0]));
}

Candidate::Candidate()
    : ranking_score_(std::numeric_limits<float>::lowest()),
      min_path_length_(std::numeric_limits<int32_t>::max()) {}

Candidate::Candidate(const DecodingState* state)
    : Candidate(proto::CandidateStatus::STATE, state) {}

Candidate::Candidate(CandidateType type, const DecodingState* state)
    : type_(type), state_(state), min_path_length_(1) {
  if (state == nullptr) {
    ranking_score_ = std::numeric_limits<float>::lowest();
    return;
  }
  data_source_mask_ = state->data_source_mask;
  ranking_score_ = state->score + state->hmm_score_bias;
  corrected_ = HasFlag(state, kStateCorrectedToken);
  dictionary_word_ = HasFlag(state, kStateFullWord);
  emoji_ = HasFlag(state, kStateEmoji);
  emoji_annotatable_ = HasFlag(state, kStateAnnotatable);
}

Candidate::Candidate(ScoredStatePathVector* state_paths) : Candidate() {
  state_paths_ = state_paths;
  if (state_paths == nullptr || state_paths->paths().empty()) return;
  const std::vector<Path>& paths = state_paths->paths();
  ranking_score_ = state_paths->score() + MeanHmmScoreBias(paths.front());
  for (const Path& path : paths) {
    min_path_length_ =
        std::min<int32_t>(min_path_length_, static_cast<int32_t>(path.size()));
    if (path.size() == 1 && path.front() != nullptr) {
      data_source_mask_ |= path.front()->data_source_mask;
      if (HasFlag(path.front(), kStateFullWord)) dictionary_word_ = true;
    }
  }
  UpdateViterbiCandidateType();
}

const std::vector<Candidate::Path>& Candidate::Paths() const {
  if (!IsViterbiCandidate() || state_paths_ == nullptr) return NoPaths();
  return state_paths_->paths();
}

void Candidate::UpdateViterbiCandidateType() {
  const std::vector<Path>& paths = Paths();
  if (paths.empty()) return;
  corrected_ = true;
  bool found = false;
  bool all_completion = true;
  for (const Path& path : paths) {
    const bool completion = IsEndWithAutoCompletionState(path);
    if (corrected_) {
      corrected_ =
          std::any_of(path.begin(), path.end(), [](const DecodingState* s) {
            return HasFlag(s, kStateCorrectedToken);
          });
    }
    if (path.size() == 1 && HasFlag(path.front(), kStateAnnotatable)) {
      emoji_annotatable_ = true;
    }
    if (!found && !completion) {
      found = std::all_of(path.begin(), path.end(), [](const DecodingState* s) {
        return HasFlag(s, kStateAllEdgesSelected);
      });
    }
    all_completion = all_completion && completion;
  }
  all_edges_selected_ = found;
  type_ = all_completion ? proto::CandidateStatus::VITERBI_AUTO_COMPLETION
                         : proto::CandidateStatus::VITERBI;
}

void Candidate::AddViterbiStatePath(const Path& path, float score,
                                    bool from_confident_token_path) {
  if (!IsViterbiCandidate() || state_paths_ == nullptr) return;
  state_paths_->AddStatePath(path, score);
  const float path_score = state_paths_->score() + MeanHmmScoreBias(path);
  if (path_score > ranking_score_) ranking_score_ = path_score;
  min_path_length_ =
      std::min<int32_t>(min_path_length_, static_cast<int32_t>(path.size()));
  UpdateViterbiCandidateType();
  if (!dictionary_word_) {
    dictionary_word_ =
        path.size() == 1 && HasFlag(path.front(), kStateFullWord);
  }
  if (from_confident_token_path && !IsEndWithAutoCompletionState(path)) {
    type_ = proto::CandidateStatus::CONFIDENT_TOKEN_PATH_VITERBI_CANDIDATE;
  }
  if (path.size() == 1 && path.front() != nullptr) {
    data_source_mask_ |= path.front()->data_source_mask;
  }
}

void Candidate::AddDecodingState(const DecodingState& state) {
  if (!IsViterbiCandidate() || state_paths_ == nullptr) return;
  state_paths_->AddStatePath({&state}, state.score);
  const float state_score = state_paths_->score() + state.hmm_score_bias;
  if (state_score > ranking_score_) ranking_score_ = state_score;
  min_path_length_ = 1;
  UpdateViterbiCandidateType();
  if (!dictionary_word_) dictionary_word_ = HasFlag(&state, kStateFullWord);
  data_source_mask_ |= state.data_source_mask;
}

const DecodingState* Candidate::GetFirstState() const {
  if (!IsViterbiCandidate()) return state_;
  const std::vector<Path>& paths = Paths();
  if (paths.empty() || paths.front().empty()) return nullptr;
  return paths.front().front();
}

int Candidate::GetStartVertexIndex() const {
  if (IsViterbiCandidate()) {
    return state_paths_ != nullptr ? state_paths_->GetStartVertexIndex() : 0;
  }
  return state_ != nullptr ? state_->start_vertex : 0;
}

int Candidate::GetEndVertexIndex() const {
  if (IsViterbiCandidate()) {
    return state_paths_ != nullptr ? state_paths_->GetEndVertexIndex() : 0;
  }
  return state_ != nullptr ? state_->end_vertex : 0;
}

int Candidate::GetActualEndVertexIndex(
    bool completion_reaches_next_vertex) const {
  const int end = GetEndVertexIndex();
  return completion_reaches_next_vertex && IsCompletionCandidateType(type_)
             ? end + 1
             : end;
}

ScoredStatePathVector* Candidate::GetStatePaths() const {
  return IsViterbiCandidate() ? state_paths_ : nullptr;
}

const DecodingState* Candidate::GetDecodingState() const {
  return IsViterbiCandidate() ? nullptr : state_;
}

bool Candidate::IsEndWithAutoCompletionState(const Path& path) {
  return !path.empty() && path.back() != nullptr &&
         path.back()->IsAutoCompletion();
}

bool Candidate::IsFromSingleDataSource(bool allow_multi_state_paths) const {
  if (IsViterbiCandidate()) {
    return state_paths_ == nullptr ||
           state_paths_->IsFromSingleSource(allow_multi_state_paths);
  }
  return HasFlag(state_, kStateSingleDataSource);
}

int Candidate::GetPrimaryDataSource() const {
  const DecodingState* state = state_;
  if (IsViterbiCandidate()) {
    state = nullptr;
    if (min_path_length_ != 1) return -1;
    for (const Path& path : Paths()) {
      if (path.size() == 1) {
        state = path.front();
        break;
      }
    }
  }
  if (state == nullptr || state->provider == nullptr) return -1;
  return state->provider->GetPrimaryDataSource(*state);
}

bool Candidate::IsFromUserDictionary() const {
  if (!IsViterbiCandidate()) return HasFlag(state_, kStateHasAlternativeScore);
  for (const Path& path : Paths()) {
    if (path.size() == 1 && HasFlag(path.front(), kStateHasAlternativeScore)) {
      return true;
    }
  }
  return false;
}

bool Candidate::IsOOVCandidate() const {
  if (dictionary_word_) return false;
  if (!IsViterbiCandidate()) return true;
  for (const Path& path : Paths()) {
    if (std::all_of(path.begin(), path.end(), [](const DecodingState* s) {
          return HasFlag(s, kStateFullWord);
        })) {
      return false;
    }
  }
  return true;
}

int Candidate::GetPriority() const {
  const int base = IsTokenPathCandidateType(type_) ? kTokenPathPriority : 0;
  if (IsCompletionCandidateType(type_) || corrected_) return base;
  return ContainsInitialToken() ? base : base + kCleanCandidatePriority;
}

bool Candidate::ContainsInitialToken() const {
  switch (type_) {
    case proto::CandidateStatus::VITERBI_AUTO_COMPLETION:
    case proto::CandidateStatus::CONFIDENT_TOKEN_PATH_VITERBI_CANDIDATE:
      return false;
    case proto::CandidateStatus::VITERBI:
      for (const Path& path : Paths()) {
        for (const DecodingState* state : path) {
          if (HasFlag(state, kStateUsesInitial)) return true;
        }
      }
      return false;
    default:
      return HasFlag(state_, kStateUsesInitial);
  }
}

uint32_t Candidate::GetFingerprint() const {
  const DecodingState* first = GetFirstState();
  return first != nullptr ? static_cast<uint32_t>(first->entry_id) : 0;
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
