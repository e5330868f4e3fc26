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
