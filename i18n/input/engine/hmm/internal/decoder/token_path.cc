#include "i18n/input/engine/hmm/internal/decoder/token_path.h"

#include <cstdint>

namespace i18n_input {
namespace engine {
namespace hmm {

int32_t SaveTokenPath(int end_vertex, const short* begin, const short* end,
                      TokenPathBuckets* buckets) {
  if (end_vertex < 0 || end < begin || end - begin > kMaxTokenPathLength) {
    return -1;
  }
  if (buckets->pool_size(end_vertex) > kMaxTokenPathOffset) return -1;
  return static_cast<int32_t>(buckets->SaveObjects(end_vertex, begin, end));
}

const short* GetTokenPath(const TokenPathBuckets& buckets,
                          const DecodingState& state) {
  return buckets.GetObjects(state.end_vertex, TokenPathOffset(state.token_path),
                            TokenPathLength(state.token_path));
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
