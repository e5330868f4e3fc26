// The edge test both recorders share.
#ifndef I18N_INPUT_ENGINE_HMM_LIB_LATTICE_SCORED_EDGE_CHECK_H_
#define I18N_INPUT_ENGINE_HMM_LIB_LATTICE_SCORED_EDGE_CHECK_H_

#include "i18n/input/engine/lib/internal/lattice.h"

namespace i18n_input {
namespace engine {
namespace hmm {

// False, with an error log, for an edge whose start is negative or not
// below its end: the recorders index their tables with both vertices.
bool IsRecordableEdge(const ScoredEdge& edge);

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_LIB_LATTICE_SCORED_EDGE_CHECK_H_
