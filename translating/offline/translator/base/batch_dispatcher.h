// Groups elements into batches of similar length: each element goes to the
// first bucket whose upper bound holds its length, a bucket's batch is handed
// out as soon as it is full, and DispatchAll hands out the rest.
//
//   BatchDispatcherSpec spec{{10, 14, 19}, /*length_ub=*/128,
//                            /*batch_size_ub=*/8};
//   RETURN_IF_ERROR(CheckBatchDispatcherSpec(spec));
//   BatchDispatcher<TranslateInstance*> dispatcher(spec);
//   for (TranslateInstance* instance : instances)
//     dispatcher.AddElement(instance->tokenizer_output_ids.size(), instance);
//   for (auto& batch : dispatcher.DispatchAll()) ...
//
// The dispatcher stores the elements only and owns nothing they point to.
#ifndef TRANSLATING_OFFLINE_TRANSLATOR_BASE_BATCH_DISPATCHER_H_
#define TRANSLATING_OFFLINE_TRANSLATOR_BASE_BATCH_DISPATCHER_H_

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/status/status.h"
#include "absl/status/statusor.h"

namespace translating {
namespace offline {
namespace translator {
namespace base {

struct BatchDispatcherSpec {
  // Requested bucket upper bounds, strictly ascending.
  std::vector<int32_t> bucket_length_ubs;
  // The largest element length the model accepts.
  int32_t length_ub = 0;
  // The largest batch size.
  int32_t batch_size_ub = 0;
};

// The bucket bounds a dispatcher built from `spec` uses (ascending, the last
// one `length_ub`), or INVALID_ARGUMENT naming the broken condition:
// "batch_size_ub_ > 0", "batch_spec.length_ub > 0" or
// "bucket_length_ub_.back() < length".
absl::StatusOr<std::vector<int32_t>> BatchDispatcherBucketBounds(
    const BatchDispatcherSpec& spec);

// OK when a dispatcher can be built from `spec`.
absl::Status CheckBatchDispatcherSpec(const BatchDispatcherSpec& spec);

template <typename T>
class BatchDispatcher {
 public:
  // A spec that CheckBatchDispatcherSpec refuses is fatal.
  explicit BatchDispatcher(const BatchDispatcherSpec& spec)
      : batch_size_ub_(spec.batch_size_ub) {
    absl::StatusOr<std::vector<int32_t>> bounds =
        BatchDispatcherBucketBounds(spec);
    if (!bounds.ok()) LOG(FATAL) << "Check failed: " << bounds.status().message();
    bucket_length_ub_ = *std::move(bounds);
    live_batches_.resize(bucket_length_ub_.size());
  }

  BatchDispatcher(const BatchDispatcher&) = delete;
  BatchDispatcher& operator=(const BatchDispatcher&) = delete;

  // Files the element under its length.
  void AddElement(int length, T element) {
    const int idx = CalculateBucketIdx(length);
    std::vector<T>& batch = live_batches_[idx];
    CHECK(batch.size() < static_cast<size_t>(batch_size_ub_))
        << "live_batches_[idx].size() < batch_size_ub_";
    batch.push_back(std::move(element));
    if (batch.size() == static_cast<size_t>(batch_size_ub_)) {
      VLOG(2) << "Dispatching batch " << idx << " with length ub "
              << bucket_length_ub_[idx];
      dispatched_batches_.push_back(std::move(batch));
      batch.clear();
    }
  }

  // Every batch: those that filled up, in the order they did, then the
  // partly filled ones from the shortest bucket to the longest. The
  // dispatcher is empty afterwards.
  std::vector<std::vector<T>> DispatchAll() {
    for (std::vector<T>& batch : live_batches_) {
      if (batch.empty()) continue;
      dispatched_batches_.push_back(std::move(batch));
      batch.clear();
    }
    std::vector<std::vector<T>> out = std::move(dispatched_batches_);
    dispatched_batches_.clear();
    return out;
  }

  // The first bucket whose bound is at least the length; lengths above the
  // last bound land in the last bucket.
  int CalculateBucketIdx(int length) const {
    const int key = std::min(length, bucket_length_ub_.back());
    return static_cast<int>(std::lower_bound(bucket_length_ub_.begin(),
                                             bucket_length_ub_.end(), key) -
                            bucket_length_ub_.begin());
  }

 private:
  std::vector<int32_t> bucket_length_ub_;
  int32_t batch_size_ub_;
  std::vector<std::vector<T>> live_batches_;
  std::vector<std::vector<T>> dispatched_batches_;
};

}  // namespace base
}  // namespace translator
}  // namespace offline
}  // namespace translating

#endif  // TRANSLATING_OFFLINE_TRANSLATOR_BASE_BATCH_DISPATCHER_H_
