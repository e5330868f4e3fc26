// Allocation that reports how many bytes it granted, so that a caller can
// use all of them. This allocator grants exactly what was asked; memory is
// given back with operator delete.
#ifndef STRINGS_SIZE_RETURNING_NEW_H_
#define STRINGS_SIZE_RETURNING_NEW_H_

#include <cstddef>
#include <new>

struct VANTRx_sized_ptr_t {
  void* p;
  size_t n;
};

inline VANTRx_sized_ptr_t VANTRx_tcmalloc_size_returning_operator_new(
    size_t n) {
  return {::operator new(n), n};
}

#endif  // STRINGS_SIZE_RETURNING_NEW_H_
