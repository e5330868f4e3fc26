// Device drivers own one device each: its allocator, its queues and the
// executables loaded onto it. The process-wide registry makes drivers by
// name from registered factories.

#ifndef WORDFERRY_DEVICE_INFERENCE_DEVICE_DRIVER_H_
#define WORDFERRY_DEVICE_INFERENCE_DEVICE_DRIVER_H_

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "absl/base/thread_annotations.h"
#include "absl/container/flat_hash_map.h"
#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"
#include "absl/types/span.h"
#include "wordferry/device/inference/device_placement.h"

namespace wordferry {
namespace device {

template <typename T>
class FlatBufferFile;

namespace inference {

class Allocator;
class DeviceExecutable;
class DeviceQueue;
struct ExecutableDef;
struct Target;

class DeviceDriver {
 public:
  DeviceDriver(const DeviceDriver&) = delete;
  DeviceDriver& operator=(const DeviceDriver&) = delete;
  virtual ~DeviceDriver();

  // The device type that placements and executable targets name.
  const std::string& name() const { return name_; }

  // Owned by the driver; never null.
  virtual Allocator* allocator() const = 0;
  // In queue-index order; not owned.
  virtual std::vector<DeviceQueue*> dispatch_queues() const = 0;
  // Null when the driver has none.
  virtual DeviceQueue* transfer_queue() const = 0;

  virtual absl::StatusOr<DeviceQueue*> ResolvePlacement(
      const DevicePlacement& placement);
  // True when the target's device type is this driver's name.
  virtual bool CanLoadExecutableWithTarget(const Target& target) const;
  // Every placement names this driver. Implementations run
  // ValidateExecutableDef on the definition first.
  virtual absl::StatusOr<std::unique_ptr<DeviceExecutable>> LoadExecutable(
      std::unique_ptr<FlatBufferFile<ExecutableDef>> file,
      absl::Span<const DevicePlacement> placements) = 0;

 protected:
  explicit DeviceDriver(std::string name);

 private:
  const std::string name_;
};

class DeviceDriverRegistry {
 public:
  using Factory =
      std::function<absl::StatusOr<std::unique_ptr<DeviceDriver>>()>;

  DeviceDriverRegistry() = default;
  // `Create()` without a name makes a driver of `default_name`.
  explicit DeviceDriverRegistry(absl::string_view default_name);
  DeviceDriverRegistry(const DeviceDriverRegistry&) = delete;
  DeviceDriverRegistry& operator=(const DeviceDriverRegistry&) = delete;

  // The process-wide registry; made on first use, never destroyed.
  static DeviceDriverRegistry* Get();

  // Refuses a name already registered and an empty factory.
  absl::Status Register(std::string name, Factory factory);
  // An empty name asks whether any driver is registered.
  bool HasDriver(absl::string_view name) const;
  // An empty name picks some registered factory. The factory runs without
  // the registry's lock held.
  absl::StatusOr<std::unique_ptr<DeviceDriver>> Create(absl::string_view name);
  absl::StatusOr<std::unique_ptr<DeviceDriver>> Create() {
    return Create(default_name_);
  }

 private:
  const std::string default_name_;
  mutable absl::Mutex mutex_;
  absl::flat_hash_map<std::string, Factory> factories_ ABSL_GUARDED_BY(mutex_);
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_DEVICE_DRIVER_H_
