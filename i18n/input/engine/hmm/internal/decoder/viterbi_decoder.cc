#include "i18n/input/engine/hmm/internal/decoder/viterbi_decoder.h"

#include <memory>
#include <vector>

namespace i18n_input {
namespace engine {
namespace hmm {

void ViterbiDecoder::Initialize(const Options& options, Delegate* delegate,
                                int secondary_size) {
  main_.Initialize(options, delegate);
  if (secondary_size == 0) {
    secondary_.reset();
    return;
  }
  if (secondary_ == nullptr) secondary_ = std::make_unique<Base>();
  Options secondary_options = options;
  secondary_options.n_best_size = secondary_size;
  secondary_->Initialize(secondary_options, delegate);
}

void ViterbiDecoder::Initialize(const Options& options, Delegate* delegate) {
  Initialize(options, delegate, 0);
}

void ViterbiDecoder::RefreshData() {
  if (secondary_ != nullptr) secondary_->RefreshData();
  main_.RefreshData();
}

void ViterbiDecoder::ResetFrom(int vertex) {
  if (secondary_ != nullptr) secondary_->ResetFrom(vertex);
  main_.ResetFrom(vertex);
}

void ViterbiDecoder::AddState(int start, int end, const DecodingState* state) {
  main_.AddState(start, end, state);
  constexpr uint16_t kSecondaryFlags = kStateExactMatch | kStateAllEdgesSelected;
  if (secondary_ != nullptr && state != nullptr &&
      (state->flags & kSecondaryFlags) == kSecondaryFlags) {
    secondary_->AddState(start, end, state);
  }
}

void ViterbiDecoder::FinishAddState(int vertex) {
  main_.FinishAddState(vertex);
  if (secondary_ != nullptr) secondary_->FinishAddState(vertex);
}

void ViterbiDecoder::AppendBestPaths(int vertex,
                                     std::vector<Path>* paths) const {
  if (secondary_ != nullptr) {
    const size_t first = paths->size();
    secondary_->AppendBestPaths(vertex, paths);
    for (size_t i = first; i < paths->size(); ++i) (*paths)[i].mark = 1;
  }
  const size_t first = paths->size();
  main_.AppendBestPaths(vertex, paths);
  for (size_t i = first; i < paths->size(); ++i) (*paths)[i].mark = 0;
}

bool ViterbiDecoder::HasBestPathEndAt(int vertex) const {
  return main_.HasBestPathEndAt(vertex);
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
