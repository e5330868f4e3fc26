#include "i18n/input/engine/hmm/internal/decoder/skippable_viterbi_decoder.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "absl/log/log.h"
#include "i18n/input/engine/lib/viterbi/viterbi_decoder_impl.h"

namespace i18n_input {
namespace engine {
namespace hmm {

JointDecodingState::JointDecodingState(
    const std::vector<const DecodingState*>& chain)
    : DecodingState(*chain.back()), states(chain) {
  flags |= kStateJoint;
  start_vertex = chain.front()->start_vertex;
  float sum = 0;
  for (const DecodingState* state : chain) {
    sum += state->word_score + state->path_score;
  }
  word_score = sum;
}

SkippableViterbiDecoder::~SkippableViterbiDecoder() = default;

void SkippableViterbiDecoder::ResetFrom(int vertex) {
  Base::ResetFrom(vertex);
  const size_t keep = static_cast<size_t>(std::max(vertex, 0));
  if (joint_states_.size() > keep) joint_states_.resize(keep);
  if (skippable_states_.size() > keep) skippable_states_.resize(keep);
  if (non_skippable_ends_.size() > keep) non_skippable_ends_.resize(keep);
}

void SkippableViterbiDecoder::AddState(int start, int end,
                                       const DecodingState* state) {
  if (start < 0 || start >= end || end >= lib::viterbi::kViterbiVertexLimit) {
    LOG(ERROR) << "Invalid vertex range: " << start << ", " << end;
    return;
  }
  // Only joint states made here carry the flag; GetBestPaths expands them.
  if (state == nullptr || (state->flags & kStateJoint) != 0) return;
  if (state->lm_word_id == kSkippableWordId) {
    if (skippable_states_.size() <= static_cast<size_t>(end)) {
      skippable_states_.resize(end + 1);
    }
    std::unique_ptr<SkippableStates>& starts = skippable_states_[end];
    if (starts == nullptr) starts = std::make_unique<SkippableStates>();
    starts->emplace(start, state);  // an earlier state of the span stays
    return;
  }
  if (non_skippable_ends_.size() <= static_cast<size_t>(end)) {
    non_skippable_ends_.resize(end + 1);
  }
  non_skippable_ends_[end] = true;
  Sequence chain = {state};
  InternalAddNonSkippableState(start, end, &chain);
}

void SkippableViterbiDecoder::InternalAddNonSkippableState(int start, int end,
                                                           Sequence* chain) {
  if (start == 0 || (static_cast<size_t>(start) < non_skippable_ends_.size() &&
                     non_skippable_ends_[start])) {
    AddJointStateToViterbiDecoder(start, end, *chain);
  }
  if (static_cast<size_t>(start) >= skippable_states_.size() ||
      skippable_states_[start] == nullptr) {
    return;
  }
  // Every skippable state starts before it ends, so this walks down to
  // lower vertices and stops.
  for (const auto& [skippable_start, skippable] : *skippable_states_[start]) {
    chain->insert(chain->begin(), skippable);
    InternalAddNonSkippableState(skippable_start, end, chain);
    chain->erase(chain->begin());
  }
}

void SkippableViterbiDecoder::AddJointStateToViterbiDecoder(int start, int end,
                                                            Sequence chain) {
  if (chain.size() == 1) {
    Base::AddState(start, end, chain.front());
    return;
  }
  Base::AddState(start, end, CreateJointState(chain, end));
}

const JointDecodingState* SkippableViterbiDecoder::CreateJointState(
    const Sequence& chain, int end) {
  // Kept under the vertex its nodes end at, which ResetFrom cuts together
  // with them, also for a state whose own end vertex disagrees.
  if (joint_states_.size() <= static_cast<size_t>(end)) {
    joint_states_.resize(end + 1);
  }
  std::unique_ptr<JointStates>& list = joint_states_[end];
  if (list == nullptr) list = std::make_unique<JointStates>();
  list->push_back(std::make_unique<JointDecodingState>(chain));
  return list->back().get();
}

void SkippableViterbiDecoder::GetBestPaths(int vertex,
                                           std::vector<Path>* paths) const {
  std::vector<Path> found;
  AppendBestPaths(vertex, &found);
  paths->clear();
  paths->resize(found.size());
  for (size_t i = 0; i < found.size(); ++i) {
    Path& path = (*paths)[i];
    path.score = found[i].score;
    for (const DecodingState* state : found[i].states) {
      if ((state->flags & kStateJoint) != 0) {
        const auto* joint = static_cast<const JointDecodingState*>(state);
        path.states.insert(path.states.end(), joint->states.begin(),
                           joint->states.end());
      } else {
        path.states.push_back(state);
      }
    }
  }
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
