// A device driver for tests of the device manager, pipeline loading and the
// command layer. Its queues are host-local: one transfer-only queue and one
// or two dispatch queues. Its executables run callables that the test
// registers per executable name and variant.

#ifndef WORDFERRY_DEVICE_INFERENCE_TEST_DRIVER_H_
#define WORDFERRY_DEVICE_INFERENCE_TEST_DRIVER_H_

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/base/thread_annotations.h"
#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/synchronization/mutex.h"
#include "absl/types/span.h"
#include "wordferry/device/base/flatbuffer_util.h"
#include "wordferry/device/inference/allocator.h"
#include "wordferry/device/inference/device_driver.h"
#include "wordferry/device/inference/device_executable.h"
#include "wordferry/device/inference/host_local_device_queue.h"
#include "wordferry/device/inference/pipeline_writer.h"

namespace wordferry {
namespace device {
namespace inference {
namespace testing {

// Runs one dispatch over the request's bindings.
using TestKernel = std::function<absl::Status(
    absl::Span<const BufferBinding> inputs,
    absl::Span<const BufferBinding> outputs)>;

// Copies input i to output i, as many bytes as the smaller one holds.
TestKernel CopyKernel();

struct TestDriverOptions {
  std::string name = "test";
  // 1 or 2.
  int dispatch_queue_count = 1;
  // Device-local memory that cannot use buffers of other allocators, in
  // place of host-local memory that counts as device-visible.
  bool device_local = false;
  // Dispatch queues without the transfer capability.
  bool dispatch_only_queues = false;
  // With `device_local`: whether host-visible device-local memory exists.
  bool host_visible_device_memory = true;
};

class TestDriver : public DeviceDriver {
 public:
  explicit TestDriver(TestDriverOptions options = {});
  ~TestDriver() override;

  // A registry factory making drivers with these options.
  static DeviceDriverRegistry::Factory Factory(TestDriverOptions options);

  Allocator* allocator() const override { return allocator_.get(); }
  std::vector<DeviceQueue*> dispatch_queues() const override;
  DeviceQueue* transfer_queue() const override;
  // Validates the definition; kernels registered by then are bound.
  absl::StatusOr<std::unique_ptr<DeviceExecutable>> LoadExecutable(
      std::unique_ptr<FlatBufferFile<ExecutableDef>> file,
      absl::Span<const DevicePlacement> placements) override;

  void RegisterKernel(std::string executable_name, int variant,
                      TestKernel kernel);
  // Dispatches that ran a kernel so far.
  int dispatch_count() const;

 private:
  class Queue;
  class Executable;

  std::unique_ptr<Allocator> allocator_;
  std::unique_ptr<Queue> transfer_queue_;
  std::vector<std::unique_ptr<Queue>> dispatch_queues_;
  mutable absl::Mutex mutex_;
  std::map<std::pair<std::string, int>, TestKernel> kernels_
      ABSL_GUARDED_BY(mutex_);
  int dispatch_count_ ABSL_GUARDED_BY(mutex_) = 0;
};

// One typed file per executable of the written pipeline, sharing its bytes.
absl::StatusOr<std::vector<std::unique_ptr<FlatBufferFile<ExecutableDef>>>>
ExecutableFiles(const PipelineSpec& pipeline);

// Loads every executable of the pipeline on `driver` and groups them.
absl::StatusOr<std::shared_ptr<DeviceExecutableSet>> LoadExecutableSet(
    DeviceDriver* driver, const PipelineSpec& pipeline);

}  // namespace testing
}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_TEST_DRIVER_H_
