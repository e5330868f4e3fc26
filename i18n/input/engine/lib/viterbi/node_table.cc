#include "i18n/input/engine/lib/viterbi/node_table.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace i18n_input {
namespace engine {
namespace lib {
namespace viterbi {

NodeTable::NodeTable() : group_(0), nodes_(0) {}

void NodeTable::Initialize(int group_size, int node_limit) {
  group_ = Nodes(std::max(group_size, 0));
  node_limit_ = std::max(node_limit, 0);
  nodes_ = Nodes(node_limit_);
  sorted_ = false;
}

void NodeTable::reset() {
  group_.mutable_elements()->clear();
  nodes_.mutable_elements()->clear();
  sorted_ = false;
}

void NodeTable::FlushNBestGroup() {
  if (!sorted_) {
    for (uint64_t i = 0; i < group_.size(); ++i) {
      nodes_.push(group_.elements()[i]);
    }
  }
  group_.mutable_elements()->clear();
}

float NodeTable::GetLargestNodeScore() {
  FlushNBestGroup();
  if (nodes_.empty()) return std::numeric_limits<float>::min();
  float largest = nodes_.elements()[0].score;
  for (uint64_t i = 1; i < nodes_.size(); ++i) {
    largest = std::max(largest, nodes_.elements()[i].score);
  }
  return largest;
}

void NodeTable::DynamicPrune(float threshold, int keep) {
  if (sorted_) return;
  const uint64_t floor = static_cast<uint64_t>(std::max(keep, 0));
  while (nodes_.size() > floor && nodes_.back().score < threshold) {
    nodes_.pop();
  }
}

}  // namespace viterbi
}  // namespace lib
}  // namespace engine
}  // namespace i18n_input
