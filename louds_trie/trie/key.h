// The key records of a build. Key reads its bytes from the first;
// ReverseKey reads the same kind of byte run from its last byte towards its
// first.
#ifndef LOUDS_TRIE_TRIE_KEY_H_
#define LOUDS_TRIE_TRIE_KEY_H_

#include <cstddef>
#include <cstring>

#include "louds_trie/base.h"

namespace marisa_quillon {
namespace grimoire {
namespace trie {

template <bool kReverse>
class BasicKey {
 public:
  BasicKey() : ptr_(NULL), length_(0), value_(0), id_(0) {}

  // Position i: the i-th byte, from the end in a reverse key.
  char operator[](std::size_t i) const {
    return kReverse ? ptr_[-static_cast<std::ptrdiff_t>(i) - 1] : ptr_[i];
  }

  // Narrows the key to `length` bytes from position `pos`.
  void substr(std::size_t pos, std::size_t length) {
    if (kReverse) {
      ptr_ -= pos;
    } else {
      ptr_ += pos;
    }
    length_ = static_cast<UInt32>(length);
  }

  void set_str(const char* ptr, std::size_t length) {
    ptr_ = kReverse ? ptr + length : ptr;
    length_ = static_cast<UInt32>(length);
  }
  void set_weight(float weight) { std::memcpy(&value_, &weight, sizeof(value_)); }
  void set_terminal(std::size_t terminal) { value_ = static_cast<UInt32>(terminal); }
  void set_id(std::size_t id) { id_ = static_cast<UInt32>(id); }

  // The bytes in memory order.
  const char* ptr() const { return kReverse ? ptr_ - length_ : ptr_; }
  std::size_t length() const { return length_; }
  float weight() const {
    float weight;
    std::memcpy(&weight, &value_, sizeof(weight));
    return weight;
  }
  // The node at which the key ends.
  std::size_t terminal() const { return value_; }
  std::size_t id() const { return id_; }

 private:
  // The first byte, or one past the last in a reverse key.
  const char* ptr_;
  UInt32 length_;
  // The weight's bits, later the node at which the key ends.
  UInt32 value_;
  UInt32 id_;
};

typedef BasicKey<false> Key;
typedef BasicKey<true> ReverseKey;

}  // namespace trie
}  // namespace grimoire
}  // namespace marisa_quillon

#endif  // LOUDS_TRIE_TRIE_KEY_H_
