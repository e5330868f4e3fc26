// A label given to the tail builder, read from its last byte.
#ifndef LOUDS_TRIE_TRIE_ENTRY_H_
#define LOUDS_TRIE_TRIE_ENTRY_H_

#include "louds_trie/base.h"

namespace marisa_quillon {
namespace grimoire {
namespace trie {

class Entry {
 public:
  Entry() : ptr_(NULL), length_(0), id_(0) {}

  // Position i is the (i+1)-th byte from the end.
  char operator[](std::size_t i) const { return *(ptr_ - i); }

  void set_str(const char* ptr, std::size_t length) {
    ptr_ = (length != 0) ? ptr + length - 1 : ptr;
    length_ = static_cast<UInt32>(length);
  }
  void set_id(std::size_t id) { id_ = static_cast<UInt32>(id); }

  // The bytes in memory order.
  const char* ptr() const {
    return (length_ != 0) ? ptr_ - length_ + 1 : ptr_;
  }
  std::size_t length() const { return length_; }
  std::size_t id() const { return id_; }

 private:
  // The last byte.
  const char* ptr_;
  UInt32 length_;
  UInt32 id_;
};

}  // namespace trie
}  // namespace grimoire
}  // namespace marisa_quillon

#endif  // LOUDS_TRIE_TRIE_ENTRY_H_
