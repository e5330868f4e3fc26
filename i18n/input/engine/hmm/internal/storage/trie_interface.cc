#include "i18n/input/engine/hmm/internal/storage/trie_interface.h"

namespace i18n_input {
namespace engine {
namespace hmm {

uint32_t TrieInterface::BFSIterator::GetBitwiseProperty(
    uint32_t status_id) const {
  return 0;
}

uint32_t TrieInterface::BFSIterator::GetInputEdgeCount(
    uint32_t status_id) const {
  return 0;
}

TrieInterface::~TrieInterface() = default;

TrieInterface::Iterator* TrieInterface::GetKeyIteratorWithOptions(
    const IteratorOptions& options) const {
  return GetKeyIterator(options.lookup_type);
}

bool TrieInterface::GetRootTraversableNodeId(uint32_t* node) const {
  return false;
}

bool TrieInterface::GetChildrenByTraversableNodeId(
    uint32_t node, std::vector<std::string>* labels,
    std::vector<uint32_t>* children) const {
  return false;
}

bool TrieInterface::GetKeyByTraversableNodeId(uint32_t node,
                                              std::string* key) const {
  return false;
}

bool TrieInterface::GetIncomeEdgeByTraversableNodeId(uint32_t node,
                                                     std::string* label) const {
  return false;
}

bool TrieInterface::GetNodeIdByTraversableNodeId(uint32_t node,
                                                 uint32_t* node_id) const {
  return false;
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
