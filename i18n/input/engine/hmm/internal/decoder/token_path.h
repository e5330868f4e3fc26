// Token paths of states: the chain of token-lattice edges a state spans,
// stored backwards as 16-bit in-edge indices (the first selects an in-edge
// of the end vertex, the next one an in-edge of that edge's start, ...) in
// one pool per end vertex. A state keeps the offset in its end vertex's
// pool (24 bits) and the number of indices (8 bits) in `token_path`.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_TOKEN_PATH_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_TOKEN_PATH_H_

#include <cstdint>
#include <limits>
#include <vector>

#include "i18n/input/engine/hmm/internal/decoder/decoding_state.h"
#include "i18n/input/engine/hmm/internal/decoder/token_edge.h"
#include "i18n/input/engine/lib/internal/object_sequence_buckets.h"

namespace i18n_input {
namespace engine {
namespace hmm {

using TokenPathBuckets = ObjectSequenceBuckets<short>;

inline constexpr int kMaxTokenPathLength = 0xFF;
inline constexpr int32_t kMaxTokenPathOffset = 0xFFFFFF;

// Whether an in-edge index fits the 16-bit entries of a stored path.
inline bool IsStorableTokenPathIndex(int64_t index) {
  return index >= 0 && index <= std::numeric_limits<short>::max();
}

// Saves the in-edge indices [begin, end) as the path of a state ending at
// `end_vertex` and returns their offset. A path that `token_path` cannot
// describe (more than 255 indices, an offset beyond 24 bits, a negative
// vertex) is not saved and -1 is returned: its state must not be added.
int32_t SaveTokenPath(int end_vertex, const short* begin, const short* end,
                      TokenPathBuckets* buckets);

inline uint32_t MakeTokenPath(int32_t offset, int length) {
  return (static_cast<uint32_t>(length) << 24) |
         (static_cast<uint32_t>(offset) & kMaxTokenPathOffset);
}
inline int32_t TokenPathOffset(uint32_t token_path) {
  return static_cast<int32_t>(token_path & kMaxTokenPathOffset);
}
inline int TokenPathLength(uint32_t token_path) {
  return static_cast<int>(token_path >> 24);
}

// The in-edge indices of the state's token path (TokenPathLength of them),
// or null when they are not stored in the pool of its end vertex.
const short* GetTokenPath(const TokenPathBuckets& buckets,
                          const DecodingState& state);

// The token edges of the `length` indices at `offset` in the pool of
// `end_vertex`, last edge first; false when the indices are not stored or
// one names no kept in-edge.
bool GetTokenPathEdges(const TokenPathBuckets& buckets,
                       const TokenLattice& lattice, int end_vertex,
                       int32_t offset, int length,
                       std::vector<const TokenEdge*>* edges);
// The same for a state's token path.
bool GetTokenPathEdges(const TokenPathBuckets& buckets,
                       const TokenLattice& lattice, const DecodingState& state,
                       std::vector<const TokenEdge*>* edges);

// The index-th kept in-edge of the vertex, or null.
const TokenEdge* KeptTokenEdge(const TokenLattice& lattice, int vertex,
                               int index);

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_TOKEN_PATH_H_
