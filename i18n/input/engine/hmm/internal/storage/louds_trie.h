// A trie in level-order unary degree sequence form, read in place: the bits
// start with 1 0 (a super-root above the root), then each node in level
// order gives one 1 per child and a 0. The child reached through the k-th 1
// bit of the whole vector is node k, so the root is node 0. Labels are
// indexed by node id (index 0, the root's, is a filler) and ascend among
// siblings.
//
// Stored form: the edge container's own form padded to 8, then the bit
// vector's. Nothing here writes one; model files bring them. Immutable once
// loaded: readers may share it.
//
// The children of node v, in ascending label order: from p = select0(v) + 1
// while bit p is 1, the child p - v - 1.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_LOUDS_TRIE_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_LOUDS_TRIE_H_

#include <cstddef>
#include <cstdint>
#include <memory>

#include "i18n/input/engine/hmm/internal/storage/flat_vector.h"
#include "i18n/input/engine/hmm/internal/storage/simple_array.h"
#include "i18n/input/engine/lib/internal/bit_vector.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"

namespace i18n_input {
namespace engine {
namespace hmm {

template <typename EdgeArray>
class LoudsTrie {
 public:
  using Label = typename EdgeArray::value_type;

  LoudsTrie();
  ~LoudsTrie();
  LoudsTrie(const LoudsTrie&) = delete;
  LoudsTrie& operator=(const LoudsTrie&) = delete;

  // The bytes used; 0, with the trie kept, when a part is short ("Failed to
  // read edge values.", "Failed to load bit vector.") or there are fewer
  // labels than nodes ("Failed to read edge values.").
  size_t Load(const MemoryChunk& chunk);

  // The child of `node` whose edge carries `label`; -1 when there is none
  // or `node` is no node. Answers only nodes, and reads only their labels,
  // even where damaged bits or a damaged index point elsewhere.
  int FindChildNode(int node, Label label) const;
  // The children of `node` are the nodes [*first, *last], in ascending
  // label order; false when it has none or is no node. Checked as
  // FindChildNode checks.
  bool ChildRange(int node, int* first, int* last) const;

  // The label of the edge into `node`, for 0 <= node < num_nodes().
  Label label(size_t node) const;

  // The bits' zeros less the super-root's.
  int num_nodes() const;

  const EdgeArray& edges() const { return edges_; }
  const BitVector& bit_vector() const { return *bits_; }

 private:
  EdgeArray edges_;
  std::unique_ptr<BitVector> bits_;
};

extern template class LoudsTrie<SimpleArray<unsigned char>>;
extern template class LoudsTrie<SimpleArray<unsigned short>>;
extern template class LoudsTrie<FlatVector<32>>;

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_LOUDS_TRIE_H_
