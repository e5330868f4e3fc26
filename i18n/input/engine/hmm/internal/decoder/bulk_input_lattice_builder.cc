#include "i18n/input/engine/hmm/internal/decoder/bulk_input_lattice_builder.h"

#include <algorithm>
#include <vector>

#include "absl/log/log.h"

namespace i18n_input {
namespace engine {
namespace hmm {

BulkInputLatticeBuilder::BulkInputLatticeBuilder(
    BulkInputLatticeBuilderDelegate* delegate, bool prune, bool confident)
    : delegate_(delegate), prune_(prune), confident_(confident) {
  Reset();
}

void BulkInputLatticeBuilder::Reset() {
  nodes_.clear();
  nodes_.push_back(ScoredTokenNode());
  leaves_.clear();
}

bool BulkInputLatticeBuilder::Update(
    const std::vector<ScoredTokenSequence>& sequences, InputType input_type,
    int capacity) {
  int64_t total = 0;
  for (const ScoredTokenSequence& sequence : sequences) {
    total += sequence.tokens.size();
  }
  if (capacity < total) {
    LOG(ERROR) << "Failed to append bulk input due to lattice capacity "
                  "limitation.";
    return false;
  }
  const int kept = prune_ ? PruneLeafNodes()
                          : std::max(static_cast<int>(nodes_.size()), 1);
  delegate_->OnBulkInputResetFrom(kept);
  std::vector<BulkInputLatticeBuilderDelegate::LeafNodeInfo> leaf_infos;
  leaf_infos.reserve(sequences.size());
  for (const ScoredTokenSequence& sequence : sequences) {
    const int leaf = AddScoredTokenSequence(sequence, input_type, confident_);
    leaves_.push_back(leaf);
    leaf_infos.push_back(
        {leaf, sequence.score, sequence.second_score, confident_});
  }
  delegate_->OnBulkInputUpdateFinished(leaf_infos, kept);
  return true;
}

int BulkInputLatticeBuilder::PruneLeafNodes() {
  int kept = std::max(static_cast<int>(nodes_.size()), 1);
  std::stable_sort(leaves_.begin(), leaves_.end());
  if (nodes_.size() >= 2) {
    for (int i = static_cast<int>(nodes_.size()) - 1; i >= 1; --i) {
      if (!leaves_.empty() && leaves_.back() == i) {
        leaves_.pop_back();
      } else if (!nodes_[i].children.empty()) {
        break;
      }
      --kept;
    }
  }
  // The dropped nodes are the trailing ones; each is its parent's newest
  // child.
  for (int i = static_cast<int>(nodes_.size()) - 1; i >= kept; --i) {
    std::vector<int32_t>& siblings = nodes_[nodes_[i].parent].children;
    if (!siblings.empty()) siblings.pop_back();
  }
  nodes_.resize(kept);
  leaves_.clear();
  return kept;
}

int BulkInputLatticeBuilder::AddScoredTokenSequence(
    const ScoredTokenSequence& sequence, InputType input_type,
    bool confident) {
  int node = 0;
  for (const InputToken& token : sequence.tokens) {
    node = FindOrAddChild(token, input_type, confident, node);
  }
  return node;
}

int BulkInputLatticeBuilder::FindOrAddChild(const InputToken& token,
                                            InputType input_type,
                                            bool confident, int parent) {
  for (const int32_t child : nodes_[parent].children) {
    const ScoredTokenNode& node = nodes_[child];
    if (node.token.Equals(token) && node.confident == confident) return child;
  }
  const int new_node = static_cast<int>(nodes_.size());
  delegate_->OnBulkInputEdgeAdded(token, input_type, confident, parent,
                                  new_node);
  nodes_[parent].children.push_back(new_node);
  nodes_.push_back({token, {}, parent, confident});
  return new_node;
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
