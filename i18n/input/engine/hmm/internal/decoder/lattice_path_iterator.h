// Walks the edges of one path of a lattice backwards from its end vertex:
// the path is a sequence of in-edge indices, the first choosing an in-edge
// of the end vertex, the next one an in-edge of that edge's start, and so
// on. Factories hand out such walks for the things that span a path (a
// token edge over input edges, a state over token edges).
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_LATTICE_PATH_ITERATOR_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_LATTICE_PATH_ITERATOR_H_

#include <cstdint>

#include "i18n/input/engine/lib/internal/lattice.h"

namespace i18n_input {
namespace engine {
namespace hmm {

template <typename Edge, typename Comparator, typename Index,
          bool reserve = false>
class LatticePathIterator {
 public:
  using LatticeType = lib::lattice::Lattice<Edge, Comparator, reserve>;

  LatticePathIterator() = default;
  LatticePathIterator(int end_vertex, const Index* begin, const Index* end,
                      const LatticeType* lattice)
      : vertex_(end_vertex), position_(begin), end_(end), lattice_(lattice) {
    if (position_ == nullptr || end_ == nullptr) position_ = end_ = nullptr;
  }

  bool Done() const { return position_ == end_; }
  // The current edge; null when done or when the index names no kept edge.
  const Edge* edge() const {
    if (Done() || lattice_ == nullptr) return nullptr;
    const auto* edges = lattice_->in_edges(static_cast<int16_t>(vertex_));
    if (edges == nullptr || *position_ < 0 ||
        static_cast<uint64_t>(*position_) >= edges->size()) {
      return nullptr;
    }
    return &edges->elements()[*position_];
  }
  // Moves to the in-edge of the current edge's start; an index naming no
  // edge ends the walk.
  void Next() {
    const Edge* current = edge();
    if (current == nullptr) {
      position_ = end_;
      return;
    }
    vertex_ = current->start_vertex;
    ++position_;
  }

 private:
  int vertex_ = 0;
  const Index* position_ = nullptr;
  const Index* end_ = nullptr;
  const LatticeType* lattice_ = nullptr;
};

// Hands out the walk over `LatticeT`'s edges that a `Source` spans.
template <typename Source, typename LatticeT>
class LatticePathIteratorFactory;

template <typename Source, typename Edge, typename Comparator, bool reserve>
class LatticePathIteratorFactory<
    Source, lib::lattice::Lattice<Edge, Comparator, reserve>> {
 public:
  using Iterator = LatticePathIterator<Edge, Comparator, short, reserve>;

  virtual ~LatticePathIteratorFactory() = default;
  virtual Iterator GetIterator(const Source& source) const = 0;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_LATTICE_PATH_ITERATOR_H_
