// Navigation in a tree stored as a LOUDS bit string: bit 0 is the 1 of the
// root's own edge and bit 1 the 0 that closes it; then, for every node in
// breadth-first order, one 1 bit per child and a 0. The k-th 1 bit is the
// edge into node k (counted from 1), so siblings have consecutive edge
// positions and node ids.
//
// Moves never read outside the bit string: a move that has no target
// leaves the node at a position that IsEdge reports false for.
#ifndef I18N_CJK_JA_I18N_YOMIRA_STORAGE_LOUDS_LOUDS_H_
#define I18N_CJK_JA_I18N_YOMIRA_STORAGE_LOUDS_LOUDS_H_

#include <cstddef>
#include <cstdint>
#include <memory>

#include "i18n/cjk/ja/i18n_yomira/storage/louds/simple_succinct_bit_vector_index.h"

namespace i18n_yomira {
namespace storage {
namespace louds {

class Louds {
 public:
  struct Node {
    int32_t edge_index = 0;  // position of the 1 bit of the edge into it
    int32_t node_id = 1;     // 1-based, breadth-first
  };

  Louds() = default;
  Louds(const Louds&) = delete;
  Louds& operator=(const Louds&) = delete;

  // Initialises the directory over `length` bytes of `image` and fills the
  // node caches (sizes clamped to the numbers of 0 and 1 bits).
  bool Init(const char* image, int32_t length, size_t select0_samples,
            size_t select1_samples, size_t first_child_cache_size,
            size_t parent_cache_size);
  void Reset();

  // To the first child's position; a real child only if IsEdge.
  void MoveToFirstChild(Node* node) const {
    const int32_t id = node->node_id;
    if (id >= 0 && static_cast<size_t>(id) < first_child_cache_size_) {
      node->edge_index = static_cast<int32_t>(cache_[id]);
    } else {
      const int32_t closing = index_.Select0(id);
      // Without an id-th 0 bit the position is the end of the string.
      node->edge_index = closing < 0 ? index_.bit_count() : closing + 1;
    }
    node->node_id = node->edge_index - id + 1;
  }
  // To the parent; the root's parent, or any move from a position that is
  // not a node, gives a position with a negative edge index.
  void MoveToParent(Node* node) const {
    node->node_id = node->edge_index - node->node_id + 1;
    node->edge_index = EdgeIndexOf(node->node_id);
  }
  // The edge position of node `node_id`; negative when there is none.
  int32_t EdgeIndexOf(int32_t node_id) const {
    if (node_id >= 0 && static_cast<size_t>(node_id) < parent_cache_size_) {
      return static_cast<int32_t>(cache_[first_child_cache_size_ + node_id]);
    }
    return index_.Select1(node_id);
  }
  static void MoveToNextSibling(Node* node) {
    ++node->edge_index;
    ++node->node_id;
  }
  // Whether the position is a node: its edge bit lies in the string and
  // is 1.
  bool IsEdge(const Node& node) const { return index_.Get(node.edge_index); }

  const SimpleSuccinctBitVectorIndex& index() const { return index_; }
  size_t first_child_cache_size() const { return first_child_cache_size_; }
  size_t parent_cache_size() const { return parent_cache_size_; }

 private:
  SimpleSuccinctBitVectorIndex index_;
  size_t first_child_cache_size_ = 0;
  size_t parent_cache_size_ = 0;
  // first_child_cache_size_ entries, then parent_cache_size_ entries.
  std::unique_ptr<uint32_t[]> cache_;
};

}  // namespace louds
}  // namespace storage
}  // namespace i18n_yomira

#endif  // I18N_CJK_JA_I18N_YOMIRA_STORAGE_LOUDS_LOUDS_H_
