// The decoding pass of the engine and its candidate, segment, token and
// prediction operations.
#include <algorithm>
#include <string>
#include <vector>

#include "i18n/input/engine/hmm/internal/decoder/candidate.h"
#include "i18n/input/engine/hmm/internal/decoder/candidate_list.h"
#include "i18n/input/engine/hmm/internal/decoder/composition_manager.h"
#include "i18n/input/engine/hmm/internal/decoder/decoding_state.h"
#include "i18n/input/engine/hmm/internal/decoder/hmm_engine.h"
#include "i18n/input/engine/hmm/internal/decoder/input_decoder.h"
#include "i18n/input/engine/hmm/internal/decoder/prediction_candidate_list.h"
#include "i18n/input/engine/hmm/internal/decoder/segment.h"
#include "i18n/input/engine/hmm/internal/decoder/state_compatible_filter.h"
#include "i18n/input/engine/hmm/internal/decoder/state_decoder.h"
#include "i18n/input/engine/hmm/internal/decoder/state_info_provider_interface.h"
#include "i18n/input/engine/hmm/internal/decoder/state_selection_manager.h"
#include "i18n/input/engine/hmm/internal/decoder/token.h"
#include "i18n/input/engine/hmm/internal/decoder/token_candidate_list.h"
#include "i18n/input/engine/hmm/internal/decoder/token_decoder_base.h"
#include "i18n/input/engine/hmm/internal/decoder/token_selection_manager.h"
#include "i18n/input/engine/hmm/internal/decoder/viterbi_decoder.h"
#include "i18n/input/engine/hmm/internal/storage/generation_model.h"
#include "i18n/input/engine/hmm/internal/storage/token_dictionary_manager.h"
#include "i18n/input/engine/hmm/lib/lattice/lattice_best_path_from_start_recorder.h"
#include "i18n/input/engine/hmm/lib/lattice/lattice_best_path_to_end_recorder.h"
#include "i18n/input/engine/hmm/proto/runtime_status.pb.h"
#include "i18n/input/engine/hmm/proto/token_feature_type.pb.h"
#include "i18n/input/engine/lib/internal/string_utils.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using Range = lib::lattice::Range;

constexpr Range kNoRange = {-1, -1};
// States without this flag stay out of the Viterbi pass.
constexpr uint16_t kViterbiPassFlag = 0x004;

bool IsViterbiCandidateTypeOf(int type) {
  return type == proto::CandidateStatus::VITERBI ||
         type == proto::CandidateStatus::VITERBI_AUTO_COMPLETION ||
         type == proto::CandidateStatus::CONFIDENT_TOKEN_PATH_VITERBI_CANDIDATE;
}

bool TokenShowsFeature(const Token& token, int feature) {
  switch (feature) {
    case proto::INITIAL_TOKEN:
      return (token.initial_bits &
              (kTokenIsInitial | kTokenExpandedFromInitial)) != 0;
    case proto::SPATIAL_CORRECTION_TOKEN:
      return token.IsSpatialCorrection();
    case proto::MISORDER_CORRECTION_TOKEN:
      return (token.correction_flags & kTokenMisorder) != 0;
    case proto::MISSING_CORRECTION_TOKN:
      return (token.correction_flags & kTokenMissing) != 0;
    case proto::REDUNDANCY_CORRECTION_TOKEN:
      return (token.correction_flags & kTokenRedundancy) != 0;
    case proto::REPLACEMENT_CORRECTION_TOKEN:
      return (token.correction_flags & kTokenReplacement) != 0;
    case proto::FUZZY_CORRECTION_TOKEN:
      return (token.correction_flags & kTokenFuzzy) != 0;
    default:
      return false;
  }
}

// Clears the filter's overlap mode whatever path a fill ends by.
class IgnoreOverlapReset {
 public:
  explicit IgnoreOverlapReset(StateCompatibleFilter* filter)
      : filter_(filter) {}
  ~IgnoreOverlapReset() { filter_->SetIgnoreOverlappedRangeString(false); }

 private:
  StateCompatibleFilter* const filter_;
};

}  // namespace

namespace hmm_engine_internal {

std::vector<const DecodingState*> StatesForViterbi(
    const DecodingState* states, size_t count, int limit, int selected_end,
    bool admit_before_selection, StateCompatibleFilterInterface* filter) {
  std::vector<const DecodingState*> chosen;
  for (size_t i = 0; i < count; ++i) {
    const DecodingState& state = states[i];
    if (static_cast<int>(chosen.size()) >= limit) break;
    // Skipped states do not count towards the limit.
    if ((state.flags & kViterbiPassFlag) == 0) continue;
    if (state.start_vertex < selected_end &&
        !(admit_before_selection && filter != nullptr &&
          filter->IsStateCompatible(state))) {
      continue;
    }
    chosen.push_back(&state);
  }
  return chosen;
}

}  // namespace hmm_engine_internal

// ---------------------------------------------------------------------------
// The decoding pass.

void HmmEngine::DecodeFromInputLattice(int vertex) {
  if (batch_editing_ || decoder_setting_.token_decoding_only()) {
    // The states are not decoded now: the input from the vertex waits (the
    // composition is not reported meanwhile), and the candidates, whose
    // tokens read its input edges, go.
    input_mark_ = std::min(input_mark_, vertex);
    if (candidate_list_->range().end >= vertex) candidate_list_->Reset();
    if (batch_editing_) return;
  }
  input_best_path_recorder_->ResetFrom(vertex);
  const int token_vertex = token_decoder_->DecodeFrom(vertex);
  if (decoder_setting_.token_decoding_only()) return;
  DecodeFromTokenLattice(token_vertex);
}

void HmmEngine::DropStatesFrom(int vertex) {
  // The candidates, the composition, the selection and the Viterbi nodes
  // point to the states that are about to go.
  if (candidate_list_->range().end >= vertex) candidate_list_->Reset();
  composition_manager_->Reset();
  viterbi_decoder_->ResetFrom(vertex);
  viterbi_mark_ = std::min(viterbi_mark_, vertex);
  if (state_selection_manager_->GetSelectedRange().end >= vertex) {
    // The selection keeps its states that end before the vertex, and ends
    // where the last of them does, not inside a dropped one.
    const auto& selection = state_selection_manager_->selection_lattice();
    int kept_end = vertex - 1;
    while (kept_end > 0 &&
           (selection.in_edges(static_cast<int16_t>(kept_end)) == nullptr ||
            selection.in_edges(static_cast<int16_t>(kept_end))->empty())) {
      --kept_end;
    }
    state_selection_manager_->ResetFrom(static_cast<int16_t>(kept_end + 1));
    state_compatible_filter_->Reset();
  }
}

void HmmEngine::DecodeFromTokenLattice(int vertex) {
  vertex = std::max(vertex, 0);
  state_from_start_recorder_->ResetFrom(vertex);
  state_to_end_recorder_->ResetFrom(vertex);
  // The user's choice survives the new states when its words are still
  // there: it is made again by its text.
  const Range selected = state_selection_manager_->GetSelectedRange();
  const std::string selected_text =
      selected.end >= vertex
          ? state_compatible_filter_->GetSelectedCompatibleStringInRange(
                selected)
          : std::string();
  DropStatesFrom(vertex);
  state_decoder_->DecodeFromPreViterbi(vertex);
  if (!selected_text.empty()) {
    int changed = 0;
    state_selection_manager_->SelectRangeText(selected, selected_text,
                                              &changed);
  }
  DecodeFromStateLattice(vertex);
  int changed = kLastVertex;
  state_decoder_->DecodeFromPostViterbi(vertex, &changed);
  if (changed != kLastVertex) DecodeFromStateLattice(changed);
}

void HmmEngine::DecodeFromStateLattice(int vertex) {
  // The filter caches selected texts by start vertex alone: a selection
  // changed since would be answered with the text of the old one.
  state_compatible_filter_->Reset();
  const int last_state = LastStateVertex();
  if (decoder_setting_.viterbi_nodes_per_vertex() > 0) {
    int from = std::min(viterbi_mark_, vertex);
    if (from == 0) from = 1;
    ViterbiDecode(from, last_state);
    viterbi_mark_ = last_state + 1;
  }
  UpdateDefaultComposition(last_state);
  // In a batch edit the token lattice is not current beyond the mark.
  if (!batch_editing_) input_mark_ = LastInputVertex() + 1;
}

void HmmEngine::ViterbiDecode(int from, int to) {
  if (from > to || LastStateVertex() < from) return;
  viterbi_decoder_->ResetFrom(from);
  const int selected_end = state_selection_manager_->GetSelectedRange().end;
  std::vector<const DecodingState*> selected;
  for (int vertex = from; vertex <= selected_end; ++vertex) {
    selected.clear();
    if (!state_selection_manager_->GetSelectedDecodingStates(
            static_cast<int16_t>(vertex), &selected)) {
      continue;
    }
    for (const DecodingState* state : selected) {
      viterbi_decoder_->AddState(state->start_vertex, state->end_vertex, state);
    }
  }
  const DecodingStateLattice& lattice = state_decoder_->state_lattice();
  for (int vertex = std::max(from, selected_end + 1); vertex <= to; ++vertex) {
    const auto* states = lattice.in_edges(static_cast<int16_t>(vertex));
    if (states == nullptr) continue;
    // The kept states are the first size() elements.
    for (const DecodingState* state : hmm_engine_internal::StatesForViterbi(
             states->elements().data(), states->size(),
             decoder_setting_.max_states_per_vertex(), selected_end,
             decoder_setting_.admit_states_before_selection(),
             state_compatible_filter_.get())) {
      viterbi_decoder_->AddState(state->start_vertex, state->end_vertex,
                                 state);
    }
  }
  viterbi_decoder_->FinishAddState(to);
}

bool HmmEngine::UpdateDefaultComposition(int vertex) {
  if (decoder_setting_.compose_with_confident_state()) {
    const int index = GetSelectionCompatibleConfidientStateIndex(vertex);
    if (index != -1) {
      const auto* states = state_decoder_->state_lattice().in_edges(
          static_cast<int16_t>(vertex));
      return composition_manager_->UpdateCompositionWithState(
          states->elements()[index]);
    }
  }
  return composition_manager_->UpdateComposition();
}

int HmmEngine::GetSelectionCompatibleConfidientStateIndex(int vertex) {
  const DecodingStateLattice& lattice = state_decoder_->state_lattice();
  if (vertex < 0 || vertex >= lattice.vertex_count()) return -1;
  const auto* states = lattice.in_edges(static_cast<int16_t>(vertex));
  if (states == nullptr) return -1;
  for (uint64_t i = 0; i < states->size(); ++i) {
    const DecodingState& state = states->elements()[i];
    if (state.provider == nullptr ||
        state.provider->GetCandidateType(state) !=
            proto::CandidateStatus::CONFIDENT_TOKEN_PATH) {
      continue;
    }
    return state_compatible_filter_->IsStateCompatible(state, true)
               ? static_cast<int>(i)
               : -1;
  }
  return -1;
}

bool HmmEngine::ViterbiDecodeWithHighlightCandidate(
    const Candidate& candidate) {
  if (decoder_setting_.viterbi_nodes_per_vertex() <= 0 ||
      IsViterbiCandidateTypeOf(candidate.type()) ||
      candidate.GetStartVertexIndex() !=
          state_selection_manager_->GetSelectedRange().end) {
    return false;
  }
  const int vertex = candidate.GetActualEndVertexIndex(
      decoder_setting_.use_word_boundary_tags());
  const DecodingState* state = candidate.GetDecodingState();
  int changed = 0;
  if (state == nullptr || !state_selection_manager_->Select(*state, &changed)) {
    return false;
  }
  state_compatible_filter_->Reset();
  viterbi_mark_ = std::min(viterbi_mark_, vertex);
  const int last_state = LastStateVertex();
  ViterbiDecode(vertex, last_state);
  // The selection was only for this pass.
  state_selection_manager_->ResetFrom(
      static_cast<int16_t>(candidate.GetStartVertexIndex() + 1));
  state_compatible_filter_->Reset();
  return viterbi_decoder_->HasBestPathEndAt(last_state);
}

void HmmEngine::UpdateCompositionForCandidate(int index) {
  const Candidate& candidate = candidate_list_->candidates()[index];
  // The end of the range the list was filled for.
  const int end = candidate_list_->range().end;
  if (candidate.GetEndVertexIndex() < end &&
      ViterbiDecodeWithHighlightCandidate(candidate)) {
    composition_manager_->UpdateComposition();
  } else {
    composition_manager_->UpdateCompositionWithCandidate(&candidate);
  }
}

// ---------------------------------------------------------------------------
// Candidates.

bool HmmEngine::FillCandidateList(const Range& range) {
  if (!initialized_) return false;
  candidate_list_->Reset();
  if (input_mark_ > LastInputVertex()) {
    UpdateDefaultComposition(LastStateVertex());
  } else {
    DecodeFromTokenLattice(input_mark_);
  }
  const int last_input = LastInputVertex();
  const int last_state = LastStateVertex();
  const int start = range.start;
  int end = Normalize(range.end, last_input);
  if (!decoder_setting_.clamp_range_to_decoded_input() && end > last_state) {
    return false;
  }
  end = std::min(end, last_state);
  const DecodingStateLattice& states = state_decoder_->state_lattice();
  if (start < 0 || start >= end || end > last_input ||
      end >= states.vertex_count() ||
      states.in_edges(static_cast<int16_t>(end)) == nullptr ||
      states.in_edges(static_cast<int16_t>(end))->empty()) {
    return false;
  }
  Range selected = state_selection_manager_->GetSelectedRange();
  if (start > selected.end) {
    if (!SelectRange({selected.end, start})) return false;
    selected = state_selection_manager_->GetSelectedRange();
  } else if (selected.end > start) {
    const std::string text =
        state_compatible_filter_->GetSelectedCompatibleStringInRange(selected);
    state_selection_manager_->SelectRangeText(selected, text, &input_mark_);
    state_compatible_filter_->Reset();
    state_compatible_filter_->SetIgnoreOverlappedRangeString(true);
  }
  const IgnoreOverlapReset reset_overlap(state_compatible_filter_.get());
  if (decoder_setting_.viterbi_nodes_per_vertex() != 0) {
    DecodeFromStateLattice(viterbi_mark_);
    viterbi_decoder_->FinishAddState(end);
  }
  const bool filled = candidate_list_->FillCandidateList({start, end});
  if (!filled) return false;
  if (start < selected.end) {
    candidate_list_->BoostSelectedCandidateInRange({start, selected.end});
  }
  const int composed =
      decoder_setting_.composition_update_strategy() == 1
          ? 0
          : static_cast<int>(candidate_list_->highlighted_index());
  if (composed >= 0 && composed < candidate_list_->GetCandidateCount()) {
    UpdateCompositionForCandidate(composed);
  }
  return true;
}

int HmmEngine::GetCandidateCount() {
  return candidate_list_ == nullptr ? 0 : candidate_list_->GetCandidateCount();
}

bool HmmEngine::SelectCandidate(int index) {
  if (!IsValidCandidateIndex(index)) return false;
  const Candidate& candidate = candidate_list_->candidates()[index];
  int changed = 0;
  bool selected = false;
  if (IsViterbiCandidateTypeOf(candidate.type())) {
    const ScoredStatePathVector* paths = candidate.GetStatePaths();
    selected = paths != nullptr &&
               state_selection_manager_->Select(paths->paths(), &changed);
  } else {
    const DecodingState* state = candidate.GetDecodingState();
    selected = state != nullptr &&
               state_selection_manager_->Select(*state, &changed);
  }
  if (!selected) return false;
  candidate_list_->Reset();
  DecodeFromStateLattice(changed);
  return true;
}

bool HmmEngine::DeleteCandidate(int index) {
  if (!IsValidCandidateIndex(index)) return false;
  const int start = candidate_list_->candidates()[index].GetStartVertexIndex();
  candidate_list_->Reset();
  DecodeFromTokenLattice(start + 1);
  return true;
}

bool HmmEngine::IsCandidateCorrected(int index) {
  return IsValidCandidateIndex(index) &&
         candidate_list_->IsCandidateCorrected(index);
}

bool HmmEngine::HighlightCandidate(int index) {
  if (!IsValidCandidateIndex(index)) return false;
  if (static_cast<int>(candidate_list_->highlighted_index()) == index) {
    return true;
  }
  candidate_list_->HighlightCandidate(index);
  if (decoder_setting_.composition_update_strategy() == 1) return true;
  UpdateCompositionForCandidate(index);
  return true;
}

int HmmEngine::GetHighlightedCandidate() {
  return candidate_list_ == nullptr
             ? 0
             : static_cast<int>(candidate_list_->highlighted_index());
}

std::string HmmEngine::GetCandidateString(int index) {
  if (!IsValidCandidateIndex(index)) return "";
  return StripTags(candidate_list_->GetCandidateString(index));
}

std::string HmmEngine::GetCandidateAnnotation(int index) {
  if (!IsValidCandidateIndex(index)) return "";
  return candidate_list_->GetCandidateAnnotation(index);
}

int HmmEngine::GetCandidateSegmentCount(int index) {
  if (!IsValidCandidateIndex(index)) return 0;
  return candidate_list_->GetCandidateSegmentCount(index);
}

const Segment* HmmEngine::GetCandidateSegment(int index, int segment) {
  if (!IsValidCandidateIndex(index) || segment < 0 ||
      segment >= candidate_list_->GetCandidateSegmentCount(index)) {
    return nullptr;
  }
  return candidate_list_->GetCandidateSegment(index, segment);
}

HmmEngine::Range HmmEngine::GetCandidateRange(int index) {
  if (!IsValidCandidateIndex(index)) return kNoRange;
  return candidate_list_->GetCandidateRange(index);
}

int HmmEngine::GetCandidateType(int index) {
  if (!IsValidCandidateIndex(index)) return proto::CandidateStatus::INVALID;
  return candidate_list_->GetCandidateType(index);
}

bool HmmEngine::IsCandidateDuplicated(int index) {
  return IsValidCandidateIndex(index) &&
         candidate_list_->IsCandidateDuplicated(index);
}

int HmmEngine::GetCandidateTokenCount(int index) {
  if (!IsValidCandidateIndex(index)) return 0;
  return candidate_list_->GetCandidateTokenCount(index);
}

int HmmEngine::GetCandidateTokenFeatureCount(int index, int feature) {
  if (!IsValidCandidateIndex(index) || feature == proto::UNKNOWN ||
      !proto::TokenFeatureType_IsValid(feature)) {
    return 0;
  }
  int count = 0;
  const int tokens = candidate_list_->GetCandidateTokenCount(index);
  for (int j = 0; j < tokens; ++j) {
    const Token* token = candidate_list_->GetCandidateToken(index, j);
    if (token != nullptr && TokenShowsFeature(*token, feature)) ++count;
  }
  return count;
}

const Token* HmmEngine::GetCandidateToken(int index, int token) {
  if (!IsValidCandidateIndex(index) || token < 0 ||
      token >= candidate_list_->GetCandidateTokenCount(index)) {
    return nullptr;
  }
  return candidate_list_->GetCandidateToken(index, token);
}

int HmmEngine::GetCandidatePrimaryDataSource(int index) {
  if (!IsValidCandidateIndex(index)) return -1;
  return candidate_list_->candidates()[index].GetPrimaryDataSource();
}

uint32_t HmmEngine::GetCandidateDataSourceMask(int index) {
  if (!IsValidCandidateIndex(index)) return 0;
  return candidate_list_->candidates()[index].data_source_mask();
}

bool HmmEngine::IsCandidateFromSingleDataSource(int index) {
  return IsValidCandidateIndex(index) &&
         candidate_list_->candidates()[index].IsFromSingleDataSource(
             decoder_setting_.single_data_source_flag());
}

int HmmEngine::GetDataSourceIndex(const std::string& name) {
  return decoding_generation_model_->GetDictionaryIndex(name);
}

float HmmEngine::GetInputChannelScore() {
  // The candidate list keeps no score of the input channel.
  return 0.0f;
}

float HmmEngine::GetCandidateRankingScore(int index) {
  if (!IsValidCandidateIndex(index)) return 0.0f;
  return candidate_list_->GetCandidateRankingScore(index);
}

float HmmEngine::GetCandidateChannelScore(int index) {
  if (!IsValidCandidateIndex(index)) return 0.0f;
  return candidate_list_->GetCandidateChannelScore(index);
}

float HmmEngine::GetCandidateWordScore(int index) {
  if (!IsValidCandidateIndex(index)) return 0.0f;
  return candidate_list_->GetCandidateWordScore(index);
}

// ---------------------------------------------------------------------------
// Selections.

bool HmmEngine::SelectRange(const Range& range) {
  if (!initialized_) return false;
  if (input_mark_ <= LastInputVertex()) DecodeFromTokenLattice(input_mark_);
  const int last_state = LastStateVertex();
  const int start = Normalize(range.start, last_state);
  const int end = Normalize(range.end, last_state);
  if (start < 0 || start > end || end > LastInputVertex()) return false;
  const int selected_end = state_selection_manager_->GetSelectedRange().end;
  int changed = 0;
  if (!state_selection_manager_->SelectRange({start, end}, &changed)) {
    AfterRefusedSelection(selected_end, start);
    return false;
  }
  DecodeFromStateLattice(changed);
  return true;
}

void HmmEngine::AfterRefusedSelection(int selected_end, int start) {
  // A refused selection may still have dropped what was selected after its
  // start; the composition and the Viterbi pass follow.
  if (state_selection_manager_->GetSelectedRange().end != selected_end) {
    DecodeFromStateLattice(start + 1);
  }
}

bool HmmEngine::SelectRangeText(const Range& range, const std::string& text) {
  if (!initialized_) return false;
  const int last_state = LastStateVertex();
  const int start = Normalize(range.start, last_state);
  const int end = Normalize(range.end, last_state);
  if (start < 0 || start > end || end > LastInputVertex()) return false;
  const int selected_end = state_selection_manager_->GetSelectedRange().end;
  int changed = 0;
  if (!state_selection_manager_->SelectRangeText({start, end}, text,
                                                 &changed)) {
    AfterRefusedSelection(selected_end, start);
    return false;
  }
  state_compatible_filter_->SetIgnoreOverlappedRangeString(false);
  DecodeFromStateLattice(changed);
  return true;
}

bool HmmEngine::UnconvertSegments(const Range& range) {
  if (!initialized_) return false;
  const int last_state = LastStateVertex();
  const int start = Normalize(range.start, last_state);
  const int end = Normalize(range.end, last_state);
  if (start < 0 || start > end || end > LastInputVertex()) return false;
  if (start == end) return true;
  int changed = 0;
  if (!state_selection_manager_->UnselectRange({start, end}, &changed)) {
    return false;
  }
  DecodeFromStateLattice(changed);
  return true;
}

void HmmEngine::RedecodeAfterTokenSelection(int vertex) {
  if (SelectsTokensByString()) {
    DecodeFromInputLattice(vertex);
  } else {
    DecodeFromTokenLattice(vertex);
  }
}

bool HmmEngine::SelectTokenCandidate(int index) {
  if (!IsValidTokenCandidateIndex(index)) return false;
  Range range;
  std::vector<TokenValue> values;
  if (!token_candidate_list_->GetTokenCandidate(index, &range, &values)) {
    return false;
  }
  bool selected = false;
  for (const TokenValue& value : values) {
    if (token_selection_manager_->SelectToken(range, value)) selected = true;
  }
  if (SelectsTokensByString() &&
      token_selection_manager_->SelectTokenByString(
          range, token_candidate_list_->GetTokenCandidateString(index))) {
    selected = true;
  }
  if (!selected) return false;
  RedecodeAfterTokenSelection(range.end);
  return true;
}

int HmmEngine::SelectTokens(const std::vector<Token>& tokens) {
  if (!initialized_ || tokens.empty()) return 0;
  int handled = 0;
  for (const Token& token : tokens) {
    if (!token.selected &&
        !token_selection_manager_->SelectToken(token.range,
                                               token.token_value)) {
      if (handled == 0) return 0;
      break;
    }
    ++handled;
  }
  RedecodeAfterTokenSelection(tokens.front().range.end);
  return handled;
}

bool HmmEngine::UnselectTokens(const Range& range) {
  if (!initialized_) return false;
  const int last_token = LastTokenVertex();
  const int start = Normalize(range.start, last_token);
  const int end = Normalize(range.end, last_token);
  if (start < 0 || start > end || end > LastInputVertex()) return false;
  if (start == end) return true;
  int changed = 0;
  if (!token_selection_manager_->UnselectRange({start, end}, &changed)) {
    return false;
  }
  RedecodeAfterTokenSelection(changed);
  return true;
}

// ---------------------------------------------------------------------------
// Token candidates.

int HmmEngine::FillTokenCandidateList(const Range& range) {
  if (!initialized_) return 0;
  const int last_token = LastTokenVertex();
  const int start = Normalize(range.start, last_token);
  const int end = std::min(Normalize(range.end, last_token), last_token);
  if (start < 0 || start >= end || end > LastInputVertex()) return 0;
  return token_candidate_list_->Fill({start, end});
}

int HmmEngine::GetTokenCandidateCount() {
  return token_candidate_list_ == nullptr
             ? 0
             : token_candidate_list_->GetTokenCandidateCount();
}

std::string HmmEngine::GetTokenCandidateString(int index) {
  if (!IsValidTokenCandidateIndex(index)) return "";
  return token_candidate_list_->GetTokenCandidateString(index);
}

HmmEngine::Range HmmEngine::GetTokenCandidateRange(int index) {
  Range range = kNoRange;
  if (!IsValidTokenCandidateIndex(index)) return range;
  std::vector<TokenValue> values;
  if (!token_candidate_list_->GetTokenCandidate(index, &range, &values)) {
    return kNoRange;
  }
  return range;
}

// ---------------------------------------------------------------------------
// Segments, tokens and input units.

int HmmEngine::GetSegmentCount() {
  if (!initialized_ || input_mark_ <= LastInputVertex()) return 0;
  return static_cast<int>(composition_manager_->composition().size());
}

const Segment* HmmEngine::GetSegment(int index) {
  if (index < 0 || index >= GetSegmentCount()) return nullptr;
  return &composition_manager_->composition()[index];
}

bool HmmEngine::IsSegmentConverted(int index) {
  const Segment* segment = GetSegment(index);
  return segment != nullptr && segment->converted();
}

bool HmmEngine::IsSegmentConvertible(int index) {
  const Segment* segment = GetSegment(index);
  return segment != nullptr && segment->convertible();
}

bool HmmEngine::IsSegmentTargeted(int index) {
  const Segment* segment = GetSegment(index);
  return segment != nullptr && segment->targeted();
}

bool HmmEngine::IsSegmentTokenFullyMatched(int index) {
  const Segment* segment = GetSegment(index);
  return segment != nullptr && segment->IsTokenFullyMatched();
}

HmmEngine::Range HmmEngine::GetSegmentRange(int index) {
  const Segment* segment = GetSegment(index);
  return segment == nullptr ? kNoRange : segment->range();
}

std::string HmmEngine::GetSegmentConvertedString(int index) {
  const Segment* segment = GetSegment(index);
  return segment == nullptr ? "" : StripTags(segment->converted_string());
}

int HmmEngine::GetSegmentTokenCount(int index) {
  const Segment* segment = GetSegment(index);
  return segment == nullptr ? 0 : static_cast<int>(segment->tokens().size());
}

const Token* HmmEngine::GetSegmentToken(int segment, int index) {
  const Segment* found = GetSegment(segment);
  if (found == nullptr || index < 0 ||
      index >= static_cast<int>(found->tokens().size())) {
    return nullptr;
  }
  return &found->tokens()[index];
}

bool HmmEngine::IsTokenSelected(const Token* token) {
  return token != nullptr && token->selected;
}

HmmEngine::Range HmmEngine::GetTokenRange(const Token* token) {
  return token == nullptr ? kNoRange : token->range;
}

std::string HmmEngine::GetTokenString(const Token* token) {
  if (token == nullptr) return "";
  if (token->GetInputType() == 3) return GetTokenNormalizedString(token);
  return token->GetString(false);
}

InputType HmmEngine::GetTokenInputType(const Token* token) {
  return token == nullptr ? 0 : token->GetInputType();
}

std::string HmmEngine::GetTokenConfidentString(const Token* token) {
  if (token == nullptr) return "";
  if (token->GetInputType() == 3) return GetTokenNormalizedString(token);
  return token->GetString(true);
}

bool HmmEngine::IsTokenConfident(const Token* token) {
  return token != nullptr && token->confident;
}

std::string HmmEngine::GetTokenNormalizedString(const Token* token) {
  std::string text;
  if (token == nullptr ||
      !token_dictionary_manager_->GetToken(token->token_value, &text)) {
    return "";
  }
  if (token_dictionary_manager_->IsTokenStringReversed()) {
    text = string_utils::ReverseUTF8String(text);
  }
  string_utils::StripWordSeparatorTags(kBOWToken, kEOWToken, &text);
  return text;
}

int HmmEngine::GetTokenCategory(const Token* token) {
  if (token == nullptr || !token->has_id) return -1;
  return token->GetCategory();
}

int HmmEngine::GetTokenLanguage(const Token* token) {
  return token == nullptr ? kAnyLanguage : token->language;
}

int HmmEngine::GetTokenInputUnitCount(const Token* token) {
  return token == nullptr ? 0 : static_cast<int>(token->input_units.size());
}

const InputUnit* HmmEngine::GetTokenInputUnit(const Token* token, int index) {
  if (token == nullptr || index < 0 ||
      index >= static_cast<int>(token->input_units.size())) {
    return nullptr;
  }
  return &token->input_units[index];
}

HmmEngine::Range HmmEngine::GetInputUnitRange(const InputUnit* unit) {
  if (unit == nullptr || unit->edge == nullptr) return kNoRange;
  return {unit->edge->start_vertex, unit->edge->end_vertex};
}

std::string HmmEngine::GetInputUnitString(const InputUnit* unit) {
  return unit == nullptr ? "" : unit->GetString(false);
}

std::string HmmEngine::GetInputUnitConfidentString(const InputUnit* unit) {
  return unit == nullptr ? "" : unit->GetString(true);
}

bool HmmEngine::IsInputUnitConfident(const InputUnit* unit) {
  return unit != nullptr && unit->edge != nullptr && unit->edge->confident;
}

bool HmmEngine::IsInputUnitEmpty(const InputUnit* unit) {
  return unit == nullptr || unit->edge == nullptr ||
         unit->edge->input_string.empty();
}

// ---------------------------------------------------------------------------
// Predictions.

bool HmmEngine::FillPredictionCandidateList() {
  if (!initialized_) return false;
  if (input_mark_ <= LastInputVertex()) DecodeFromTokenLattice(input_mark_);
  return prediction_candidate_list_->Fill();
}

int HmmEngine::GetPredictionCandidateCount() {
  return prediction_candidate_list_->GetPredictionCandidateCount();
}

std::string HmmEngine::GetPredictionCandidateString(int index) {
  if (!IsValidPredictionIndex(index)) return "";
  return StripTags(prediction_candidate_list_->GetPredictionCandidateString(index));
}

uint32_t HmmEngine::GetPredictionCandidateDataSourceMask(int index) {
  if (!IsValidPredictionIndex(index)) return 0;
  return prediction_candidate_list_->GetPredictionCandidateDataSourceMask(
      index);
}

uint32_t HmmEngine::GetPredictionCandidateContextLength(int index) {
  if (!IsValidPredictionIndex(index)) return 0;
  return prediction_candidate_list_->GetPredictionCandidateContextLength(index);
}

uint32_t HmmEngine::GetPredictionCandidateContextWordCount(int index) {
  if (!IsValidPredictionIndex(index)) return 0;
  return prediction_candidate_list_->GetPredictionCandidateContextWordCount(
      index);
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
