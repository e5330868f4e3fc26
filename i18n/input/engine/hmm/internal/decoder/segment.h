// One piece of the composition or of a candidate: a vertex range of the
// input with its text and tokens, made from a decoding state (convertible)
// or from a bare range (the input as typed).
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_SEGMENT_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_SEGMENT_H_

#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/decoder/decoding_state.h"
#include "i18n/input/engine/hmm/internal/decoder/token.h"
#include "i18n/input/engine/lib/internal/lattice.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class SegmentBuilder;
class StateSelectionManager;

class Segment {
 public:
  Segment() = default;
  Segment(const SegmentBuilder& builder, const DecodingState& state);
  Segment(const SegmentBuilder& builder, const lib::lattice::Range& range);

  void set_converted_string(absl::string_view text) {
    converted_string_ = std::string(text);
  }
  void set_targeted(bool targeted) { targeted_ = targeted; }

  // False only for a state the state's decoder calls an auto-completion.
  bool IsTokenFullyMatched() const;

  const std::vector<Token>& tokens() const { return tokens_; }
  // Null for a segment made from a range.
  const DecodingState* state() const { return state_; }
  const lib::lattice::Range& range() const { return range_; }
  // The user selected its state.
  bool converted() const { return converted_; }
  bool convertible() const { return convertible_; }
  const std::string& converted_string() const { return converted_string_; }
  bool targeted() const { return targeted_; }

 private:
  friend class SegmentBuilder;

  std::vector<Token> tokens_;
  const DecodingState* state_ = nullptr;
  lib::lattice::Range range_;
  bool converted_ = false;
  bool convertible_ = false;
  std::string converted_string_;
  bool targeted_ = false;
};

class SegmentBuilder {
 public:
  // Neither is owned.
  SegmentBuilder(const StateSelectionManager* state_selection_manager,
                 const TokenBuilder* token_builder)
      : state_selection_manager_(state_selection_manager),
        token_builder_(token_builder) {}

  // The state's range and word, whether it is selected, and the tokens of
  // its token path.
  void GetSegmentFromDecodingState(const DecodingState& state,
                                   Segment* segment) const;
  // The one token covering the range; the text is left as it was.
  void GetSegmentFromRange(const lib::lattice::Range& range,
                           Segment* segment) const;

 private:
  const StateSelectionManager* state_selection_manager_;
  const TokenBuilder* token_builder_;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_SEGMENT_H_
