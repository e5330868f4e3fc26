// Merges the scored token sequences of a bulk input into a prefix tree and
// reports each change to a delegate, which keeps a lattice in step with it:
// node k of the tree stands for lattice vertex (bulk start + k).
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_BULK_INPUT_LATTICE_BUILDER_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_BULK_INPUT_LATTICE_BUILDER_H_

#include <cstdint>
#include <vector>

#include "i18n/input/engine/hmm/internal/decoder/input_edge.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class BulkInputLatticeBuilderDelegate {
 public:
  // Where one sequence of an update ended.
  struct LeafNodeInfo {
    int32_t node = 0;
    float score = 0;
    float second_score = 0;
    bool confident = false;
  };

  virtual ~BulkInputLatticeBuilderDelegate() = default;
  virtual void OnBulkInputEdgeAdded(const InputToken& token,
                                    InputType input_type, bool confident,
                                    int parent_node, int new_node) = 0;
  virtual void OnBulkInputUpdateFinished(
      const std::vector<LeafNodeInfo>& leaves, int kept_node_count) = 0;
  virtual void OnBulkInputResetFrom(int kept_node_count) = 0;
};

class BulkInputLatticeBuilder {
 public:
  struct ScoredTokenNode {
    InputToken token;
    std::vector<int32_t> children;  // in creation order
    int32_t parent = -1;
    bool confident = false;
  };

  BulkInputLatticeBuilder(BulkInputLatticeBuilderDelegate* delegate,
                          bool prune, bool confident);

  // Back to a lone root; the delegate is not told.
  void Reset();

  // Replaces the previous update's sequences by these; false, with nothing
  // changed, when they hold more tokens than `capacity`.
  bool Update(const std::vector<ScoredTokenSequence>& sequences,
              InputType input_type, int capacity);

  // Drops the trailing nodes where the last update's sequences ended, so
  // that only shared prefixes stay; returns the number of nodes kept.
  int PruneLeafNodes();

  // The node where the sequence ends (0, the root, when it is empty).
  int AddScoredTokenSequence(const ScoredTokenSequence& sequence,
                             InputType input_type, bool confident);

  int FindOrAddChild(const InputToken& token, InputType input_type,
                     bool confident, int parent);

  const std::vector<ScoredTokenNode>& nodes() const { return nodes_; }
  const std::vector<int32_t>& leaves() const { return leaves_; }
  bool prune() const { return prune_; }
  void set_prune(bool prune) { prune_ = prune; }
  bool confident() const { return confident_; }
  void set_confident(bool confident) { confident_ = confident; }

 private:
  BulkInputLatticeBuilderDelegate* delegate_;  // not owned
  std::vector<ScoredTokenNode> nodes_;
  std::vector<int32_t> leaves_;
  bool prune_;
  bool confident_;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_DECODER_BULK_INPUT_LATTICE_BUILDER_H_
