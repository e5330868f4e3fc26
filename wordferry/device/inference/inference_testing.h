// Small helpers shared by the tests of the inference library.
#ifndef WORDFERRY_DEVICE_INFERENCE_INFERENCE_TESTING_H_
#define WORDFERRY_DEVICE_INFERENCE_INFERENCE_TESTING_H_

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "absl/status/status.h"
#include "absl/time/time.h"
#include "absl/types/span.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"
#include "wordferry/device/inference/allocator.h"
#include "wordferry/device/inference/buffer.h"
#include "wordferry/device/inference/shape.h"
#include "wordferry/device/base/wait_handle.h"

namespace wordferry {
namespace device {
namespace inference {

inline Shape MakeShape(std::vector<int> dims) {
  return Shape(dims.data(), static_cast<int>(dims.size()));
}

// A host buffer of `size` bytes; a failed allocation fails the test.
inline std::shared_ptr<Buffer> HostAllocation(
    size_t size, BufferUsage usage = BufferUsage::kAll) {
  auto buffer =
      Allocator::host_local()->Allocate(MemoryType::kHostLocal, usage, size);
  EXPECT_OK(buffer);
  return *std::move(buffer);
}

inline absl::Status WaitFor(WaitHandle& handle, absl::Time deadline) {
  return WaitHandle::WaitAll(absl::MakeConstSpan({&handle}), deadline);
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_INFERENCE_TESTING_H_
