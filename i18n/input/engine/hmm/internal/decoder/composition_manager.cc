#include "i18n/input/engine/hmm/internal/decoder/composition_manager.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

// The states a candidate stands for: a Viterbi candidate's first path, or
// a state candidate's state.
CompositionManager::Path StatesOfCandidate(const Candidate& candidate) {
  if (candidate.IsViterbiCandidate()) {
    const ScoredStatePathVector* paths = candidate.GetStatePaths();
    if (paths == nullptr || paths->paths().empty()) return {};
    return paths->paths().front();
  }
  if (candidate.GetDecodingState() == nullptr) return {};
  return {candidate.GetDecodingState()};
}

bool EqualInIdLanguageAndMatch(const TokenValue& a, const TokenValue& b) {
  return a.token_id == b.token_id && a.language == b.language &&
         a.partial_match == b.partial_match;
}

}  // namespace

CompositionManager::CompositionManager(
    const InputLattice* input_lattice,
    const DecodingStateLattice* state_lattice,
    const StateViterbiDecoder* viterbi_decoder,
    const StateSelectionManager* state_selection_manager,
    const SegmentBuilder* segment_builder, CompositionManagerDelegate* delegate)
    : input_lattice_(input_lattice),
      state_lattice_(state_lattice),
      viterbi_decoder_(viterbi_decoder),
      state_selection_manager_(state_selection_manager),
      segment_builder_(segment_builder),
      delegate_(delegate) {}

void CompositionManager::NotifyDelegate() {
  if (delegate_ != nullptr) delegate_->OnCompositionUpdated(*this);
}

void CompositionManager::Reset() {
  composition_.clear();
  NotifyDelegate();
}

lib::lattice::Range CompositionManager::GetRange() const {
  return {0, composition_.empty() ? 0 : composition_.back().range().end};
}

void CompositionManager::AppendSegments(const Path& path) {
  if (segment_builder_ == nullptr) return;
  for (const DecodingState* state : path) {
    if (state != nullptr) composition_.emplace_back(*segment_builder_, *state);
  }
}

void CompositionManager::AppendUnconvertibleSegment() {
  if (segment_builder_ == nullptr || input_lattice_ == nullptr) return;
  const int from = composition_.empty() ? 0 : composition_.back().range().end;
  const int to = input_lattice_->last_vertex();
  if (from < to) composition_.emplace_back(*segment_builder_, Range{from, to});
}

bool CompositionManager::UpdateComposition() {
  Reset();
  if (viterbi_decoder_ != nullptr && state_lattice_ != nullptr) {
    std::vector<lib::viterbi::Path<DecodingState>> best_paths;
    viterbi_decoder_->GetBestPaths(state_lattice_->last_vertex(), &best_paths);
    if (!best_paths.empty()) AppendSegments(best_paths.front().states);
  }
  if (composition_.empty()) {
    Path path;
    if (FindPathFromStateLattice(&path)) AppendSegments(path);
  }
  AppendUnconvertibleSegment();
  NotifyDelegate();
  return true;
}

bool CompositionManager::UpdateCompositionWithCandidate(
    const Candidate* candidate) {
  if (candidate == nullptr || IsCompositionCompatible(candidate)) return true;
  Reset();
  Path path;
  if (FindPathFromStateLatticeWithCandidate(*candidate, &path)) {
    AppendSegments(path);
  }
  AppendUnconvertibleSegment();
  NotifyDelegate();
  return true;
}

bool CompositionManager::UpdateCompositionWithState(
    const DecodingState& state) {
  composition_.clear();
  AppendSegments({&state});
  return true;
}

bool CompositionManager::IsCompositionCompatible(
    const Candidate* candidate) const {
  if (candidate == nullptr) return false;
  const int start = candidate->GetStartVertexIndex();
  size_t first = 0;
  while (first < composition_.size() &&
         composition_[first].range().start < start) {
    ++first;
  }
  if (first == composition_.size() ||
      composition_[first].range().start != start) {
    return false;
  }
  if (!candidate->IsViterbiCandidate()) {
    return composition_[first].state() == candidate->GetDecodingState();
  }
  const Path states = StatesOfCandidate(*candidate);
  for (size_t i = 0; i < states.size(); ++i) {
    if (first + i >= composition_.size() ||
        composition_[first + i].state() != states[i]) {
      return false;
    }
  }
  return true;
}

bool CompositionManager::IsSelectionCompatible(
    const Candidate* candidate) const {
  if (candidate == nullptr || state_selection_manager_ == nullptr) return false;
  const int selected_end = state_selection_manager_->GetSelectedRange().end;
  if (candidate->GetStartVertexIndex() == selected_end) return true;
  if (!candidate->IsViterbiCandidate()) {
    const DecodingState* state = candidate->GetDecodingState();
    return state != nullptr &&
           state_selection_manager_->IsStateSelected(*state);
  }
  for (const DecodingState* state : StatesOfCandidate(*candidate)) {
    if (state == nullptr) return false;
    if (state->start_vertex >= selected_end) {
      return state->start_vertex == selected_end;
    }
    if (!state_selection_manager_->IsStateSelected(*state)) return false;
  }
  return true;
}

bool CompositionManager::GetReachableLastVertex(int* last) const {
  if (state_lattice_ == nullptr) return false;
  const int32_t count = state_lattice_->vertex_count();
  const int16_t last_vertex = static_cast<int16_t>(count - 1);
  if (count == 0 || last_vertex <= 0 ||
      !state_lattice_->IsReachable(0, last_vertex)) {
    return false;
  }
  *last = last_vertex;
  return true;
}

void CompositionManager::AppendSelectedStates(const Range& range,
                                              Path* path) const {
  if (state_selection_manager_ == nullptr || range.start >= range.end) return;
  Path selected;
  if (state_selection_manager_->GetSelectedStatePath(range, &selected)) {
    path->insert(path->end(), selected.begin(), selected.end());
  }
}

bool CompositionManager::FindPathFromStateLattice(Path* path) const {
  int last = 0;
  if (!GetReachableLastVertex(&last)) return false;
  const Range selected = state_selection_manager_ != nullptr
                             ? state_selection_manager_->GetSelectedRange()
                             : Range{0, 0};
  if (selected.start == selected.end) {
    return FindStateLatticePath(0, last, path);
  }
  FindStateLatticePath(0, selected.start, path);
  AppendSelectedStates(selected, path);
  FindStateLatticePath(selected.end, last, path);
  return !path->empty();
}

bool CompositionManager::FindPathFromStateLatticeWithCandidate(
    const Candidate& candidate, Path* path) const {
  int last = 0;
  if (!GetReachableLastVertex(&last)) return false;
  const Range selected = state_selection_manager_ != nullptr
                             ? state_selection_manager_->GetSelectedRange()
                             : Range{0, 0};
  const int start = candidate.GetStartVertexIndex();
  const int end = candidate.GetEndVertexIndex();
  const Path states = StatesOfCandidate(candidate);
  int next = 0;
  if (selected.start == selected.end) {
    FindStateLatticePath(0, start, path);
    path->insert(path->end(), states.begin(), states.end());
    next = end;
  } else if (IsSelectionCompatible(&candidate)) {
    FindStateLatticePath(0, selected.start, path);
    AppendSelectedStates({selected.start, start}, path);
    path->insert(path->end(), states.begin(), states.end());
    if (end < selected.end) AppendSelectedStates({end, selected.end}, path);
    next = std::max(selected.end, end);
  } else {
    FindStateLatticePath(0, selected.start, path);
    AppendSelectedStates(selected, path);
    next = selected.end;
  }
  FindStateLatticePath(next, last, path);
  return !path->empty();
}

bool CompositionManager::FindStateLatticePath(int from, int to,
                                              Path* path) const {
  if (to == from) return true;
  const int32_t count = state_lattice_->vertex_count();
  if (from < 0 || to < from || to > count) return false;
  if (to != 0 && !state_lattice_->IsReachable(from, to)) return false;
  // Depth first, states in their kept order, the first chain back to
  // `from` wins. A vertex from which no chain leads back is visited once:
  // the reachability bitmaps also record edges that a full vertex dropped,
  // so without this the search can backtrack exponentially.
  struct Frame {
    int vertex;
    size_t next_state;
    const DecodingState* taken;
  };
  std::vector<bool> dead(count + 1, false);
  std::vector<Frame> stack = {{to, 0, nullptr}};
  while (!stack.empty()) {
    if (stack.back().vertex == from) {
      for (size_t i = stack.size() - 1; i-- > 0;) {
        path->push_back(stack[i].taken);
      }
      return true;
    }
    Frame& frame = stack.back();
    const DecodingStateLattice::InEdges* states =
        state_lattice_->in_edges(static_cast<int16_t>(frame.vertex));
    const size_t kept = states != nullptr ? states->size() : 0;
    const DecodingState* taken = nullptr;
    while (taken == nullptr && frame.next_state < kept) {
      const DecodingState& state = states->elements()[frame.next_state++];
      const int start = state.start_vertex;
      if (start < from || start > count || dead[start] ||
          (start != 0 && !state_lattice_->IsReachable(from, start))) {
        continue;
      }
      taken = &state;
    }
    if (taken == nullptr) {
      dead[frame.vertex] = true;
      stack.pop_back();
      continue;
    }
    frame.taken = taken;
    stack.push_back({taken->start_vertex, 0, nullptr});
  }
  return false;
}

void CompositionFirstTokenScoreProvider::OnCompositionUpdated(
    const CompositionManager& manager) {
  tokens_by_end_.clear();
  for (const Segment& segment : manager.composition()) {
    for (const Token& token : segment.tokens()) {
      tokens_by_end_[token.range.end] = &token;
    }
  }
}

float CompositionFirstTokenScoreProvider::GetStrategyScore(
    const TokenEdge& edge) const {
  const auto found = tokens_by_end_.find(edge.end_vertex);
  if (found == tokens_by_end_.end()) return 0.0f;
  const Token& token = *found->second;
  return token.range.start == edge.start_vertex &&
                 EqualInIdLanguageAndMatch(token.token_value, edge.token)
             ? kCompositionTokenScore
             : 0.0f;
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
