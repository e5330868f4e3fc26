// What an agent searches for: query bytes (not owned), a query id (a key id
// or a node id) and the kind of key a reverse lookup by node id gives.
#ifndef LOUDS_TRIE_QUERY_H_
#define LOUDS_TRIE_QUERY_H_

#include <cstring>
#include <utility>

#include "louds_trie/base.h"

namespace marisa_quillon {

class Query {
 public:
  Query()
      : ptr_(NULL),
        length_(0),
        id_(0),
        reverse_lookup_type_(MARISA_REVERSE_LOOKUP_KEY) {}

  char operator[](std::size_t i) const { return ptr_[i]; }

  void set_str(const char* str) {
    MARISA_QUILLON_THROW_IF(str == NULL, MARISA_NULL_ERROR);
    set_str(str, std::strlen(str));
  }
  void set_str(const char* ptr, std::size_t length) {
    MARISA_QUILLON_THROW_IF((ptr == NULL) && (length != 0), MARISA_NULL_ERROR);
    ptr_ = ptr;
    length_ = length;
  }
  void set_id(std::size_t id) { id_ = id; }
  void set_reverse_lookup_type(ReverseLookupType type) {
    reverse_lookup_type_ = type;
  }

  const char* ptr() const { return ptr_; }
  std::size_t length() const { return length_; }
  std::size_t id() const { return id_; }
  ReverseLookupType reverse_lookup_type() const { return reverse_lookup_type_; }

  void clear() { Query().swap(*this); }
  void swap(Query& rhs) {
    std::swap(ptr_, rhs.ptr_);
    std::swap(length_, rhs.length_);
    std::swap(id_, rhs.id_);
    std::swap(reverse_lookup_type_, rhs.reverse_lookup_type_);
  }

 private:
  const char* ptr_;
  UInt64 length_;
  UInt64 id_;
  ReverseLookupType reverse_lookup_type_;
};

}  // namespace marisa_quillon

#endif  // LOUDS_TRIE_QUERY_H_
