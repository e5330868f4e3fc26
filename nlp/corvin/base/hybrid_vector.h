// Feature vectors with a dense part (values by position) and a sparse part
// (id and value pairs). Every score of the phrase decoder is the dot product
// of a weight vector and a feature vector of this kind.
//
// Dense positions and sparse ids form one id space: positions are at most
// 65535, sparse ids greater. Sparse ids need not be unique; two entries with
// the same id count as two entries.
//
// Sorting is a change of representation, not of value: `Sort`, `DotProduct`
// and `AssignOpT` may sort a vector passed as const. A vector that is already
// sorted is never written by them, so several threads may score against one
// sorted weight vector at the same time.
#ifndef NLP_CORVIN_BASE_HYBRID_VECTOR_H_
#define NLP_CORVIN_BASE_HYBRID_VECTOR_H_

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/check.h"
#include "absl/types/span.h"

namespace corvin_base {

class HybridVectorPB;

// A sparse-only vector, converted into a hybrid vector by its constructor.
template <typename IdT, typename ValueT,
          typename StorageT = std::vector<std::pair<IdT, ValueT>>>
class SparseFeatureVectorT {
 public:
  using Entry = std::pair<IdT, ValueT>;

  // Appends an entry; the vector stays sorted while ids strictly ascend.
  void PushBack(const Entry& entry) {
    sorted_ =
        entries_.empty() || (sorted_ && entries_.back().first < entry.first);
    entries_.push_back(entry);
  }

  const StorageT& entries() const { return entries_; }
  bool sorted() const { return sorted_; }

 private:
  StorageT entries_;
  bool sorted_ = true;
};

template <typename IdT, typename ValueT>
class HybridVectorT {
 public:
  using Entry = std::pair<IdT, ValueT>;
  using Op = ValueT (*)(const ValueT&, const ValueT&);

  explicit HybridVectorT(size_t dense_size = 0, size_t sparse_capacity = 0)
      : dense_(dense_size) {
    sparse_.reserve(sparse_capacity);
  }

  template <typename StorageT>
  explicit HybridVectorT(const SparseFeatureVectorT<IdT, ValueT, StorageT>& v)
      : sparse_(v.entries().begin(), v.entries().end()), sorted_(v.sorted()) {}

  HybridVectorT(const HybridVectorT&) = default;
  HybridVectorT& operator=(const HybridVectorT&) = default;
  HybridVectorT(HybridVectorT&&) = default;
  HybridVectorT& operator=(HybridVectorT&&) = default;

  const std::vector<ValueT>& dense() const { return dense_; }
  // Entries may be written, the length stays.
  absl::Span<ValueT> mutable_dense() { return absl::MakeSpan(dense_); }
  // In the order added, or by id once sorted.
  const std::vector<Entry>& sparse() const { return sparse_; }
  // Whether the sparse part is known to be in id order. A vector shared by
  // threads must be sorted first.
  bool sorted() const { return sorted_; }

  // Zero values (-0.0 too) are dropped.
  void PushBackSparse(const Entry& entry) {
    if (entry.second == ValueT(0)) return;
    sorted_ =
        sparse_.empty() || (sorted_ && sparse_.back().first < entry.first);
    sparse_.push_back(entry);
  }

  // Orders the sparse part by id; equal ids end in no particular order.
  // Trusts the sorted flag.
  void Sort() const {
    if (sorted_) return;
    std::sort(sparse_.begin(), sparse_.end(),
              [](const Entry& a, const Entry& b) { return a.first < b.first; });
    sorted_ = true;
  }

  // Dense parts must have the same length. Sorts both sparse parts.
  ValueT DotProduct(const HybridVectorT& hybrid) const {
    CHECK_EQ(dense_.size(), hybrid.dense_.size());
    ValueT dense_sum = 0.0;
    for (size_t i = 0; i < dense_.size(); ++i) {
      dense_sum += dense_[i] * hybrid.dense_[i];
    }
    Sort();
    hybrid.Sort();
    return dense_sum + Intersection(hybrid);
  }

  // Dot product of the sparse parts, which must be sorted already. The
  // shorter list drives and the longer one is binary-searched, so a short
  // feature vector against a long weight vector costs about
  // short * log(long). Equal ids pair up in order; surplus duplicates add
  // nothing.
  ValueT Intersection(const HybridVectorT& hybrid) const {
    const std::vector<Entry>* outer = &sparse_;
    const std::vector<Entry>* inner = &hybrid.sparse_;
    if (inner->size() < outer->size()) std::swap(outer, inner);
    ValueT sum = 0.0;
    if (inner->empty()) return sum;
    const Entry* const first = inner->data();
    const Entry* const last = first + inner->size();
    // Searching from the entry after the last match is the same as
    // searching the whole list and taking the later of the two positions,
    // so a batch of searches runs side by side, their memory reads
    // overlapping, and the sum is still taken in id order.
    const Entry* cursor = first;
    const Entry* found[kSearchBatch];
    for (size_t start = 0; start < outer->size(); start += kSearchBatch) {
      const size_t count = std::min(kSearchBatch, outer->size() - start);
      const Entry* const batch = outer->data() + start;
      LowerBounds(first, inner->size(), batch, count, found);
      for (size_t j = 0; j < count; ++j) {
        const Entry* const match = std::max(cursor, found[j]);
        if (match == last) return sum;
        if (match->first == batch[j].first) {
          sum += batch[j].second * match->second;
          cursor = match + 1;
        } else {
          cursor = match;
        }
      }
    }
    return sum;
  }

  // Combines `hybrid` into this vector entry by entry: a missing partner
  // counts as 0, results equal to 0 are dropped. Dense parts must have the
  // same length. Sorts both sparse parts; `hybrid` may be this vector.
  void AssignOpT(const HybridVectorT& hybrid, Op op) {
    CHECK_EQ(dense_.size(), hybrid.dense_.size());
    for (size_t i = 0; i < dense_.size(); ++i) {
      dense_[i] = op(dense_[i], hybrid.dense_[i]);
    }
    Sort();
    hybrid.Sort();

    const std::vector<Entry>& mine = sparse_;
    const std::vector<Entry>& theirs = hybrid.sparse_;
    std::vector<Entry> merged;
    merged.reserve(std::max(mine.size(), theirs.size()));
    const auto append = [&merged](const IdT& id, ValueT value) {
      if (value != ValueT(0)) merged.emplace_back(id, value);
    };
    size_t i = 0;
    size_t j = 0;
    while (i < mine.size() && j < theirs.size()) {
      if (mine[i].first < theirs[j].first) {
        append(mine[i].first, op(mine[i].second, 0.0));
        ++i;
      } else if (theirs[j].first < mine[i].first) {
        append(theirs[j].first, op(0.0, theirs[j].second));
        ++j;
      } else {
        append(mine[i].first, op(mine[i].second, theirs[j].second));
        ++i;
        ++j;
      }
    }
    for (; i < mine.size(); ++i) append(mine[i].first, op(mine[i].second, 0.0));
    for (; j < theirs.size(); ++j) {
      append(theirs[j].first, op(0.0, theirs[j].second));
    }
    sparse_ = std::move(merged);
    sorted_ = true;
  }

  static ValueT Plus(const ValueT& a, const ValueT& b) { return a + b; }

  // " (0) : <value>" per dense value (every position is printed as 0), then
  // " (<id>) : <value>" per sparse entry in stored order.
  std::string ToString() const;

  // Sparse entries in stored order, then the dense values.
  void Serialize(HybridVectorPB* pb) const;
  // Keeps zero values and the order of the message; sorted only while the
  // ids strictly ascend.
  void Deserialize(const HybridVectorPB& pb);

 private:
  static constexpr size_t kSearchBatch = 16;

  // found[j] = the first entry of the `size` sorted ones at `first` whose
  // id is not below keys[j].first, or first + size. Branch-free, the
  // `count` searches in step.
  static void LowerBounds(const Entry* first, size_t size, const Entry* keys,
                          size_t count, const Entry** found) {
    for (size_t j = 0; j < count; ++j) found[j] = first;
    size_t length = size;
    while (length > 1) {
      const size_t half = length / 2;
      for (size_t j = 0; j < count; ++j) {
        found[j] = found[j][half].first < keys[j].first ? found[j] + half
                                                        : found[j];
      }
      length -= half;
    }
    for (size_t j = 0; j < count; ++j) {
      found[j] += found[j]->first < keys[j].first;
    }
  }

  std::vector<ValueT> dense_;
  mutable std::vector<Entry> sparse_;
  mutable bool sorted_ = true;
};

// The text and message forms are compiled once, for this instance only.
extern template std::string
HybridVectorT<unsigned long long, double>::ToString() const;
extern template void HybridVectorT<unsigned long long, double>::Serialize(
    HybridVectorPB* pb) const;
extern template void HybridVectorT<unsigned long long, double>::Deserialize(
    const HybridVectorPB& pb);

}  // namespace corvin_base

#endif  // NLP_CORVIN_BASE_HYBRID_VECTOR_H_
