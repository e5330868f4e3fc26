// The library's owning pointers: scoped_ptr deletes one object, scoped_array
// an array, on destruction or reset.
#ifndef LOUDS_TRIE_SCOPED_PTR_H_
#define LOUDS_TRIE_SCOPED_PTR_H_

#include <utility>

#include "louds_trie/base.h"

namespace marisa_quillon {

template <typename T>
class scoped_ptr {
 public:
  scoped_ptr() : ptr_(NULL) {}
  explicit scoped_ptr(T* ptr) : ptr_(ptr) {}
  scoped_ptr(const scoped_ptr&) = delete;
  scoped_ptr& operator=(const scoped_ptr&) = delete;
  ~scoped_ptr() { delete ptr_; }

  // Resetting to the object already owned would delete it under the owner.
  void reset(T* ptr = NULL) {
    MARISA_QUILLON_THROW_IF((ptr != NULL) && (ptr == ptr_), MARISA_RESET_ERROR);
    scoped_ptr(ptr).swap(*this);
  }

  T& operator*() const { return *ptr_; }
  T* operator->() const { return ptr_; }
  T* get() const { return ptr_; }

  void clear() { scoped_ptr().swap(*this); }
  void swap(scoped_ptr& rhs) { std::swap(ptr_, rhs.ptr_); }

 private:
  T* ptr_;
};

template <typename T>
class scoped_array {
 public:
  scoped_array() : array_(NULL) {}
  explicit scoped_array(T* array) : array_(array) {}
  scoped_array(const scoped_array&) = delete;
  scoped_array& operator=(const scoped_array&) = delete;
  ~scoped_array() { delete[] array_; }

  void reset(T* array = NULL) {
    MARISA_QUILLON_THROW_IF((array != NULL) && (array == array_),
                            MARISA_RESET_ERROR);
    scoped_array(array).swap(*this);
  }

  T& operator[](std::size_t i) const { return array_[i]; }
  T* get() const { return array_; }

  void clear() { scoped_array().swap(*this); }
  void swap(scoped_array& rhs) { std::swap(array_, rhs.array_); }

 private:
  T* array_;
};

}  // namespace marisa_quillon

#endif  // LOUDS_TRIE_SCOPED_PTR_H_
