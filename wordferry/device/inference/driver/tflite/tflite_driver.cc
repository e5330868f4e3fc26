#include "wordferry/device/inference/driver/tflite/tflite_driver.h"

#include <utility>

#include "util/task/status_macros.h"
#include "wordferry/device/inference/device_placement.h"
#include "wordferry/device/inference/driver/tflite/tflite_executable.h"

namespace wordferry {
namespace device {
namespace inference {

absl::Status RegisterTfliteDriver(
    std::shared_ptr<::tflite::OpResolver> op_resolver,
    int tflite_kernel_threads) {
  return DeviceDriverRegistry::Get()->Register(
      "tflite",
      [op_resolver, tflite_kernel_threads]()
          -> absl::StatusOr<std::unique_ptr<DeviceDriver>> {
        return std::unique_ptr<DeviceDriver>(
            new driver::tflite::TfliteDriver(op_resolver,
                                             tflite_kernel_threads));
      });
}

namespace driver {
namespace tflite {

TfliteDriver::TfliteDriver(std::shared_ptr<::tflite::OpResolver> op_resolver,
                           int kernel_threads)
    : DeviceDriver("tflite"),
      op_resolver_(std::move(op_resolver)),
      kernel_threads_(kernel_threads),
      queue_(std::make_unique<TfliteQueue>(
          this, "tfl0", DeviceQueueCaps::kTransfer | DeviceQueueCaps::kDispatch)) {}

TfliteDriver::~TfliteDriver() { queue_.reset(); }

Allocator* TfliteDriver::allocator() const { return &allocator_; }

std::vector<DeviceQueue*> TfliteDriver::dispatch_queues() const {
  return {queue_.get()};
}

DeviceQueue* TfliteDriver::transfer_queue() const { return queue_.get(); }

absl::StatusOr<std::unique_ptr<DeviceExecutable>> TfliteDriver::LoadExecutable(
    std::unique_ptr<FlatBufferFile<ExecutableDef>> file,
    absl::Span<const DevicePlacement> placements) {
  ASSIGN_OR_RETURN(std::unique_ptr<TfliteExecutable> executable,
                   TfliteExecutable::Create(this, std::move(file),
                                            *op_resolver_, kernel_threads_));
  return std::unique_ptr<DeviceExecutable>(std::move(executable));
}

TfliteDriver::TfliteQueue::TfliteQueue(DeviceDriver* driver, std::string name,
                                       DeviceQueueCaps caps)
    : HostLocalDeviceQueue(driver, std::move(name), caps) {}

TfliteDriver::TfliteQueue::~TfliteQueue() = default;

absl::Status TfliteDriver::TfliteQueue::Dispatch(
    const DispatchRequest& request) {
  RETURN_IF_ERROR(ValidateDispatch(request));
  ASSIGN_OR_RETURN(const bool run, CheckPredicationResult(request.predication));
  if (!run) return absl::OkStatus();
  // Validation made sure this driver loaded the executable.
  const auto* executable =
      static_cast<const TfliteExecutable*>(request.executable);
  return executable->Run(request, &profiler_);
}

}  // namespace tflite
}  // namespace driver
}  // namespace inference
}  // namespace device
}  // namespace wordferry
