#include "wordferry/device/inference/device_driver.h"

#include <utility>

#include "absl/log/log.h"
#include "base/quillon_initializer.h"
#include "util/task/status_builder.h"
#include "wordferry/device/inference/target.h"

namespace wordferry {
namespace device {
namespace inference {

DeviceDriver::DeviceDriver(std::string name) : name_(std::move(name)) {}

DeviceDriver::~DeviceDriver() = default;

absl::StatusOr<DeviceQueue*> DeviceDriver::ResolvePlacement(
    const DevicePlacement& placement) {
  if (!placement.driver.empty() && placement.driver != name_) {
    return util::InvalidArgumentErrorBuilder()
           << "Driver '" << name_
           << "' unable to resolve placement meant for another driver: "
           << placement.DebugString();
  }
  const std::vector<DeviceQueue*> queues = dispatch_queues();
  if (queues.empty()) {
    return util::FailedPreconditionErrorBuilder()
           << "Driver " << name_ << " has no dispatch queues";
  }
  if (placement.queue == DevicePlacement::kTransferQueue) {
    DeviceQueue* transfer = transfer_queue();
    return transfer != nullptr ? transfer : queues[0];
  }
  if (placement.queue == DevicePlacement::kDefaultQueue) return queues[0];
  if (placement.queue < DevicePlacement::kTransferQueue ||
      placement.queue >= static_cast<int64_t>(queues.size())) {
    return util::InvalidArgumentErrorBuilder()
           << "Placement queue out of bounds, only " << queues.size()
           << " queues are available; placement: "
           << placement.DebugString();
  }
  return queues[placement.queue];
}

bool DeviceDriver::CanLoadExecutableWithTarget(const Target& target) const {
  return target.device_type == name_;
}

DeviceDriverRegistry::DeviceDriverRegistry(absl::string_view default_name)
    : default_name_(default_name) {}

DeviceDriverRegistry* DeviceDriverRegistry::Get() {
  static DeviceDriverRegistry* const registry = new DeviceDriverRegistry();
  return registry;
}

absl::Status DeviceDriverRegistry::Register(std::string name,
                                            Factory factory) {
  if (!factory) {
    return util::InvalidArgumentErrorBuilder()
           << "Driver factory is empty: " << name;
  }
  absl::MutexLock lock(&mutex_);
  if (factories_.contains(name)) {
    return util::AlreadyExistsErrorBuilder()
           << "Driver already registered: " << name;
  }
  VLOG(1) << "Registering device driver " << name;
  factories_.emplace(std::move(name), std::move(factory));
  return absl::OkStatus();
}

bool DeviceDriverRegistry::HasDriver(absl::string_view name) const {
  absl::MutexLock lock(&mutex_);
  if (name.empty()) return !factories_.empty();
  return factories_.contains(name);
}

absl::StatusOr<std::unique_ptr<DeviceDriver>> DeviceDriverRegistry::Create(
    absl::string_view name) {
  Factory factory;
  {
    absl::MutexLock lock(&mutex_);
    if (!name.empty()) {
      auto it = factories_.find(name);
      if (it == factories_.end()) {
        return util::NotFoundErrorBuilder()
               << "Driver factory not registered: " << name;
      }
      factory = it->second;
    } else {
      if (factories_.empty()) {
        return util::NotFoundErrorBuilder() << "No drivers registered";
      }
      factory = factories_.begin()->second;
    }
  }
  VLOG(1) << "Creating device driver " << (name.empty() ? "(default)" : name);
  return factory();
}

REGISTER_MODULE_INITIALIZER(wordferry_device_inference,
                            { DeviceDriverRegistry::Get(); });

}  // namespace inference
}  // namespace device
}  // namespace wordferry
