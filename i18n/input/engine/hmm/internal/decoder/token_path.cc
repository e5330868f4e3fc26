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

const TokenEdge* KeptTokenEdge(const TokenLattice& lattice, int vertex,
                               int index) {
  if (vertex < 0 || vertex > lib::lattice::kMaxVertexIndex || index < 0) {
    return nullptr;
  }
  const TokenLattice::InEdges* edges =
      lattice.in_edges(static_cast<int16_t>(vertex));
  if (edges == nullptr || static_cast<uint64_t>(index) >= edges->size()) {
    return nullptr;
  }
  return &edges->elements()[index];
}

bool GetTokenPathEdges(const TokenPathBuckets& buckets,
                       const TokenLattice& lattice, int end_vertex,
                       int32_t offset, int length,
                       std::vector<const TokenEdge*>* edges) {
  edges->clear();
  const short* indices = buckets.GetObjects(end_vertex, offset, length);
  if (indices == nullptr) return false;
  int vertex = end_vertex;
  for (int i = 0; i < length; ++i) {
    const TokenEdge* edge = KeptTokenEdge(lattice, vertex, indices[i]);
    if (edge == nullptr) return false;
    edges->push_back(edge);
    vertex = edge->start_vertex;
  }
  return true;
}

bool GetTokenPathEdges(const TokenPathBuckets& buckets,
                       const TokenLattice& lattice, const DecodingState& state,
                       std::vector<const TokenEdge*>* edges) {
  return GetTokenPathEdges(buckets, lattice, state.end_vertex,
                           TokenPathOffset(state.token_path),
                           TokenPathLength(state.token_path), edges);
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
