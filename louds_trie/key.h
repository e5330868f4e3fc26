// A key as callers see it: bytes that it does not own, their length and one
// 32-bit value, a weight before a build and a key id after it.
#ifndef LOUDS_TRIE_KEY_H_
#define LOUDS_TRIE_KEY_H_

#include <cstring>
#include <utility>

#include "louds_trie/base.h"

namespace marisa_quillon {

class Key {
 public:
  Key() : ptr_(NULL), length_(0), value_(0) {}

  char operator[](std::size_t i) const { return ptr_[i]; }

  void set_str(const char* str) {
    MARISA_QUILLON_THROW_IF(str == NULL, MARISA_NULL_ERROR);
    set_str(str, std::strlen(str));
  }
  void set_str(const char* ptr, std::size_t length) {
    MARISA_QUILLON_THROW_IF((ptr == NULL) && (length != 0), MARISA_NULL_ERROR);
    MARISA_QUILLON_THROW_IF(length > MARISA_QUILLON_UINT32_MAX,
                            MARISA_SIZE_ERROR);
    ptr_ = ptr;
    length_ = static_cast<UInt32>(length);
  }
  void set_id(std::size_t id) { value_ = static_cast<UInt32>(id); }
  void set_weight(float weight) { std::memcpy(&value_, &weight, sizeof(value_)); }

  const char* ptr() const { return ptr_; }
  std::size_t length() const { return length_; }
  std::size_t id() const { return value_; }
  float weight() const {
    float weight;
    std::memcpy(&weight, &value_, sizeof(weight));
    return weight;
  }

  void clear() { Key().swap(*this); }
  void swap(Key& rhs) {
    std::swap(ptr_, rhs.ptr_);
    std::swap(length_, rhs.length_);
    std::swap(value_, rhs.value_);
  }

 private:
  const char* ptr_;
  UInt32 length_;
  // A weight's bits or a key id.
  UInt32 value_;
};

}  // namespace marisa_quillon

#endif  // LOUDS_TRIE_KEY_H_
