// Deleting the objects that containers of raw owning pointers hold.
#ifndef UTIL_ZTL_STL_UTIL_H_
#define UTIL_ZTL_STL_UTIL_H_

namespace ztl {

// Deletes the object behind every pointer in [first, last). The container
// keeps its now dangling pointers; the caller clears it.
template <typename ForwardIterator>
void STLDeleteContainerPointers(ForwardIterator first, ForwardIterator last) {
  for (; first != last; ++first) delete *first;
}

// Deletes every pointed-to value of a map and empties it; null does nothing.
template <typename M>
void STLDeleteValues(M* m) {
  if (m == nullptr) return;
  for (auto& entry : *m) delete entry.second;
  m->clear();
}

}  // namespace ztl

#endif  // UTIL_ZTL_STL_UTIL_H_
