// Whether decoding states agree with the text the user has already
// selected in the current composition.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_STATE_COMPATIBLE_FILTER_INTERFACE_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_STATE_COMPATIBLE_FILTER_INTERFACE_H_

#include <string>

#include "i18n/input/engine/lib/internal/lattice.h"

namespace i18n_input {
namespace engine {
namespace hmm {

struct DecodingState;

class StateCompatibleFilterInterface {
 public:
  virtual ~StateCompatibleFilterInterface() = default;

  // `exact`: the state's word must equal the selected text it overlaps
  // rather than start with it.
  virtual bool IsStateCompatible(const DecodingState& state, bool exact) = 0;
  virtual bool IsStateCompatible(const DecodingState& state) = 0;
  // The part of the state's word beyond the selected text.
  virtual std::string GetStateCompatibleString(const DecodingState& state) = 0;
  virtual void SetIgnoreOverlappedRangeString(bool ignore) = 0;
  virtual std::string GetSelectedCompatibleStringInRange(
      const lib::lattice::Range& range) = 0;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_STATE_COMPATIBLE_FILTER_INTERFACE_H_
