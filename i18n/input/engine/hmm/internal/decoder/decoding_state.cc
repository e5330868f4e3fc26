#include "i18n/input/engine/hmm/internal/decoder/decoding_state.h"

#include <cstdint>
#include <string>

#include "absl/strings/str_format.h"
#include "i18n/input/engine/hmm/internal/decoder/state_info_provider_interface.h"
#include "i18n/input/engine/hmm/proto/runtime_status.pb.h"

namespace i18n_input {
namespace engine {
namespace hmm {

bool DecodingState::GetWord(std::string* word) const {
  return provider != nullptr && provider->GetWord(*this, word);
}

bool DecodingState::GetWordFingerprint(uint16_t* fingerprint) const {
  return provider != nullptr &&
         provider->GetWordFingerprint(*this, fingerprint);
}

bool DecodingState::IsAutoCompletion() const {
  return provider != nullptr && provider->GetCandidateType(*this) ==
                                    proto::CandidateStatus::AUTO_COMPLETION;
}

std::string DecodingState::DebugString() const {
  return absl::StrFormat(
      "(%p) sid:%d nid:%6d range:[%3d-%-3d] s:%8.4f gs:%8.4f ws:%8.4f "
      "ns: %8.4f",
      this, entry_id, lm_word_id, start_vertex, end_vertex,
      path_score + word_score, path_score, word_score, score);
}

bool IsConfidentTokenPath(const DecodingState& state) {
  return state.provider != nullptr &&
         state.provider->GetCandidateType(state) ==
             proto::CandidateStatus::CONFIDENT_TOKEN_PATH;
}

bool DecodingStateScoreComparator::operator()(const DecodingState& a,
                                              const DecodingState& b) const {
  const bool a_confident = IsConfidentTokenPath(a);
  const bool b_confident = IsConfidentTokenPath(b);
  if (a_confident != b_confident) return a_confident;
  return a.score > b.score;
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
