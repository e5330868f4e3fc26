#include "i18n/cjk/ja/i18n_yomira/storage/louds/louds_trie.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "absl/base/internal/endian.h"
#include "absl/log/log.h"

namespace i18n_yomira {
namespace storage {
namespace louds {
namespace {

constexpr size_t kHeaderSize = 16;

int32_t ReadInt32(const char* p) {
  return static_cast<int32_t>(absl::little_endian::Load32(p));
}

}  // namespace

bool LoudsTrie::Open(const char* image, size_t size, size_t select0_samples,
                     size_t select1_samples, size_t first_child_cache_size,
                     size_t parent_cache_size,
                     size_t terminal_select1_samples) {
  Close();
  if (size < kHeaderSize) {
    LOG(ERROR) << "LOUDS trie image of " << size
               << " bytes is shorter than its header";
    return false;
  }
  const int32_t louds_size = ReadInt32(image);
  const int32_t terminal_size = ReadInt32(image + 4);
  const int32_t num_character_bits = ReadInt32(image + 8);
  const int32_t edge_character_size = ReadInt32(image + 12);
  if (num_character_bits != 8) {
    LOG(ERROR) << "Check failed: num_character_bits == 8 ("
               << num_character_bits << " vs. 8)";
    return false;
  }
  if (edge_character_size <= 0) {
    LOG(ERROR) << "Check failed: edge_character_size > 0 ("
               << edge_character_size << " vs. 0)";
    return false;
  }
  if (louds_size < 0 || terminal_size < 0 ||
      kHeaderSize + static_cast<uint64_t>(louds_size) + terminal_size +
              edge_character_size > size) {
    LOG(ERROR) << "LOUDS trie areas of " << louds_size << ", "
               << terminal_size << " and " << edge_character_size
               << " bytes do not fit in its image of " << size << " bytes";
    return false;
  }
  const char* louds_bits = image + kHeaderSize;
  const char* terminal_bits = louds_bits + louds_size;
  if (!louds_.Init(louds_bits, louds_size, select0_samples, select1_samples,
                   first_child_cache_size, parent_cache_size) ||
      !terminal_.Init(terminal_bits, terminal_size, 0,
                      terminal_select1_samples)) {
    Close();
    return false;
  }
  edge_character_ = terminal_bits + terminal_size;
  edge_character_size_ = edge_character_size;
  return true;
}

void LoudsTrie::Close() {
  louds_.Reset();
  terminal_.Reset();
  edge_character_ = nullptr;
  edge_character_size_ = 0;
}

bool LoudsTrie::Label(int32_t node_id, char* label) const {
  if (node_id < 1 || node_id > edge_character_size_) return false;
  *label = edge_character_[node_id - 1];
  return true;
}

bool LoudsTrie::MoveToChildByLabel(char label, Louds::Node* node) const {
  louds_.MoveToFirstChild(node);
  // The children are the run of 1 bits from here; their labels are
  // consecutive bytes, searched at once.
  const int32_t children = louds_.index().OnesFrom(node->edge_index);
  if (children == 0 || node->node_id < 1 ||
      node->node_id > edge_character_size_) {
    return false;
  }
  const int32_t labelled =
      std::min(children, edge_character_size_ - (node->node_id - 1));
  const char* const first = edge_character_ + (node->node_id - 1);
  int32_t sibling = 0;
  if (labelled < 16) {  // a call costs more than a short loop
    while (sibling < labelled && first[sibling] != label) ++sibling;
    if (sibling == labelled) return false;
  } else {
    const void* found = std::memchr(first, static_cast<unsigned char>(label),
                                    static_cast<size_t>(labelled));
    if (found == nullptr) return false;
    sibling = static_cast<int32_t>(static_cast<const char*>(found) - first);
  }
  node->edge_index += sibling;
  node->node_id += sibling;
  return true;
}

bool LoudsTrie::Traverse(absl::string_view key, Louds::Node* node) const {
  for (char c : key) {
    if (!MoveToChildByLabel(c, node)) return false;
  }
  return true;
}

int32_t LoudsTrie::ExactSearch(absl::string_view key) const {
  Louds::Node node;
  if (!Traverse(key, &node)) return -1;
  const int32_t terminal_bit = node.node_id - 1;
  return terminal_.Get(terminal_bit) ? terminal_.Rank1(terminal_bit) : -1;
}

absl::string_view LoudsTrie::RestoreKeyString(Louds::Node node,
                                              char* buffer) const {
  char* const end = buffer + kMaxKeyLength;
  *end = '\0';
  char* p = end;
  while (node.node_id != 1) {
    char c;
    if (p == buffer || node.edge_index < 0 || !Label(node.node_id, &c)) {
      return absl::string_view();
    }
    *--p = c;
    louds_.MoveToParent(&node);
  }
  return absl::string_view(p, end - p);
}

absl::string_view LoudsTrie::RestoreKeyString(int32_t key_id,
                                              char* buffer) const {
  if (key_id < 0) return absl::string_view();
  Louds::Node node;
  GetTerminalNodeFromKeyId(key_id, &node);
  return RestoreKeyString(node, buffer);
}

void LoudsTrie::GetTerminalNodeFromKeyId(int32_t key_id,
                                         Louds::Node* node) const {
  const int32_t terminal_bit =
      key_id < 0 || key_id == std::numeric_limits<int32_t>::max()
          ? -1
          : terminal_.Select1(key_id + 1);
  node->node_id = terminal_bit + 1;  // 0, not a node, when there is none
  node->edge_index = louds_.EdgeIndexOf(node->node_id);
}

}  // namespace louds
}  // namespace storage
}  // namespace i18n_yomira
