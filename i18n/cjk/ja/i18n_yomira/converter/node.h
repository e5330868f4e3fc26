// One word of the Japanese tokenizer's lattice.
#ifndef I18N_CJK_JA_I18N_YOMIRA_CONVERTER_NODE_H_
#define I18N_CJK_JA_I18N_YOMIRA_CONVERTER_NODE_H_

#include <cstdint>
#include <string>

namespace i18n_yomira {

struct Node {
  enum NodeType { NODE_NORMAL = 0, NODE_BOS = 1, NODE_EOS = 2 };
  enum Attribute : uint32_t { NODE_CACHE_ENABLED = 0x40 };

  // Zeroes every field and empties the strings.
  void Init() { *this = Node(); }

  Node* best_prev = nullptr;
  // Set on every member but the last of a forced chain; such a node is
  // never offered as another node's predecessor.
  Node* forced_next = nullptr;
  Node* bnext = nullptr;  // next in the begin list, or in a list being built
  Node* enext = nullptr;  // next in the end list
  Node* forced_prev = nullptr;  // the predecessor the search must use
  uint16_t rid = 0;
  uint16_t lid = 0;
  uint16_t begin_pos = 0;  // byte offsets into the lattice key
  uint16_t end_pos = 0;
  int32_t wcost = 0;
  int32_t cost = 0;  // of the cheapest path from the start through here
  int32_t saved_wcost = 0;
  int32_t node_type = NODE_NORMAL;
  uint32_t attributes = 0;
  std::string key;    // the input bytes the node covers
  std::string value;  // its reading
};

}  // namespace i18n_yomira

#endif  // I18N_CJK_JA_I18N_YOMIRA_CONVERTER_NODE_H_
