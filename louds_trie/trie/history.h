// One level of a predictive search's depth-first walk.
#ifndef LOUDS_TRIE_TRIE_HISTORY_H_
#define LOUDS_TRIE_TRIE_HISTORY_H_

#include "louds_trie/base.h"

namespace marisa_quillon {
namespace grimoire {
namespace trie {

class History {
 public:
  History()
      : node_id_(0),
        louds_pos_(0),
        key_pos_(0),
        link_id_(MARISA_QUILLON_UINT32_MAX),
        key_id_(MARISA_QUILLON_UINT32_MAX) {}

  void set_node_id(std::size_t node_id) { node_id_ = static_cast<UInt32>(node_id); }
  void set_louds_pos(std::size_t louds_pos) { louds_pos_ = static_cast<UInt32>(louds_pos); }
  void set_key_pos(std::size_t key_pos) { key_pos_ = static_cast<UInt32>(key_pos); }
  // MARISA_QUILLON_UINT32_MAX until computed.
  void set_link_id(std::size_t link_id) { link_id_ = static_cast<UInt32>(link_id); }
  void set_key_id(std::size_t key_id) { key_id_ = static_cast<UInt32>(key_id); }

  std::size_t node_id() const { return node_id_; }
  std::size_t louds_pos() const { return louds_pos_; }
  std::size_t key_pos() const { return key_pos_; }
  std::size_t link_id() const { return link_id_; }
  std::size_t key_id() const { return key_id_; }

 private:
  UInt32 node_id_;
  UInt32 louds_pos_;
  UInt32 key_pos_;
  UInt32 link_id_;
  UInt32 key_id_;
};

static_assert(sizeof(History) == 20, "five 32-bit fields");

}  // namespace trie
}  // namespace grimoire
}  // namespace marisa_quillon

#endif  // LOUDS_TRIE_TRIE_HISTORY_H_
