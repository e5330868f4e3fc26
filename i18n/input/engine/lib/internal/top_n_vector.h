// A bounded best-N list over a binary heap: the container in which the
// input engine's searches and decoders keep the best few edges, paths or
// statuses per lattice vertex.
//
// An element a ranks above b when Comparator()(a, b). The list keeps the N
// highest-ranking elements pushed so far; ties never replace, so earlier
// elements win. Once full it stores N + 1 elements: the kept ones in heap
// order, lowest-ranking first, then one discarded element. Readers use the
// first size() elements.
#ifndef I18N_INPUT_ENGINE_LIB_INTERNAL_TOP_N_VECTOR_H_
#define I18N_INPUT_ENGINE_LIB_INTERNAL_TOP_N_VECTOR_H_

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "absl/log/check.h"

namespace i18n_input {
namespace engine {

template <typename T, typename Comparator, bool reserve>
class TopNVector {
 public:
  explicit TopNVector(uint64_t n) : capacity_(n) {
    if (reserve) elements_.reserve(n + 1);
  }

  // Offers an element; O(log N) once full.
  void push(const T& value) {
    const Comparator ranks_above;
    if (elements_.size() == capacity_ + 1 && !is_heap_) {
      std::make_heap(elements_.begin(), elements_.begin() + capacity_,
                     ranks_above);
      is_heap_ = true;
    }
    if (elements_.size() < capacity_ + 1) {
      elements_.push_back(value);
      is_heap_ = false;
      if (elements_.size() == capacity_ + 1) {
        std::make_heap(elements_.begin(), elements_.end(), ranks_above);
        std::pop_heap(elements_.begin(), elements_.end(), ranks_above);
        is_heap_ = true;
      }
      return;
    }
    if (!ranks_above(value, elements_.front())) return;
    elements_.back() = value;
    std::push_heap(elements_.begin(), elements_.end(), ranks_above);
    std::pop_heap(elements_.begin(), elements_.end(), ranks_above);
  }

  // Removes the lowest-ranking kept element.
  void pop() {
    if (elements_.size() == capacity_ + 1) elements_.pop_back();
    if (elements_.empty()) return;
    const Comparator ranks_above;
    if (!is_heap_) std::make_heap(elements_.begin(), elements_.end(), ranks_above);
    std::pop_heap(elements_.begin(), elements_.end(), ranks_above);
    elements_.pop_back();
    is_heap_ = true;
  }

  // The lowest-ranking kept element; the list must keep one.
  const T& back() {
    DCHECK_GT(size(), 0u);
    if (!is_heap_) {
      std::make_heap(elements_.begin(), elements_.begin() + size(),
                     Comparator());
      is_heap_ = true;
    }
    return elements_.front();
  }

  // The highest-ranking kept element (the first of equals in stored
  // order), or null when none is kept. Element 0 is no such reading: once
  // full it is the lowest-ranking one, before that the earliest pushed.
  const T* best() const {
    const Comparator ranks_above;
    const T* best = nullptr;
    for (uint64_t i = 0; i < size(); ++i) {
      if (best == nullptr || ranks_above(elements_[i], *best)) {
        best = &elements_[i];
      }
    }
    return best;
  }

  // Reorders the kept elements so that the first k are the k highest, in
  // heap order among themselves.
  void extract_top_n(uint64_t k) {
    const uint64_t kept = size();
    if (k == 0 || k >= kept) return;
    const Comparator ranks_above;
    const auto begin = elements_.begin();
    std::make_heap(begin, begin + k, ranks_above);
    for (uint64_t i = k; i < kept; ++i) {
      if (!ranks_above(elements_[i], elements_.front())) continue;
      std::swap(elements_[i], elements_[k]);
      std::push_heap(begin, begin + k + 1, ranks_above);
      std::pop_heap(begin, begin + k + 1, ranks_above);
    }
    is_heap_ = false;
  }

  // Releases spare room of the vector.
  void shrink_elements() {
    if (elements_.size() < elements_.capacity()) {
      std::vector<T>(elements_).swap(elements_);
    }
  }

  // The number of kept elements, min(N, stored).
  uint64_t size() const {
    return std::min<uint64_t>(capacity_, elements_.size());
  }
  bool empty() const { return size() == 0; }
  uint64_t capacity() const { return capacity_; }
  // Whether the kept elements are known to be in heap order.
  bool is_heap() const { return is_heap_; }
  const std::vector<T>& elements() const { return elements_; }
  // The caller may change the elements' ranks, so heap order is no longer
  // assumed.
  std::vector<T>* mutable_elements() {
    is_heap_ = false;
    return &elements_;
  }

 private:
  std::vector<T> elements_;
  bool is_heap_ = false;
  uint64_t capacity_;
};

}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_LIB_INTERNAL_TOP_N_VECTOR_H_
