#include "i18n/cjk/ja/i18n_yomira/storage/louds/louds.h"

#include <algorithm>

namespace i18n_yomira {
namespace storage {
namespace louds {

bool Louds::Init(const char* image, int32_t length, size_t select0_samples,
                 size_t select1_samples, size_t first_child_cache_size,
                 size_t parent_cache_size) {
  Reset();
  if (!index_.Init(image, length, select0_samples, select1_samples)) {
    return false;
  }
  first_child_cache_size_ =
      std::min(first_child_cache_size, static_cast<size_t>(index_.zeros()));
  parent_cache_size_ =
      std::min(parent_cache_size, static_cast<size_t>(index_.ones()));
  if (first_child_cache_size_ + parent_cache_size_ == 0) return true;
  cache_ = std::make_unique<uint32_t[]>(first_child_cache_size_ +
                                        parent_cache_size_);
  uint32_t* first_child = cache_.get();
  for (size_t k = 1; k < first_child_cache_size_; ++k) {
    first_child[k] = index_.Select0(static_cast<int32_t>(k)) + 1;
  }
  uint32_t* parent = first_child + first_child_cache_size_;
  for (size_t k = 1; k < parent_cache_size_; ++k) {
    parent[k] = index_.Select1(static_cast<int32_t>(k));
  }
  return true;
}

void Louds::Reset() {
  index_.Reset();
  first_child_cache_size_ = 0;
  parent_cache_size_ = 0;
  cache_.reset();
}

}  // namespace louds
}  // namespace storage
}  // namespace i18n_yomira
