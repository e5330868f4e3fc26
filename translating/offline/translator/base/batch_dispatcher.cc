#include "translating/offline/translator/base/batch_dispatcher.h"

#include "util/task/status_builder.h"

namespace translating {
namespace offline {
namespace translator {
namespace base {

absl::StatusOr<std::vector<int32_t>> BatchDispatcherBucketBounds(
    const BatchDispatcherSpec& spec) {
  if (!(spec.batch_size_ub > 0)) {
    return util::InvalidArgumentErrorBuilder() << "batch_size_ub_ > 0";
  }
  if (!(spec.length_ub > 0)) {
    return util::InvalidArgumentErrorBuilder() << "batch_spec.length_ub > 0";
  }
  std::vector<int32_t> bounds;
  for (const int32_t length : spec.bucket_length_ubs) {
    if (!bounds.empty() && !(bounds.back() < length)) {
      return util::InvalidArgumentErrorBuilder()
             << "bucket_length_ub_.back() < length";
    }
    if (length >= spec.length_ub) {
      bounds.push_back(spec.length_ub);
      return bounds;
    }
    bounds.push_back(length);
  }
  if (bounds.empty() || bounds.back() < spec.length_ub) {
    bounds.push_back(spec.length_ub);
  }
  return bounds;
}

absl::Status CheckBatchDispatcherSpec(const BatchDispatcherSpec& spec) {
  return BatchDispatcherBucketBounds(spec).status();
}

}  // namespace base
}  // namespace translator
}  // namespace offline
}  // namespace translating
