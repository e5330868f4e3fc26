// The nodes ending at one vertex: a group stage that collects the offers of
// one n-gram history (at most the group size kept) and a store that keeps
// the best of all groups (at most the node limit). Sorting closes the
// table: from then on nodes of later vertices may point into it, so nothing
// reorders, drops or adds its nodes until reset().
#ifndef I18N_INPUT_ENGINE_LIB_VITERBI_NODE_TABLE_H_
#define I18N_INPUT_ENGINE_LIB_VITERBI_NODE_TABLE_H_

#include <algorithm>
#include <cstdint>
#include <vector>

#include "i18n/input/engine/lib/internal/top_n_vector.h"
#include "i18n/input/engine/lib/viterbi/node.h"

namespace i18n_input {
namespace engine {
namespace lib {
namespace viterbi {

class NodeTable {
 public:
  using Nodes = TopNVector<Node, NodeScoreCompare, true>;

  // Empty, not sorted, both limits 0 until Initialize.
  NodeTable();

  NodeTable(const NodeTable&) = delete;
  NodeTable& operator=(const NodeTable&) = delete;

  // Empties the table and sets its limits; a negative limit counts as 0.
  void Initialize(int group_size, int node_limit);
  // Empties the table, keeping its limits and room; not sorted.
  void reset();

  // Moves the kept nodes of the group stage into the store and empties the
  // stage. A sorted table takes no nodes: the stage is only emptied.
  void FlushNBestGroup();
  // Flushes, then the best stored score; the smallest positive float when
  // nothing is stored.
  float GetLargestNodeScore();
  // Drops the worst stored nodes while more than `keep` remain and the
  // worst scores below `threshold`. Does nothing to a sorted table.
  void DynamicPrune(float threshold, int keep);

  // Flushes, sorts the stored nodes with `compare` and closes the table.
  template <typename Compare>
  void SortByJointStateIfNotEmpty(const Compare& compare) {
    FlushNBestGroup();
    const uint64_t count = nodes_.size();
    if (count > 0) {
      std::vector<Node>* elements = nodes_.mutable_elements();
      std::sort(elements->begin(), elements->begin() + count, compare);
    }
    sorted_ = true;
  }

  bool is_sorted() const { return sorted_; }
  int node_limit() const { return node_limit_; }
  // The stored nodes: the first nodes().size() elements, in sorted order
  // once the table is sorted.
  const Nodes& nodes() const { return nodes_; }
  const Node& node(uint64_t index) const { return nodes_.elements()[index]; }
  const Nodes& group() const { return group_; }
  Nodes* mutable_group() { return &group_; }

 private:
  bool sorted_ = false;
  Nodes group_;
  Nodes nodes_;
  int node_limit_ = 0;
};

}  // namespace viterbi
}  // namespace lib
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_LIB_VITERBI_NODE_TABLE_H_
