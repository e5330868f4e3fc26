// Per-bucket pools of values: a sequence is saved by appending it to the
// pool of its bucket and is afterwards known by its offset there. Dropping
// the buckets from n on costs one resize.
#ifndef I18N_INPUT_ENGINE_LIB_INTERNAL_OBJECT_SEQUENCE_BUCKETS_H_
#define I18N_INPUT_ENGINE_LIB_INTERNAL_OBJECT_SEQUENCE_BUCKETS_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace i18n_input {
namespace engine {

template <typename T>
class ObjectSequenceBuckets {
 public:
  // Appends [begin, end) to the pool of `bucket`, creating the pools up to
  // it; returns the offset of the first value, or -1 for a negative bucket
  // or an inverted range.
  int64_t SaveObjects(int bucket, const T* begin, const T* end) {
    if (bucket < 0 || end < begin) return -1;
    if (static_cast<size_t>(bucket) >= pools_.size()) pools_.resize(bucket + 1);
    std::vector<T>& pool = pools_[bucket];
    const int64_t offset = static_cast<int64_t>(pool.size());
    pool.insert(pool.end(), begin, end);
    return offset;
  }

  // The `count` values at `offset` in the pool of `bucket`, or null when
  // they do not all lie inside it (a count of 0 inside the pool is fine).
  const T* GetObjects(int bucket, int64_t offset, int64_t count) const {
    if (bucket < 0 || static_cast<size_t>(bucket) >= pools_.size() ||
        offset < 0 || count < 0) {
      return nullptr;
    }
    const std::vector<T>& pool = pools_[bucket];
    if (static_cast<uint64_t>(offset) > pool.size() ||
        static_cast<uint64_t>(count) > pool.size() - offset) {
      return nullptr;
    }
    return pool.data() + offset;
  }

  // The number of values in the pool of `bucket`, which is where the next
  // sequence saved there starts; 0 for a pool not created.
  size_t pool_size(int bucket) const {
    return bucket < 0 || static_cast<size_t>(bucket) >= pools_.size()
               ? 0
               : pools_[bucket].size();
  }

  // Keeps the buckets below n (creating empty ones up to it).
  void resize(size_t n) { pools_.resize(n); }
  size_t size() const { return pools_.size(); }

 private:
  std::vector<std::vector<T>> pools_;
};

}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_LIB_INTERNAL_OBJECT_SEQUENCE_BUCKETS_H_
