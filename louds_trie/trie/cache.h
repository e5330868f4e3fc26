// One entry of a level's transition cache: parent, child and, while
// building, the transition's weight; after building, the child's link
// (base byte in the low 8 bits, extra in the high 24, 0xFFFFFF for none).
#ifndef LOUDS_TRIE_TRIE_CACHE_H_
#define LOUDS_TRIE_TRIE_CACHE_H_

#include <cfloat>
#include <cstring>

#include "louds_trie/base.h"

namespace marisa_quillon {
namespace grimoire {
namespace trie {

// The extra of a child whose label is its single base byte.
constexpr UInt32 kInvalidExtra = MARISA_QUILLON_UINT32_MAX >> 8;

class Cache {
 public:
  Cache() : parent_(0), child_(0) { set_weight(FLT_MIN); }

  void set_parent(std::size_t parent) { parent_ = static_cast<UInt32>(parent); }
  void set_child(std::size_t child) { child_ = static_cast<UInt32>(child); }
  void set_base(UInt8 base) { link_ = (link_ & ~0xFFU) | base; }
  void set_extra(std::size_t extra) {
    link_ = (link_ & 0xFFU) | (static_cast<UInt32>(extra) << 8);
  }
  void set_weight(float weight) { std::memcpy(&link_, &weight, sizeof(link_)); }

  UInt32 parent() const { return parent_; }
  UInt32 child() const { return child_; }
  UInt8 base() const { return static_cast<UInt8>(link_ & 0xFFU); }
  UInt32 extra() const { return link_ >> 8; }
  char label() const { return static_cast<char>(base()); }
  UInt32 link() const { return link_; }
  float weight() const {
    float weight;
    std::memcpy(&weight, &link_, sizeof(weight));
    return weight;
  }

 private:
  UInt32 parent_;
  UInt32 child_;
  // The weight's bits while building, the link afterwards.
  UInt32 link_;
};

static_assert(sizeof(Cache) == 12, "stored as three 32-bit words");

}  // namespace trie
}  // namespace grimoire
}  // namespace marisa_quillon

#endif  // LOUDS_TRIE_TRIE_CACHE_H_
