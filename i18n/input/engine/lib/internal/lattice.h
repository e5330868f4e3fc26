// Lattice records shared by the input engine's searches and decoders: vertex
// spans, edge stubs, scored edges, and a lattice that keeps the best few
// in-edges of every vertex with reachability bitmaps. Vertices are 16-bit.
#ifndef I18N_INPUT_ENGINE_LIB_INTERNAL_LATTICE_H_
#define I18N_INPUT_ENGINE_LIB_INTERNAL_LATTICE_H_

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "i18n/input/engine/lib/internal/top_n_vector.h"

namespace i18n_input {
namespace engine {

namespace hmm {

struct ScoredEdge {
  int16_t start_vertex = 0;
  int16_t end_vertex = 0;
  float score = 0;
};

// Ranks higher scores first.
struct ScoredEdgeComparator {
  bool operator()(const ScoredEdge& a, const ScoredEdge& b) const {
    return a.score > b.score;
  }
};

}  // namespace hmm

namespace lib {
namespace lattice {

inline constexpr int16_t kMaxVertexIndex = 32767;

// The half-open span [start, end) of vertices.
struct Range {
  int32_t start = 0;
  int32_t end = 0;
};

// An input edge: the vertex at which it ends and its index among the edges
// stored for that vertex.
struct EdgeStub {
  int32_t vertex = 0;
  int32_t index = 0;
};

// The overlap of a and b; written to `out` (when given) only when it is not
// empty.
inline bool IntersectRange(const Range& a, const Range& b, Range* out) {
  const Range overlap = {std::max(a.start, b.start), std::min(a.end, b.end)};
  if (overlap.start >= overlap.end) return false;
  if (out != nullptr) *out = overlap;
  return true;
}

// The states of one path through a lattice, first to last.
template <typename State>
using Path = std::vector<const State*>;

// Per vertex v: which vertices reach v through a chain of edges, which have
// a direct edge to v, and the smallest start of v's in-edges.
class VertexConnectivityBitmaps {
 public:
  void AddEdge(int16_t start, int16_t end) {
    if (start < 0 || start >= end) return;
    if (static_cast<size_t>(end) >= min_start_.size()) {
      min_start_.resize(end + 1, kMaxVertexIndex);
      reachable_from_.resize(end + 1);
      direct_from_.resize(end + 1);
    }
    min_start_[end] = std::min(min_start_[end], start);
    if (HasEdge(start, end)) return;
    std::vector<bool>& reach = reachable_from_[end];
    const std::vector<bool>& reach_start = reachable_from_[start];
    if (reach.size() < reach_start.size()) reach.resize(reach_start.size());
    for (size_t u = 0; u < reach_start.size(); ++u) {
      if (reach_start[u]) reach[u] = true;
    }
    SetBit(start, &reach);
    SetBit(start, &direct_from_[end]);
  }

  // start < end and an edge start -> end was added.
  bool HasEdge(int16_t start, int16_t end) const {
    return start >= 0 && start < end && BitOf(direct_from_, start, end);
  }
  // A chain of edges leads from start to end.
  bool IsReachable(int16_t start, int16_t end) const {
    return start >= 0 && start < end && BitOf(reachable_from_, start, end);
  }
  // The smallest start of the vertex's in-edges; kMaxVertexIndex for none.
  int16_t GetMinStartVertex(int16_t vertex) const {
    return vertex >= 0 && static_cast<size_t>(vertex) < min_start_.size()
               ? min_start_[vertex]
               : kMaxVertexIndex;
  }

  // Forgets what leads into every vertex strictly between `first` and
  // min(last + 1, highest row) that no longer reaches the highest row.
  void Compact(int32_t first, int32_t last) {
    const int32_t rows = static_cast<int32_t>(min_start_.size());
    if (rows == 0) return;
    const int32_t bound = std::min(last + 1, rows - 1);
    for (int32_t v = first + 1; v < bound; ++v) {
      if (v < 0 || IsReachable(v, rows - 1)) continue;
      reachable_from_[v].clear();
      direct_from_[v].clear();
      min_start_[v] = kMaxVertexIndex;
    }
  }

  // One row per vertex up to the highest end vertex seen.
  int32_t row_count() const { return static_cast<int32_t>(min_start_.size()); }

  // Forgets the vertex and every vertex after it.
  void ResetFrom(int16_t vertex) {
    if (vertex < 0 || static_cast<size_t>(vertex) >= min_start_.size()) return;
    min_start_.resize(vertex);
    reachable_from_.resize(vertex);
    direct_from_.resize(vertex);
  }

 private:
  static void SetBit(int16_t bit, std::vector<bool>* row) {
    if (row->size() <= static_cast<size_t>(bit)) row->resize(bit + 1);
    (*row)[bit] = true;
  }
  static bool BitOf(const std::vector<std::vector<bool>>& rows, int16_t bit,
                    int16_t vertex) {
    if (static_cast<size_t>(vertex) >= rows.size()) return false;
    const std::vector<bool>& row = rows[vertex];
    return static_cast<size_t>(bit) < row.size() && row[bit];
  }

  std::vector<std::vector<bool>> reachable_from_;
  std::vector<std::vector<bool>> direct_from_;
  std::vector<int16_t> min_start_;
};

// Edges with int16 start_vertex and end_vertex; each vertex keeps its best
// max_in_edge_num in-edges.
template <typename Edge, typename Comparator, bool reserve>
class Lattice {
 public:
  using InEdges = TopNVector<Edge, Comparator, reserve>;
  using VertexConnectivityBitmaps = lattice::VertexConnectivityBitmaps;

  explicit Lattice(uint32_t max_in_edge_num = 0)
      : max_in_edge_num_(max_in_edge_num) {}

  // Refuses an edge whose start is negative or not below its end.
  bool AddEdge(const Edge& edge) {
    const int16_t start = edge.start_vertex;
    const int16_t end = edge.end_vertex;
    if (start < 0 || start >= end) return false;
    if (static_cast<size_t>(end) >= in_edges_.size()) in_edges_.resize(end + 1);
    if (in_edges_[end] == nullptr) {
      in_edges_[end] = std::make_unique<InEdges>(max_in_edge_num_);
    }
    in_edges_[end]->push(edge);
    vertex_count_ = std::max<int32_t>(vertex_count_, end + 1);
    bitmaps_.AddEdge(start, end);
    return true;
  }

  // Drops everything from the vertex on; the vertex count becomes `vertex`.
  void ResetFrom(int16_t vertex) {
    if (vertex < 0 || vertex >= vertex_count_) return;
    if (static_cast<size_t>(vertex) < in_edges_.size()) {
      in_edges_.resize(vertex);
    }
    bitmaps_.ResetFrom(vertex);
    vertex_count_ = vertex;
  }

  // A vertex reaches itself and, through chains of edges, later vertices;
  // a vertex past the highest end vertex reaches nothing.
  bool IsReachable(int16_t from, int16_t to) const {
    if (from > to || to < 0 || to >= bitmaps_.row_count()) return false;
    return from == to || bitmaps_.IsReachable(from, to);
  }

  // The smallest start of the vertex's in-edges; kMaxVertexIndex for none.
  int16_t GetMinStartVertex(int16_t vertex) const {
    return bitmaps_.GetMinStartVertex(vertex);
  }

  // Strips every vertex strictly between `first` and min(last + 1, last
  // vertex) that no longer leads to the last vertex of its in-edges: left
  // over branches of replaced input end there.
  void Compact(int32_t first, int32_t last) {
    const int32_t last_vertex = this->last_vertex();
    const int32_t bound = std::min(last + 1, last_vertex);
    for (int32_t v = std::max(first + 1, 0); v < bound; ++v) {
      if (last_vertex == 0 || IsReachable(v, last_vertex)) continue;
      if (static_cast<size_t>(v) < in_edges_.size()) in_edges_[v].reset();
    }
    bitmaps_.Compact(first, last);
  }

  // Moves the vertex's n best kept in-edges to the front, in heap order;
  // nothing is removed. Nothing happens for a vertex without in-edges or
  // an n of 0 or not below the number kept.
  void ExtractTopInEdges(int16_t vertex, uint64_t n) {
    InEdges* list = mutable_in_edges(vertex);
    if (list != nullptr) list->extract_top_n(n);
  }

  // The index-th kept in-edge of the vertex, or null. Its rank may be
  // changed through the pointer.
  Edge* mutable_in_edge_at(int16_t vertex, uint32_t index) {
    InEdges* list = mutable_in_edges(vertex);
    if (list == nullptr || index >= list->size()) return nullptr;
    return &(*list->mutable_elements())[index];
  }

  // The vertex's in-edges, or null when it has none.
  const InEdges* in_edges(int16_t vertex) const {
    if (vertex < 0 || static_cast<size_t>(vertex) >= in_edges_.size()) {
      return nullptr;
    }
    return in_edges_[vertex].get();
  }
  // The vertex's highest-ranking kept in-edge, or null when it has none.
  const Edge* best_in_edge(int16_t vertex) const {
    const InEdges* list = in_edges(vertex);
    return list == nullptr ? nullptr : list->best();
  }
  // One more than the highest end vertex seen.
  int32_t vertex_count() const { return vertex_count_; }
  // The highest end vertex seen; 0 for an empty lattice.
  int32_t last_vertex() const {
    return vertex_count_ > 0 ? vertex_count_ - 1 : 0;
  }
  uint32_t max_in_edge_num() const { return max_in_edge_num_; }
  const VertexConnectivityBitmaps& bitmaps() const { return bitmaps_; }

 private:
  InEdges* mutable_in_edges(int16_t vertex) {
    if (vertex < 0 || static_cast<size_t>(vertex) >= in_edges_.size()) {
      return nullptr;
    }
    return in_edges_[vertex].get();
  }

  std::vector<std::unique_ptr<InEdges>> in_edges_;
  VertexConnectivityBitmaps bitmaps_;
  uint32_t max_in_edge_num_;
  int32_t vertex_count_ = 0;
};

}  // namespace lattice
}  // namespace lib
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_LIB_INTERNAL_LATTICE_H_
