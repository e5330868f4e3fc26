// A depth-first walk over the paths of a lattice that end at one vertex,
// backwards through in-edges. An arbiter accepts or refuses each edge
// before the walk descends through it and says when the path so far
// matches; a delegate hears of every match.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_LATTICE_PATH_MATCHER_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_LATTICE_PATH_MATCHER_H_

#include <cstdint>
#include <vector>

#include "i18n/input/engine/lib/internal/lattice.h"

namespace i18n_input {
namespace engine {
namespace hmm {

// Guards the walk of a LatticePathMatcher: edges are pushed as the walk
// descends and popped as it backtracks.
template <typename Edge, typename MatchResult>
class LatticeTraverseArbiter {
 public:
  virtual ~LatticeTraverseArbiter() = default;
  // Whether the pushed edges form a match; writes it through `match`.
  virtual bool Match(MatchResult* match) = 0;
  // Whether the walk may go on through the edge.
  virtual bool Push(const Edge& edge) = 0;
  // Takes back the last accepted edge.
  virtual void Pop() = 0;
  // Starts a new walk.
  virtual void Reset() = 0;
};

// The stub's kept in-edge, or null when it names none.
template <typename Edge, typename Comparator, bool reserve>
const Edge* InEdgeAt(
    const lib::lattice::Lattice<Edge, Comparator, reserve>& lattice,
    const lib::lattice::EdgeStub& stub) {
  if (stub.vertex < 0 || stub.vertex > lib::lattice::kMaxVertexIndex ||
      stub.index < 0) {
    return nullptr;
  }
  const auto* edges = lattice.in_edges(static_cast<int16_t>(stub.vertex));
  if (edges == nullptr || static_cast<uint64_t>(stub.index) >= edges->size()) {
    return nullptr;
  }
  return &edges->elements()[stub.index];
}

template <typename LatticeT, typename MatchResult>
class LatticePathMatcher;

template <typename Edge, typename Comparator, bool reserve,
          typename MatchResult>
class LatticePathMatcher<lib::lattice::Lattice<Edge, Comparator, reserve>,
                         MatchResult> {
 public:
  using LatticeType = lib::lattice::Lattice<Edge, Comparator, reserve>;
  using EdgeStub = lib::lattice::EdgeStub;
  using Arbiter = LatticeTraverseArbiter<Edge, MatchResult>;
  // From the end vertex backwards: path[0] is an in-edge of the end vertex,
  // path[k + 1] an in-edge of the start of path[k].
  using Path = std::vector<EdgeStub>;

  class Delegate {
   public:
    virtual ~Delegate() = default;
    virtual void OnEnumerateStart() = 0;
    virtual void OnEnumerateEnd() {}
    // False stops the enumeration.
    virtual bool OnPathMatched(MatchResult match, const Path& path) = 0;
  };

  // None is owned; all must outlive the matcher.
  LatticePathMatcher(const LatticeType& lattice, Delegate* delegate,
                     Arbiter* arbiter)
      : lattice_(lattice), delegate_(delegate), arbiter_(arbiter) {}

  // Visits the paths ending at `vertex` depth first, in-edges in stored
  // order, a matched path before its extensions and those before its
  // alternatives.
  void Enumerate(int vertex) {
    if (vertex < 0 || vertex >= lattice_.vertex_count()) return;
    delegate_->OnEnumerateStart();
    path_.clear();
    arbiter_->Reset();
    if (PushOneEdgeForEndVertex(vertex, 0)) {
      while (!path_.empty()) {
        MatchResult match{};
        if (arbiter_->Match(&match) &&
            !delegate_->OnPathMatched(match, path_)) {
          break;
        }
        if (!MoveToChild()) MoveToSibling();
      }
    }
    delegate_->OnEnumerateEnd();
  }

 private:
  // Pushes the first in-edge of the vertex, from `first_index` on, that the
  // arbiter accepts.
  bool PushOneEdgeForEndVertex(int32_t vertex, int32_t first_index) {
    for (int32_t index = first_index;; ++index) {
      const EdgeStub stub = {vertex, index};
      const Edge* edge = InEdgeAt(lattice_, stub);
      if (edge == nullptr) return false;
      if (arbiter_->Push(*edge)) {
        path_.push_back(stub);
        return true;
      }
    }
  }

  bool MoveToChild() {
    if (path_.empty()) return false;
    const Edge* last = InEdgeAt(lattice_, path_.back());
    return last != nullptr && PushOneEdgeForEndVertex(last->start_vertex, 0);
  }

  bool MoveToSibling() {
    while (!path_.empty()) {
      const EdgeStub last = path_.back();
      path_.pop_back();
      arbiter_->Pop();
      if (PushOneEdgeForEndVertex(last.vertex, last.index + 1)) return true;
    }
    return false;
  }

  Path path_;
  const LatticeType& lattice_;
  Delegate* delegate_;
  Arbiter* arbiter_;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_LATTICE_PATH_MATCHER_H_
