#include "i18n/input/engine/hmm/internal/decoder/sensitive_word_filter.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "i18n/input/engine/hmm/internal/decoder/separator_manager.h"
#include "i18n/input/engine/hmm/internal/storage/bloom_filter_blacklist.h"
#include "i18n/input/engine/hmm/internal/storage/trie_interface.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

constexpr int kSensitiveByItself = 2;
constexpr int kSensitiveAfterSensitiveVertex = 1;
constexpr int kSuppressPrediction = 4;
// How many of a path's last states the preparation and the per-word check
// join into the looked-up text.
constexpr size_t kPreparationLookBackStates = 4;
constexpr size_t kWordLookBackStates = 3;

// An input edge that walks the prediction dictionaries along typed text.
BFSIteratorInput WalkingInput(int start, int end, absl::string_view text) {
  BFSIteratorInput input;
  input.start_vertex = start;
  input.end_vertex = end;
  input.query = text;
  input.can_start_word = true;
  input.can_append = true;
  input.can_continue = true;
  return input;
}

}  // namespace

SensitiveWordFilter::SensitiveWordFilter(
    const InputLattice* input_lattice,
    const StateViterbiDecoder* viterbi_decoder,
    const GenerationModelInterface* generation_model,
    const SeparatorManager* separator_manager)
    : input_lattice_(input_lattice),
      viterbi_decoder_(viterbi_decoder),
      generation_model_(generation_model),
      separator_manager_(separator_manager) {}

SensitiveWordFilter::~SensitiveWordFilter() = default;

void SensitiveWordFilter::Prepare() {
  if (blacklist_ == nullptr) return;
  const int16_t vertex_count =
      input_lattice_ != nullptr
          ? static_cast<int16_t>(input_lattice_->vertex_count())
          : 0;
  PrepareInternal(vertex_count > 0 ? vertex_count - 1 : 0);
}

bool SensitiveWordFilter::ShouldPerformPrediction() const {
  return blacklist_ == nullptr || !suppress_prediction_;
}

int SensitiveWordFilter::FindPreviousSegmentBoundary() const {
  if (separator_manager_ == nullptr) return 0;
  const int last = std::min<int>(
      last_vertex_, static_cast<int>(separator_manager_->size()) - 1);
  for (int v = last; v > 0; --v) {
    if (separator_manager_->separator_at(v) > 1) return v;
  }
  return 0;
}

absl::string_view SensitiveWordFilter::GetInputString(int from, int to) const {
  if (from < 0 || from > to ||
      static_cast<size_t>(to) >= input_offsets_.size()) {
    return absl::string_view();
  }
  const int32_t begin = input_offsets_[from];
  return absl::string_view(input_string_)
      .substr(begin, input_offsets_[to] - begin);
}

const InputEdge* SensitiveWordFilter::BestInEdge(int vertex) const {
  if (input_lattice_ == nullptr) return nullptr;
  return input_lattice_->best_in_edge(static_cast<int16_t>(vertex));
}

void SensitiveWordFilter::CacheInputString(int last) {
  input_offsets_.assign(last + 1, 0);
  input_string_.clear();
  for (int v = 1; v <= last; ++v) {
    // A compacted vertex has no in-edge left and adds no text.
    const InputEdge* edge = BestInEdge(v);
    if (edge != nullptr) input_string_ += edge->input_string;
    input_offsets_[v] = static_cast<int32_t>(input_string_.size());
  }
}

const std::vector<const DecodingState*>*
SensitiveWordFilter::FirstNonCompletionPath(int vertex) const {
  if (vertex < 0 || static_cast<size_t>(vertex) >= best_paths_.size()) {
    return nullptr;
  }
  for (const lib::viterbi::Path<DecodingState>& path : best_paths_[vertex]) {
    if (path.states.empty() || path.states.back() == nullptr) continue;
    if (!path.states.back()->IsAutoCompletion()) return &path.states;
  }
  return nullptr;
}

int SensitiveWordFilter::FlagsOf(absl::string_view text) const {
  return blacklist_ != nullptr ? blacklist_->GetSensitiveFlag(text) : 0;
}

bool SensitiveWordFilter::IsVertexSensitive(int vertex) const {
  return vertex >= 0 &&
         static_cast<size_t>(vertex) < sensitive_vertices_.size() &&
         sensitive_vertices_[vertex];
}

void SensitiveWordFilter::PrepareInternal(int last) {
  last_vertex_ = last;
  CacheInputString(last);
  word_iterator_ = generation_model_ != nullptr
                       ? generation_model_->GetBFSWordIterator(
                             GenerationModelInterface::BFSIteratorOptions())
                       : nullptr;
  if (word_iterator_ != nullptr) {
    const int boundary = FindPreviousSegmentBoundary();
    for (int v = boundary + 1; v <= last; ++v) {
      const InputEdge* edge = BestInEdge(v);
      if (edge == nullptr) continue;
      word_iterator_->Add(
          -1, WalkingInput(edge->start_vertex, v, edge->input_string));
    }
  }
  sensitive_vertices_.assign(last + 1, false);
  best_paths_.assign(last + 1, {});
  suppress_prediction_ = false;
  for (int i = 1; i <= last; ++i) {
    if (viterbi_decoder_ != nullptr) {
      viterbi_decoder_->GetBestPaths(i, &best_paths_[i]);
    }
    const std::vector<const DecodingState*>* path = FirstNonCompletionPath(i);
    if (path == nullptr) continue;
    const DecodingState& last_state = *path->back();
    int flags = 0;
    const size_t states = std::min(path->size(), kPreparationLookBackStates);
    for (size_t k = 1; k <= states; ++k) {
      const DecodingState* state = (*path)[path->size() - k];
      if (state == nullptr) break;
      flags |=
          FlagsOf(GetInputString(state->start_vertex, last_state.end_vertex));
    }
    if (flags != 0) {
      sensitive_vertices_[i] = true;
      if (i == last && (flags & kSuppressPrediction) != 0) {
        suppress_prediction_ = true;
        return;
      }
    } else {
      // Sensitivity is carried along the best path.
      sensitive_vertices_[i] = IsVertexSensitive(last_state.start_vertex);
    }
  }
}

bool SensitiveWordFilter::IsJoinedWordSensitive(int start,
                                                absl::string_view word) const {
  const std::vector<const DecodingState*>* path = FirstNonCompletionPath(start);
  if (path == nullptr) return false;
  const size_t states = std::min(path->size(), kWordLookBackStates);
  for (size_t k = 1; k <= states; ++k) {
    const DecodingState* state = (*path)[path->size() - k];
    if (state == nullptr) break;
    std::string text(GetInputString(state->start_vertex, start));
    text.append(word.data(), word.size());
    const int flags = FlagsOf(text);
    if ((flags & kSensitiveByItself) != 0 ||
        ((flags & kSensitiveAfterSensitiveVertex) != 0 &&
         IsVertexSensitive(state->start_vertex))) {
      return true;
    }
  }
  return false;
}

bool SensitiveWordFilter::ShouldFilter(absl::string_view word) {
  if (blacklist_ == nullptr) return false;
  if (suppress_prediction_) return true;
  if (word_iterator_ == nullptr) return false;
  const int end = last_vertex_ + 1;
  word_iterator_->ResetFrom(end);
  word_iterator_->Add(-1, WalkingInput(last_vertex_, end, word));
  word_iterator_->PrepareEntries(end);
  std::string entry_word;
  std::vector<lib::lattice::EdgeStub> edge_path;
  for (; !word_iterator_->Done(); word_iterator_->Next()) {
    GenerationModelInterface::EntryData entry;
    if (!word_iterator_->GetEntryData(&entry) ||
        !word_iterator_->GetWord(&entry_word)) {
      continue;
    }
    const int flags = FlagsOf(entry_word);
    edge_path.clear();
    word_iterator_->GetReversedLatticeEdgePath(entry.path_id, &edge_path);
    if ((flags & kSensitiveByItself) != 0) return true;
    // The vertex where the dictionary word starts.
    const int start = end - static_cast<int>(edge_path.size());
    if ((flags & kSensitiveAfterSensitiveVertex) != 0 &&
        IsVertexSensitive(start)) {
      return true;
    }
    if (start > 0 && IsJoinedWordSensitive(start, entry_word)) return true;
  }
  return false;
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
