#include "i18n/cjk/ja/i18n_yomira/converter/lattice.h"

#include <algorithm>

#include "absl/log/log.h"

namespace i18n_yomira {

Lattice::Lattice() : node_allocator_(std::make_unique<NodeAllocator>()) {}

Lattice::~Lattice() = default;

void Lattice::Clear() {
  key_.clear();
  begin_nodes_.clear();
  end_nodes_.clear();
  node_allocator_->Free();
}

bool Lattice::SetKey(absl::string_view text) {
  Clear();
  if (text.size() > kMaxKeyLength) {
    LOG(ERROR) << "The lattice key of " << text.size()
               << " bytes exceeds its 16-bit positions.";
    return false;
  }
  key_ = std::string(text);
  const size_t size = key_.size();
  begin_nodes_.assign(size + 4, nullptr);
  end_nodes_.assign(size + 4, nullptr);

  Node* bos = NewNode();
  bos->value = "BOS";
  bos->node_type = Node::NODE_BOS;
  end_nodes_[0] = bos;

  Node* eos = NewNode();
  eos->value = "EOS";
  eos->node_type = Node::NODE_EOS;
  eos->begin_pos = eos->end_pos = static_cast<uint16_t>(size);
  begin_nodes_[size] = eos;
  return true;
}

void Lattice::Insert(size_t pos, Node* list) {
  Node* last = nullptr;
  for (Node* node = list; node != nullptr; node = node->bnext) {
    const size_t end = std::min(key_.size(), pos + node->key.size());
    node->begin_pos = static_cast<uint16_t>(pos);
    node->end_pos = static_cast<uint16_t>(end);
    node->cost = 0;
    node->best_prev = nullptr;
    node->forced_next = nullptr;
    node->enext = end_nodes_[end];
    end_nodes_[end] = node;
    last = node;
  }
  if (last == nullptr) return;
  last->bnext = begin_nodes_[pos];
  begin_nodes_[pos] = list;
}

}  // namespace i18n_yomira
