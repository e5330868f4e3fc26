#include "i18n/input/engine/hmm/internal/decoder/bfs_path_policies.h"

#include <cstdint>

#include "i18n/input/engine/hmm/internal/decoder/token_path.h"

namespace i18n_input {
namespace engine {
namespace hmm {

namespace {

constexpr uint32_t kOneToken = 0x1;
constexpr uint32_t kOneConfidentToken = 0x101;
constexpr int kPatternShift = 16;
constexpr uint32_t kPatternMask = 0xFFu << kPatternShift;

enum InitialPattern : uint32_t {
  kNoPatternYet = 0,
  kInitialsSoFar = 1,
  kFullSyllablesSoFar = 2,
  kInitialsThenFull = 3,
  kFullThenInitial = 4,
};

uint32_t PatternOf(uint32_t tag) {
  return (tag & kPatternMask) >> kPatternShift;
}

bool IsInitialInput(const BFSIteratorInput& input) {
  return !input.query.empty() &&
         static_cast<unsigned char>(input.query.back()) == 0xFF;
}

}  // namespace

uint32_t ConfidentTokenRatioBasedArbiterImpl::GetNewTag(
    uint32_t tag, const BFSIteratorInput& input) const {
  const TokenEdge* edge =
      KeptTokenEdge(token_lattice_, input.end_vertex, input.edge_index);
  return tag + (edge != nullptr && edge->IsConfident() ? kOneConfidentToken
                                                       : kOneToken);
}

bool ConfidentTokenRatioBasedArbiterImpl::IsConfidentEnough(
    uint32_t tag) const {
  const float tokens = static_cast<float>(tag & 0xFF);
  const float confident = static_cast<float>((tag >> 8) & 0xFF);
  return ratio_ * tokens < confident;
}

bool LazyDecodingPathArbiter::ShouldTriggerPrefixMatch(int vertex,
                                                       uint32_t tag) const {
  const int last = impl_.token_lattice().last_vertex() - (shift_ ? 1 : 0);
  return vertex == last && impl_.IsConfidentEnough(tag);
}

bool PinyinInitialPathArbiter::ShouldAppendInput(
    uint32_t tag, const BFSIteratorInput& input) const {
  const uint32_t pattern = PatternOf(tag);
  const bool initial = IsInitialInput(input);
  if (pattern == kFullThenInitial && !initial) return false;
  if (pattern == kInitialsThenFull && initial) return false;
  return inner_ == nullptr || inner_->ShouldAppendInput(tag, input);
}

uint32_t PinyinInitialPathArbiter::GetNewTag(
    uint32_t tag, const BFSIteratorInput& input) const {
  const uint32_t new_tag =
      inner_ == nullptr ? tag : inner_->GetNewTag(tag, input);
  const bool initial = IsInitialInput(input);
  uint32_t pattern = PatternOf(new_tag);
  switch (pattern) {
    case kNoPatternYet:
      pattern = initial ? kInitialsSoFar : kFullSyllablesSoFar;
      break;
    case kFullSyllablesSoFar:
      if (initial) pattern = kFullThenInitial;
      break;
    case kInitialsSoFar:
      if (!initial) pattern = kInitialsThenFull;
      break;
    default:
      break;
  }
  return (new_tag & ~kPatternMask) | (pattern << kPatternShift);
}

bool BFSPathPruner::CanPrune(int start_vertex, int end_vertex,
                             float score) const {
  recorder_.Expand(start_vertex);
  const float reached =
      recorder_.GetBestScoreFromStart(start_vertex) + score + threshold_;
  const float best = recorder_.GetBestScoreFromStart(end_vertex);
  if (reached >= best) {
    recorder_.AddEdge({static_cast<int16_t>(start_vertex),
                       static_cast<int16_t>(end_vertex), score});
  }
  return reached < best;
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
