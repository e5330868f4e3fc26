#include "i18n/input/engine/hmm/internal/decoder/segment.h"

#include <string>

#include "i18n/input/engine/hmm/internal/decoder/state_info_provider_interface.h"
#include "i18n/input/engine/hmm/internal/decoder/state_selection_manager.h"
#include "i18n/input/engine/hmm/proto/runtime_status.pb.h"

namespace i18n_input {
namespace engine {
namespace hmm {

Segment::Segment(const SegmentBuilder& builder, const DecodingState& state) {
  builder.GetSegmentFromDecodingState(state, this);
}

Segment::Segment(const SegmentBuilder& builder,
                 const lib::lattice::Range& range) {
  builder.GetSegmentFromRange(range, this);
}

bool Segment::IsTokenFullyMatched() const {
  if (!convertible_ || state_ == nullptr || state_->provider == nullptr) {
    return true;
  }
  const proto::CandidateStatus_Type type =
      state_->provider->GetCandidateType(*state_);
  return type != proto::CandidateStatus::AUTO_COMPLETION &&
         type != proto::CandidateStatus::VITERBI_AUTO_COMPLETION;
}

void SegmentBuilder::GetSegmentFromDecodingState(const DecodingState& state,
                                                 Segment* segment) const {
  segment->state_ = &state;
  segment->range_ = {state.start_vertex, state.end_vertex};
  segment->convertible_ = true;
  segment->targeted_ = false;
  segment->tokens_.clear();
  segment->converted_string_.clear();
  state.GetWord(&segment->converted_string_);
  segment->converted_ = state_selection_manager_ != nullptr &&
                        state_selection_manager_->IsStateSelected(state);
  if (token_builder_ != nullptr) {
    token_builder_->GetTokensFromDecodingState(state, &segment->tokens_);
  }
}

void SegmentBuilder::GetSegmentFromRange(const lib::lattice::Range& range,
                                         Segment* segment) const {
  segment->state_ = nullptr;
  segment->range_ = range;
  segment->converted_ = false;
  segment->convertible_ = false;
  segment->targeted_ = false;
  segment->tokens_.clear();
  if (token_builder_ != nullptr) {
    segment->tokens_.emplace_back(*token_builder_, range);
  } else {
    segment->tokens_.emplace_back();
    segment->tokens_.back().range = range;
  }
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
