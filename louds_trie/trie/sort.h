// The key sort of a build: a three-way radix quicksort by the byte at a
// depth, with insertion sort for short ranges. It returns the number of
// distinct keys.
#ifndef LOUDS_TRIE_TRIE_SORT_H_
#define LOUDS_TRIE_TRIE_SORT_H_

#include <utility>

#include "louds_trie/base.h"

namespace marisa_quillon {
namespace grimoire {
namespace algorithm {
namespace details {

constexpr std::size_t kInsertionSortThreshold = 10;

// The byte at `depth` as an unsigned value, or -1 past the end.
template <typename T>
int get_label(const T& unit, std::size_t depth) {
  return (depth < unit.length()) ? static_cast<int>(static_cast<UInt8>(unit[depth]))
                                 : -1;
}

template <typename T>
int median(const T& a, const T& b, const T& c, std::size_t depth) {
  const int x = get_label(a, depth);
  const int y = get_label(b, depth);
  const int z = get_label(c, depth);
  if (x < y) {
    if (y < z) return y;
    if (x < z) return z;
    return x;
  }
  if (x < z) return x;
  if (y < z) return z;
  return y;
}

// Byte by byte from `depth`; a proper prefix sorts first.
template <typename T>
int compare(const T& lhs, const T& rhs, std::size_t depth) {
  for (std::size_t i = depth; i < lhs.length(); ++i) {
    if (i == rhs.length()) return 1;
    if (lhs[i] != rhs[i]) {
      return static_cast<int>(static_cast<UInt8>(lhs[i])) -
             static_cast<int>(static_cast<UInt8>(rhs[i]));
    }
  }
  if (lhs.length() == rhs.length()) return 0;
  return (lhs.length() < rhs.length()) ? -1 : 1;
}

template <typename Iterator>
std::size_t insertion_sort(Iterator l, Iterator r, std::size_t depth) {
  std::size_t count = 1;
  for (Iterator i = l + 1; i < r; ++i) {
    int result = 0;
    for (Iterator j = i; j > l; --j) {
      result = compare(*(j - 1), *j, depth);
      if (result <= 0) break;
      std::swap(*(j - 1), *j);
    }
    if (result != 0) ++count;
  }
  return count;
}

template <typename Iterator>
std::size_t sort(Iterator l, Iterator r, std::size_t depth) {
  std::size_t count = 0;
  while ((r - l) > static_cast<std::ptrdiff_t>(kInsertionSortThreshold)) {
    Iterator pl = l;
    Iterator pr = r;
    Iterator pivot_l = l;
    Iterator pivot_r = r;

    const int pivot = median(*l, *(l + (r - l) / 2), *(r - 1), depth);
    // Keys equal to the pivot gather at both ends first.
    for (;;) {
      while (pl < pr) {
        const int label = get_label(*pl, depth);
        if (label > pivot) break;
        if (label == pivot) {
          std::swap(*pl, *pivot_l);
          ++pivot_l;
        }
        ++pl;
      }
      while (pl < pr) {
        const int label = get_label(*--pr, depth);
        if (label < pivot) break;
        if (label == pivot) std::swap(*pr, *--pivot_r);
      }
      if (pl >= pr) break;
      std::swap(*pl, *pr);
      ++pl;
    }
    while (pivot_l > l) std::swap(*--pivot_l, *--pl);
    while (pivot_r < r) {
      std::swap(*pivot_r, *pr);
      ++pivot_r;
      ++pr;
    }
    // [l, pl): smaller, [pl, pr): equal, [pr, r): greater (a part of
    // one key counts as one distinct key). The equal part goes one byte
    // deeper, unless its keys all end here: then they are one distinct key.
    // Recurse into the two smaller parts and go on with the largest.
    if (((pl - l) > (pr - pl)) || ((r - pr) > (pr - pl))) {
      count += (pivot == -1) ? 1 : sort(pl, pr, depth + 1);
      if ((pl - l) < (r - pr)) {
        count += sort(l, pl, depth);
        l = pr;
      } else {
        count += sort(pr, r, depth);
        r = pl;
      }
    } else {
      count += sort(l, pl, depth);
      count += sort(pr, r, depth);
      l = pl;
      r = pr;
      if (pivot == -1) {
        ++count;
        l = r;
      } else {
        ++depth;
      }
    }
  }

  if ((r - l) > 1) {
    count += insertion_sort(l, r, depth);
  } else if ((r - l) == 1) {
    ++count;
  }
  return count;
}

}  // namespace details

// Sorts [begin, end) by bytes and returns the number of distinct keys.
template <typename Iterator>
std::size_t sort(Iterator begin, Iterator end) {
  return details::sort(begin, end, 0);
}

}  // namespace algorithm
}  // namespace grimoire
}  // namespace marisa_quillon

#endif  // LOUDS_TRIE_TRIE_SORT_H_
