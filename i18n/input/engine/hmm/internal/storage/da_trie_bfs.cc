// The double-array trie's breadth-first iterators.
#include <algorithm>

#include "i18n/input/engine/hmm/internal/storage/da_trie.h"
#include "i18n/input/engine/lib/internal/memory_chunk_utils.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

// The entry getters of every iterator here: a leaf (0 for none) and its
// value.
bool DATrieEntryNodeId(uint32_t leaf, uint32_t* node_id) {
  if (leaf == 0) return false;
  if (node_id != nullptr) *node_id = leaf;
  return true;
}

bool DATrieEntryValue(uint32_t leaf, int32_t value, MemoryChunk* out) {
  if (leaf == 0) return false;
  return out == nullptr || memory_chunk_utils::ResizeAndCopy<int>(value, out);
}

bool DATrieEntryValueIndex(uint32_t leaf, uint64_t* value_index) {
  if (leaf == 0) return false;
  if (value_index != nullptr) *value_index = 0;
  return true;
}

}  // namespace

// ------------------------------------------------- exact and prefix --

bool DATrie::BFSIteratorBase::Push(absl::string_view query,
                                   const uint32_t& from, int vertex,
                                   int status_index, uint32_t* out) {
  const uint32_t node = trie_->FindTrieNode(query, from);
  if (node == 0) return false;
  *out = node;
  return true;
}

bool DATrie::BFSIteratorBase::PushFromRoot(absl::string_view query,
                                           uint32_t* out) {
  return Push(query, kRootCell, 0, 0, out);
}

bool DATrie::BFSIteratorBase::GetEntryNodeId(uint32_t* node_id) const {
  return DATrieEntryNodeId(entry_, node_id);
}

bool DATrie::BFSIteratorBase::GetEntryValue(MemoryChunk* value) const {
  return DATrieEntryValue(entry_, value_, value);
}

bool DATrie::BFSIteratorBase::GetEntryValueIndex(uint64_t* value_index) const {
  return DATrieEntryValueIndex(entry_, value_index);
}

bool DATrie::BFSIteratorBase::GetEntryKey(std::string* key) const {
  return entry_ != 0 && trie_->GetKey(entry_, key);
}

bool DATrie::BFSIteratorBase::FindExactEntry(uint32_t node) {
  value_ = 0;
  entry_ = trie_->FindLeafNode(node, &value_);
  return entry_ != 0;
}

bool DATrie::BFSExactMatchIterator::PrepareEntry(const uint32_t& payload,
                                                 bool prefix, int vertex,
                                                 int status_index) {
  return FindExactEntry(payload);
}

bool DATrie::BFSPrefixIterator::PrepareEntry(const uint32_t& payload,
                                             bool prefix, int vertex,
                                             int status_index) {
  exact_ = !prefix;
  query_node_ = payload;
  if (exact_) return FindExactEntry(payload);
  if (!GetQuery(vertex, status_index, &query_)) query_.clear();
  value_ = 0;
  entry_ = trie_->PrefixFindFirstValue(query_, &value_);
  return entry_ != 0;
}

void DATrie::BFSPrefixIterator::NextEntry() {
  if (entry_ == 0) return;
  entry_ = exact_ ? 0 : trie_->PrefixFindNextValue(query_, entry_, &value_);
}

bool DATrie::BFSPrefixIterator::IsEntryKeyExactMatch() const {
  if (entry_ == 0) return false;
  return exact_ || trie_->FindLeafNode(query_node_, nullptr) == entry_;
}

// ----------------------------------------------------------- wildcard --

DATrie::BFSWildcardMatchIterator::BFSWildcardMatchIterator(
    const DATrie* trie, const BFSIteratorOptions& options)
    : BFSTrieIteratorBase<Payload>(options),
      trie_(trie),
      first_label_(std::max(options.first_label, 1)),
      last_label_(std::min(options.last_label, 255)) {}

bool DATrie::BFSWildcardMatchIterator::Push(absl::string_view query,
                                            const Payload& from, int vertex,
                                            int status_index, Payload* out) {
  return PushInternal(query, from, out);
}

bool DATrie::BFSWildcardMatchIterator::PushFromRoot(absl::string_view query,
                                                    Payload* out) {
  Payload root;
  root.Add(kRootCell);
  return PushInternal(query, root, out);
}

bool DATrie::BFSWildcardMatchIterator::PushInternal(absl::string_view query,
                                                    const Payload& from,
                                                    Payload* out) {
  if (from.empty()) return false;
  if (query.empty()) {
    *out = from;
    return true;
  }
  const int wildcard = options().wildcard;
  const size_t length = query.size();
  depth_nodes_.resize(length + 1);
  label_cursors_.resize(length);
  // An explicit stack: depth_nodes_[d] is the node after d bytes, and
  // label_cursors_[d] the next label to try for byte d (-1: not tried).
  for (size_t i = 0; i < from.size(); ++i) {
    if (from[i] == 0 || from[i] >= trie_->ArraySize()) continue;
    depth_nodes_[0] = from[i];
    label_cursors_[0] = -1;
    size_t depth = 0;
    for (;;) {
      if (depth == length) {
        if (!out->Add(depth_nodes_[length])) return true;
        --depth;
        continue;
      }
      const uint8_t byte = static_cast<uint8_t>(query[depth]);
      const uint32_t node = depth_nodes_[depth];
      int& cursor = label_cursors_[depth];
      uint32_t child = 0;
      if (byte == wildcard) {
        for (int label = std::max(cursor, first_label_);
             child == 0 && label <= last_label_; ++label) {
          child = trie_->ChildFor(node, static_cast<uint8_t>(label));
          cursor = label + 1;
        }
        if (child == 0) cursor = last_label_ + 1;
      } else if (cursor < 0) {
        cursor = 256;
        child = trie_->ChildFor(node, byte);
      }
      if (child != 0) {
        depth_nodes_[++depth] = child;
        if (depth < length) label_cursors_[depth] = -1;
        continue;
      }
      if (depth == 0) break;
      --depth;
    }
  }
  return !out->empty();
}

bool DATrie::BFSWildcardMatchIterator::PrepareEntry(const Payload& payload,
                                                    bool prefix, int vertex,
                                                    int status_index) {
  payload_ = &payload;
  vertex_ = vertex;
  status_index_ = status_index;
  FindEntryFrom(0);
  return entry_ != 0;
}

void DATrie::BFSWildcardMatchIterator::NextEntry() {
  if (payload_ == nullptr || entry_ == 0) return;
  FindEntryFrom(position_ + 1);
}

void DATrie::BFSWildcardMatchIterator::FindEntryFrom(int position) {
  entry_ = 0;
  value_ = 0;
  for (position_ = position; position_ < static_cast<int>(payload_->size());
       ++position_) {
    entry_ = trie_->FindLeafNode((*payload_)[position_], &value_);
    if (entry_ != 0) return;
  }
}

bool DATrie::BFSWildcardMatchIterator::GetEntryNodeId(uint32_t* node_id) const {
  return DATrieEntryNodeId(entry_, node_id);
}

bool DATrie::BFSWildcardMatchIterator::GetEntryValue(MemoryChunk* value) const {
  return DATrieEntryValue(entry_, value_, value);
}

bool DATrie::BFSWildcardMatchIterator::GetEntryValueIndex(
    uint64_t* value_index) const {
  return DATrieEntryValueIndex(entry_, value_index);
}

bool DATrie::BFSWildcardMatchIterator::GetEntryKey(std::string* key) const {
  return entry_ != 0 && trie_->GetKey(entry_, key);
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
