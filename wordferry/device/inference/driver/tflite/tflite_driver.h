// The interpreter device driver "tflite": host memory, one queue "tfl0"
// that runs dispatches inline on the calling thread, and executables whose
// variants are interpreter models.

#ifndef WORDFERRY_DEVICE_INFERENCE_DRIVER_TFLITE_TFLITE_DRIVER_H_
#define WORDFERRY_DEVICE_INFERENCE_DRIVER_TFLITE_TFLITE_DRIVER_H_

#include <memory>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/types/span.h"
#include "platform/tflite/op_resolver.h"
#include "platform/tflite/profiler.h"
#include "wordferry/device/inference/device_driver.h"
#include "wordferry/device/inference/host_local_allocator.h"
#include "wordferry/device/inference/host_local_device_queue.h"

namespace wordferry {
namespace device {
namespace inference {

// Registers "tflite" in the process-wide driver registry with a factory
// sharing `op_resolver`; the registry's status unchanged.
absl::Status RegisterTfliteDriver(
    std::shared_ptr<::tflite::OpResolver> op_resolver,
    int tflite_kernel_threads);

namespace driver {
namespace tflite {

class TfliteDriver : public DeviceDriver {
 public:
  TfliteDriver(std::shared_ptr<::tflite::OpResolver> op_resolver,
               int kernel_threads);
  ~TfliteDriver() override;

  Allocator* allocator() const override;
  std::vector<DeviceQueue*> dispatch_queues() const override;
  DeviceQueue* transfer_queue() const override;
  // The placements are not looked at.
  absl::StatusOr<std::unique_ptr<DeviceExecutable>> LoadExecutable(
      std::unique_ptr<FlatBufferFile<ExecutableDef>> file,
      absl::Span<const DevicePlacement> placements) override;

  int kernel_threads() const { return kernel_threads_; }
  const std::shared_ptr<::tflite::OpResolver>& op_resolver() const {
    return op_resolver_;
  }

  class TfliteQueue : public HostLocalDeviceQueue {
   public:
    TfliteQueue(DeviceDriver* driver, std::string name, DeviceQueueCaps caps);
    ~TfliteQueue() override;

    absl::Status Dispatch(const DispatchRequest& request) override;

   private:
    ::tflite::profiling::NoopProfiler profiler_;
  };

 private:
  std::shared_ptr<::tflite::OpResolver> op_resolver_;
  int kernel_threads_;
  mutable HostLocalAllocator allocator_;
  std::unique_ptr<TfliteQueue> queue_;
};

}  // namespace tflite
}  // namespace driver
}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_DRIVER_TFLITE_TFLITE_DRIVER_H_
