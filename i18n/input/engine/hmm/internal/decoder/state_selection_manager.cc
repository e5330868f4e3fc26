#include "i18n/input/engine/hmm/internal/decoder/state_selection_manager.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "absl/strings/str_format.h"
#include "absl/strings/string_view.h"

namespace i18n_input {
namespace engine {
namespace hmm {

std::string RangeLoggingString(const lib::lattice::Range& range) {
  return absl::StrFormat("[%d, %d]", range.start, range.end);
}

StateSelectionManager::StateSelectionManager(
    const DecodingStateLattice* decoding_lattice)
    : decoding_lattice_(decoding_lattice) {}

void StateSelectionManager::ResetMaxInEdgeNum(int n) {
  selection_ = SelectionLattice(static_cast<uint32_t>(std::max(n, 0)));
}

bool StateSelectionManager::SelectionReachesFromStart(int vertex) const {
  return vertex == 0 || selection_.IsReachable(0, vertex);
}

bool StateSelectionManager::IsUsableStart(int range_start,
                                          int state_start) const {
  return state_start >= range_start &&
         state_start <= selection_.vertex_count() &&
         (state_start == 0 || selection_.IsReachable(range_start, state_start));
}

void StateSelectionManager::AddSelected(const DecodingState* state) {
  selection_.AddEdge(SelectedLatticeEdge<DecodingState>(state));
}

template <typename Visit>
void StateSelectionManager::ForEachDecodingState(int vertex,
                                                 Visit visit) const {
  const DecodingStateLattice::InEdges* states =
      decoding_lattice_->in_edges(static_cast<int16_t>(vertex));
  if (states == nullptr) return;
  for (size_t i = 0; i < states->size(); ++i) visit(states->elements()[i]);
}

const SelectedLatticeEdge<DecodingState>* StateSelectionManager::SelectedEdges(
    int vertex, size_t* count) const {
  const SelectionLattice::InEdges* edges =
      selection_.in_edges(static_cast<int16_t>(vertex));
  *count = edges == nullptr ? 0 : edges->size();
  return *count == 0 ? nullptr : edges->elements().data();
}

bool StateSelectionManager::IsRangeCompatible(const Range& range) const {
  if (range.start < 0 || range.start > selection_.vertex_count() ||
      !SelectionReachesFromStart(range.start)) {
    return false;
  }
  const int32_t decoding_count = decoding_lattice_->vertex_count();
  if (range.start > range.end || range.end > decoding_count) return false;
  if (range.end != 0 && !decoding_lattice_->IsReachable(range.start, range.end)) {
    return false;
  }
  const int32_t last = decoding_lattice_->last_vertex();
  return range.end <= last &&
         (last == 0 || decoding_lattice_->IsReachable(range.end, last));
}

bool StateSelectionManager::Select(const std::vector<Path>& paths,
                                   int* first_end) {
  if (paths.empty()) return false;
  for (const Path& path : paths) {
    if (path.empty()) return false;
  }
  const Range range = GetStatePathVectorRange(paths);
  if (!IsRangeCompatible(range)) return false;
  ResetFrom(range.start + 1);
  int smallest_end = paths.front().front()->end_vertex;
  for (const Path& path : paths) {
    for (const DecodingState* state : path) AddSelected(state);
    smallest_end = std::min<int>(smallest_end, path.front()->end_vertex);
  }
  if (first_end != nullptr) *first_end = smallest_end;
  return true;
}

bool StateSelectionManager::Select(const DecodingState& state,
                                   int* first_end) {
  if (!IsRangeCompatible({state.start_vertex, state.end_vertex})) return false;
  ResetFrom(state.start_vertex + 1);
  AddSelected(&state);
  if (first_end != nullptr) *first_end = state.end_vertex;
  return true;
}

bool StateSelectionManager::SelectRange(const Range& range, int* first_end) {
  if (!IsRangeCompatible(range)) return false;
  ResetFrom(range.start + 1);
  if (range.start >= range.end) return false;
  int first_selected_end = -1;
  for (int v = range.start + 1; v <= range.end; ++v) {
    if (v >= decoding_lattice_->vertex_count() ||
        !decoding_lattice_->IsReachable(v, range.end)) {
      continue;
    }
    ForEachDecodingState(v, [&](const DecodingState& state) {
      if (!IsUsableStart(range.start, state.start_vertex)) return;
      AddSelected(&state);
      if (first_selected_end < 0) first_selected_end = state.end_vertex;
    });
  }
  if (first_selected_end < 0) return false;
  if (first_end != nullptr) *first_end = first_selected_end;
  return true;
}

bool StateSelectionManager::SelectRangeText(const Range& range,
                                            absl::string_view text,
                                            int* first_end) {
  if (!IsRangeCompatible(range)) return false;
  ResetFrom(range.start + 1);
  // Lengths of the text's suffixes (backward) and prefixes (forward) that
  // chains of words spell from a vertex to the range end, or from the range
  // start to a vertex. Sets, not multimaps: a length found twice would only
  // repeat the same matches.
  std::map<int, std::set<size_t>> suffixes = {{range.end, {0}}};
  for (int v = range.end; v > range.start; --v) {
    const auto lengths = suffixes.find(v);
    if (lengths == suffixes.end()) continue;
    ForEachDecodingState(v, [&](const DecodingState& state) {
      std::string word;
      if (state.start_vertex < range.start || !state.GetWord(&word)) return;
      std::set<size_t> matched;
      for (const size_t length : lengths->second) {
        const size_t remaining = text.size() - length;
        if (word.size() <= remaining &&
            text.substr(remaining - word.size(), word.size()) == word) {
          matched.insert(length);
        }
      }
      for (const size_t length : matched) {
        suffixes[state.start_vertex].insert(length + word.size());
      }
    });
  }
  std::map<int, std::set<size_t>> prefixes = {{range.start, {0}}};
  for (int v = range.start + 1; v <= range.end; ++v) {
    if (!decoding_lattice_->IsReachable(v, range.end)) continue;
    ForEachDecodingState(v, [&](const DecodingState& state) {
      std::string word;
      if (!IsUsableStart(range.start, state.start_vertex) ||
          !state.GetWord(&word)) {
        return;
      }
      const auto starts = prefixes.find(state.start_vertex);
      if (starts == prefixes.end()) return;
      const auto ends = suffixes.find(state.end_vertex);
      std::set<size_t> matched;
      for (const size_t prefix : starts->second) {
        if (prefix + word.size() > text.size() ||
            text.substr(prefix, word.size()) != word || ends == suffixes.end() ||
            ends->second.count(text.size() - prefix - word.size()) == 0) {
          continue;
        }
        if (matched.empty()) AddSelected(&state);
        matched.insert(prefix);
      }
      for (const size_t prefix : matched) {
        prefixes[state.end_vertex].insert(prefix + word.size());
      }
    });
  }
  if (selection_.last_vertex() != range.end) {
    ResetFrom(range.start + 1);
    return false;
  }
  for (int v = range.start + 1; v <= range.end; ++v) {
    size_t count = 0;
    if (SelectedEdges(v, &count) != nullptr) {
      if (first_end != nullptr) *first_end = v;
      return true;
    }
  }
  return false;
}

bool StateSelectionManager::UnselectRange(const Range& range,
                                          int* next_vertex) {
  if (range.end != selection_.last_vertex() || range.start < 0 ||
      range.start > selection_.vertex_count() ||
      !SelectionReachesFromStart(range.start)) {
    return false;
  }
  if (range.start < range.end &&
      !selection_.IsReachable(range.start, range.end)) {
    return false;
  }
  ResetFrom(range.start + 1);
  if (next_vertex != nullptr) *next_vertex = range.start + 1;
  return true;
}

lib::lattice::Range StateSelectionManager::GetSelectedRange() const {
  return {0, selection_.last_vertex()};
}

void StateSelectionManager::ResetFrom(int16_t vertex) {
  selection_.ResetFrom(vertex);
}

bool StateSelectionManager::GetSelectedDecodingStates(
    int16_t vertex, std::vector<const DecodingState*>* states) const {
  const int32_t last = selection_.last_vertex();
  size_t count = 0;
  const SelectedLatticeEdge<DecodingState>* selected =
      SelectedEdges(vertex, &count);
  if (selected == nullptr || vertex > last ||
      (last != 0 && !selection_.IsReachable(vertex, last))) {
    return false;
  }
  for (size_t i = 0; i < count; ++i) states->push_back(selected[i].state);
  return !states->empty();
}

bool StateSelectionManager::IsStateSelected(const DecodingState& state) const {
  const int32_t last = selection_.last_vertex();
  if (state.end_vertex > last ||
      (last != 0 && !selection_.IsReachable(state.end_vertex, last))) {
    return false;
  }
  size_t count = 0;
  const SelectedLatticeEdge<DecodingState>* selected =
      SelectedEdges(state.end_vertex, &count);
  for (size_t i = 0; i < count; ++i) {
    if (selected[i].state == &state) return true;
  }
  return false;
}

bool StateSelectionManager::GetSelectedStatePath(const Range& range,
                                                 Path* path) const {
  if (range.start >= range.end || range.end > selection_.last_vertex() ||
      range.start < 0 || range.start > selection_.vertex_count() ||
      !SelectionReachesFromStart(range.start) ||
      !selection_.IsReachable(range.start, range.end)) {
    return false;
  }
  Path collected;
  for (int v = range.end; v > range.start;) {
    size_t count = 0;
    const SelectedLatticeEdge<DecodingState>* selected =
        SelectedEdges(v, &count);
    const DecodingState* found = nullptr;
    for (size_t i = 0; i < count && found == nullptr; ++i) {
      const int start = selected[i].state->start_vertex;
      if (start == range.start ||
          (start > range.start && start <= selection_.vertex_count() &&
           selection_.IsReachable(range.start, start))) {
        found = selected[i].state;
      }
    }
    if (found == nullptr) return false;
    collected.push_back(found);
    v = found->start_vertex;
  }
  path->insert(path->begin(), collected.rbegin(), collected.rend());
  return true;
}

lib::lattice::Range StateSelectionManager::GetStatePathVectorRange(
    const std::vector<Path>& paths) {
  if (paths.empty() || paths.front().empty()) return {0, 0};
  return {paths.front().front()->start_vertex,
          paths.front().back()->end_vertex};
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
