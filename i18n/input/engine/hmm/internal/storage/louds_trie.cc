#include "i18n/input/engine/hmm/internal/storage/louds_trie.h"

#include <cstdint>
#include <utility>

#include "absl/log/log.h"
#include "i18n/input/engine/lib/internal/storage_utils.h"

namespace i18n_input {
namespace engine {
namespace hmm {

namespace {

template <typename T>
T EdgeLabelAt(const SimpleArray<T>& edges, size_t i) {
  return edges[i];
}

uint32_t EdgeLabelAt(const FlatVector<32>& edges, size_t i) {
  return edges.at(i);
}

int64_t NodeCountOf(const BitVector& bits) {
  const int64_t zeros = static_cast<int64_t>(bits.num_0s());
  return zeros > 0 ? zeros - 1 : 0;
}

}  // namespace

template <typename EdgeArray>
LoudsTrie<EdgeArray>::LoudsTrie() : bits_(std::make_unique<BitVector>()) {}

template <typename EdgeArray>
LoudsTrie<EdgeArray>::~LoudsTrie() = default;

template <typename EdgeArray>
size_t LoudsTrie<EdgeArray>::Load(const MemoryChunk& chunk) {
  uint64_t position = 0;
  EdgeArray edges;
  if (engine::storage_utils::LoadModelFromMemoryChunkAligned(chunk, 8, &position,
                                                     &edges) == 0) {
    LOG(ERROR) << "Failed to read edge values.";
    return 0;
  }
  auto bits = std::make_unique<BitVector>();
  if (engine::storage_utils::LoadModelFromMemoryChunkAligned(chunk, 8, &position,
                                                     bits.get()) == 0) {
    LOG(ERROR) << "Failed to load bit vector.";
    return 0;
  }
  // Node ids index the labels.
  if (static_cast<uint64_t>(edges.size()) <
      static_cast<uint64_t>(NodeCountOf(*bits))) {
    LOG(ERROR) << "Failed to read edge values.";
    return 0;
  }
  edges_ = edges;
  bits_ = std::move(bits);
  return position;
}

template <typename EdgeArray>
bool LoudsTrie<EdgeArray>::ChildRange(int node, int* first_child,
                                      int* last_child) const {
  const int64_t node_count = NodeCountOf(*bits_);
  if (node < 0 || node >= node_count) return false;
  const int64_t first = static_cast<int64_t>(bits_->select0(node)) - node;
  const int64_t last = static_cast<int64_t>(bits_->select0(node + 1)) - node - 2;
  // Bits with more 1s than nodes, or a damaged select index, could name
  // children past the nodes; Load keeps the labels at least as many.
  if (first > last || first < 0 || last >= node_count) return false;
  *first_child = static_cast<int>(first);
  *last_child = static_cast<int>(last);
  return true;
}

template <typename EdgeArray>
int LoudsTrie<EdgeArray>::FindChildNode(int node, Label label) const {
  int first = 0;
  int last = 0;
  if (!ChildRange(node, &first, &last)) return -1;
  if (EdgeLabelAt(edges_, last) < label) return -1;
  // Lower bound among the siblings' ascending labels.
  int64_t low = first;
  int64_t high = last;
  while (low < high) {
    const int64_t middle = low + (high - low) / 2;
    if (EdgeLabelAt(edges_, middle) < label) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return EdgeLabelAt(edges_, low) == label ? static_cast<int>(low) : -1;
}

template <typename EdgeArray>
typename LoudsTrie<EdgeArray>::Label LoudsTrie<EdgeArray>::label(
    size_t node) const {
  return EdgeLabelAt(edges_, node);
}

template <typename EdgeArray>
int LoudsTrie<EdgeArray>::num_nodes() const {
  return static_cast<int>(NodeCountOf(*bits_));
}

template class LoudsTrie<SimpleArray<unsigned char>>;
template class LoudsTrie<SimpleArray<unsigned short>>;
template class LoudsTrie<FlatVector<32>>;

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
