// The darts-clone double array: a trie of byte strings with 31-bit values,
// read in place from an array of 32-bit units that a builder laid out
// (tools/darts_clone writes them).
//
// Unit layout: label = bits 0-7 together with bit 31 (set on value units,
// so they never match a byte); has-leaf flag = bit 8; offset = the unit
// shifted right by 10, shifted left by a further 8 when bit 9 is set; the
// value of a value unit = its low 31 bits. From node n with unit u the
// child for byte c is n ^ offset(u) ^ c, valid when its label equals c; a
// node with the has-leaf flag ends a key, its value sits in the unit at
// n ^ offset(u). The root is node 0.
//
// The walks never leave the array: a child index outside it is a reject.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DARTS_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DARTS_H_

#include <cstddef>
#include <cstdint>

#include "absl/log/log.h"

namespace Darts {

template <typename, typename, typename T, typename>
class DoubleArrayImpl {
 public:
  using key_type = char;
  using value_type = T;
  using unit_type = uint32_t;

  // Results of traverse besides a value.
  static constexpr value_type kNoPath = -2;
  static constexpr value_type kNoValue = -1;

  // Where a wildcard enumeration stands.
  enum TraverseStatus : int32_t {
    kNotTraversed = 0,     // the prefix is still to be walked
    kMatchedWildcard = 1,  // children of the prefix's node come one by one
  };

  // One wildcard enumeration: the children of the node a prefix reaches,
  // with labels from first_label to last_label, in increasing label order.
  struct StateData {
    int32_t traverse_status = kNotTraversed;
    int32_t wildcard = -1;
    int32_t next_label = 0;
    uint64_t saved_key_pos = 0;
    uint64_t saved_node_pos = 0;
    int32_t first_label = 0;
    int32_t last_label = 255;
  };

  DoubleArrayImpl() = default;
  DoubleArrayImpl(const DoubleArrayImpl&) = delete;
  DoubleArrayImpl& operator=(const DoubleArrayImpl&) = delete;

  // Reads `size` units at `ptr` in place; they must outlive this object.
  void set_array(const void* ptr, std::size_t size) {
    units_ = static_cast<const unit_type*>(ptr);
    size_ = size;
  }
  const void* array() const { return units_; }
  std::size_t size() const { return size_; }
  static constexpr std::size_t unit_size() { return sizeof(unit_type); }
  std::size_t total_size() const { return size_ * sizeof(unit_type); }

  // The value of the key key[0, length) walked from node_pos, or -1.
  value_type exactMatchSearch(const key_type* key, std::size_t length,
                              std::size_t node_pos = 0) const {
    std::size_t key_pos = 0;
    const value_type result = traverse(key, node_pos, key_pos, length);
    return result < 0 ? kNoValue : result;
  }

  // Walks key[key_pos, length) from node_pos, advancing both while the walk
  // goes on. Returns kNoPath when a byte has no child (node_pos and key_pos
  // then name the last node reached and the rejected byte), kNoValue when
  // the walk ends on a node where no key ends, else the key's value.
  value_type traverse(const key_type* key, std::size_t& node_pos,
                      std::size_t& key_pos, std::size_t length) const {
    if (node_pos >= size_) return kNoPath;
    for (; key_pos < length; ++key_pos) {
      const std::size_t child = Child(node_pos, key[key_pos]);
      if (child >= size_) return kNoPath;
      node_pos = child;
    }
    return Value(node_pos);
  }

  // The first call walks key[key_pos, length - 1) from node_pos, whose last
  // byte must be the wildcard; every call then gives the next child of the
  // node reached (see traverseNextKey). Returns kNoPath when the prefix
  // leaves the trie or no child is left; `label` first receives the
  // wildcard byte. Misuse (no length, no wildcard at the end, an unknown
  // status) stops the process.
  value_type traverseWithWildcard(StateData* state, const key_type* key,
                                  std::size_t& node_pos, char* label,
                                  std::size_t& key_pos,
                                  std::size_t length) const {
    *label = static_cast<char>(state->wildcard & 0xFF);
    if (state->traverse_status == kNotTraversed) {
      if (length == 0) {
        LOG(FATAL) << "Must specify length for traverseWithWildcard.";
      }
      if (static_cast<unsigned char>(key[length - 1]) != state->wildcard) {
        LOG(FATAL) << "The last character should be wildcard";
      }
      if (node_pos >= size_) return kNoPath;
      for (; key_pos < length - 1; ++key_pos) {
        const std::size_t child = Child(node_pos, key[key_pos]);
        if (child >= size_) return kNoPath;
        node_pos = child;
      }
      state->traverse_status = kMatchedWildcard;
      state->saved_key_pos = key_pos;
      state->saved_node_pos = node_pos;
      state->next_label = state->first_label;
    } else if (state->traverse_status != kMatchedWildcard) {
      LOG(FATAL) << "The traverse status is not supported:"
                 << state->traverse_status;
    }
    return traverseNextKey(state, node_pos, key_pos, label);
  }

  // The next child of the saved node with a label in next_label ..
  // last_label: node_pos becomes it, key_pos the saved position + 1, and
  // `label` its label; returns its value, or kNoValue when no key ends
  // there. With no child left, node_pos and key_pos go back to the saved
  // ones and the result is kNoPath, on every later call too. Labels are
  // bytes: the range is cut to 0..255.
  value_type traverseNextKey(StateData* state, std::size_t& node_pos,
                             std::size_t& key_pos, char* label) const {
    if (state->traverse_status != kMatchedWildcard) {
      LOG(FATAL) << "The value of state_data.traverse_status should be "
                    "kMatchedWildcard.";
    }
    const std::size_t saved_node = static_cast<std::size_t>(state->saved_node_pos);
    const int32_t last = state->last_label < 255 ? state->last_label : 255;
    if (state->next_label < 0) state->next_label = 0;
    while (state->next_label <= last) {
      const int32_t trial = state->next_label++;
      const std::size_t child =
          saved_node < size_ ? Child(saved_node, static_cast<key_type>(trial))
                             : size_;
      if (child < size_) {
        *label = static_cast<char>(trial);
        node_pos = child;
        key_pos = static_cast<std::size_t>(state->saved_key_pos) + 1;
        return Value(child);
      }
    }
    node_pos = saved_node;
    key_pos = static_cast<std::size_t>(state->saved_key_pos);
    return kNoPath;
  }

  // The child of node_pos for byte c, or size() when there is none.
  std::size_t Child(std::size_t node_pos, key_type c) const {
    const unit_type byte = static_cast<unsigned char>(c);
    const std::size_t child = node_pos ^ Offset(units_[node_pos]) ^ byte;
    if (child >= size_ || Label(units_[child]) != byte) return size_;
    return child;
  }

  // The value of the key ending at node_pos (a valid node), or kNoValue.
  value_type Value(std::size_t node_pos) const {
    const unit_type unit = units_[node_pos];
    if (!HasLeaf(unit)) return kNoValue;
    const std::size_t leaf = node_pos ^ Offset(unit);
    if (leaf >= size_) return kNoValue;
    return static_cast<value_type>(units_[leaf] & 0x7FFFFFFFu);
  }

  static unit_type Label(unit_type unit) { return unit & 0x800000FFu; }
  static bool HasLeaf(unit_type unit) { return (unit >> 8) & 1; }
  static std::size_t Offset(unit_type unit) {
    return static_cast<std::size_t>(unit >> 10) << ((unit & 0x200u) >> 6);
  }

 private:
  const unit_type* units_ = nullptr;
  std::size_t size_ = 0;
};

using DoubleArray = DoubleArrayImpl<void, void, int, void>;

}  // namespace Darts

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_DARTS_H_
