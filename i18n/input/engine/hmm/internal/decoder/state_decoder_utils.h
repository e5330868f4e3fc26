// What the sub state decoders share in filling the state lattice.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_STATE_DECODER_UTILS_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_STATE_DECODER_UTILS_H_

#include "i18n/input/engine/hmm/internal/decoder/decoding_state.h"
#include "i18n/input/engine/hmm/internal/decoder/state_selection_manager.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class LatticeBestPathFromStartRecorder;
class LatticeBestPathToEndRecorder;

// The first kept state at the vertex that is a confident token path; null
// when there is none.
DecodingState* FirstConfidentTokenPathState(DecodingStateLattice* lattice,
                                            int vertex);

// Records the span, scored `score`, in both recorders (either may be
// null).
void RecordStateSpan(int start, int end, float score,
                     LatticeBestPathFromStartRecorder* from_start,
                     LatticeBestPathToEndRecorder* to_end);

// Adds the state to the lattice and its span, scored `score`, to both
// recorders (either may be null).
void AddStateAndRecord(const DecodingState& state, float score,
                       DecodingStateLattice* lattice,
                       LatticeBestPathFromStartRecorder* from_start,
                       LatticeBestPathToEndRecorder* to_end);

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_STATE_DECODER_UTILS_H_
