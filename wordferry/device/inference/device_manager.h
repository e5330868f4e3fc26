// The device manager: the drivers one scheduler uses, the resolution of
// placements to queues and of allocators to drivers, buffers shared by
// several placements, and the loading of pipeline files onto the drivers.

#ifndef WORDFERRY_DEVICE_INFERENCE_DEVICE_MANAGER_H_
#define WORDFERRY_DEVICE_INFERENCE_DEVICE_MANAGER_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/base/thread_annotations.h"
#include "absl/status/status.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "absl/synchronization/mutex.h"
#include "absl/types/span.h"
#include "wordferry/device/base/flatbuffer_util.h"
#include "wordferry/device/inference/buffer.h"
#include "wordferry/device/inference/device_placement.h"
#include "wordferry/device/inference/target.h"

namespace wordferry {
namespace device {
namespace inference {

class Allocator;
class DeviceDriver;
class DeviceExecutableSet;
class DeviceQueue;
struct ExecutableDef;
struct PipelineDef;

// Formatters for absl::StrJoin.
struct TargetFormatter {
  void operator()(std::string* out, const Target& target) const;
};
struct DevicePlacementFormatter {
  void operator()(std::string* out, const DevicePlacement& placement) const;
};
// The definition's name, a blank, then its target's text.
struct ExecutableDefFormatter {
  void operator()(std::string* out, const ExecutableDef* def) const;
};

// The manager's drivers in registration order; the first is the default
// driver. Holds its lock while it calls into the drivers.
class DevicePlacementResolver {
 public:
  DevicePlacementResolver() = default;
  DevicePlacementResolver(const DevicePlacementResolver&) = delete;
  DevicePlacementResolver& operator=(const DevicePlacementResolver&) = delete;

  // Not owned; a driver already present is left alone.
  void Register(DeviceDriver* driver);
  absl::StatusOr<DeviceQueue*> Resolve(const DevicePlacement& placement) const;
  // The default placement goes to the first driver that can load one of
  // `targets`.
  absl::StatusOr<DeviceQueue*> ResolveForTargets(
      const DevicePlacement& placement, absl::Span<const Target> targets) const;
  absl::StatusOr<DeviceDriver*> ResolveForAllocator(
      Allocator* allocator) const;

 private:
  // The first driver named like the placement, or named "nop"; null when
  // none.
  DeviceDriver* MatchByName(const DevicePlacement& placement) const
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_);
  absl::StatusOr<DeviceQueue*> ResolveNamed(
      const DevicePlacement& placement) const
      ABSL_EXCLUSIVE_LOCKS_REQUIRED(mutex_);

  mutable absl::Mutex mutex_;
  std::vector<DeviceDriver*> drivers_ ABSL_GUARDED_BY(mutex_);
};

// One driver with the placements that resolved to it, each rewritten to
// name the driver.
struct DriverPlacements {
  DeviceDriver* driver;
  std::vector<DevicePlacement> placements;
};

// Groups in the order of each driver's first placement.
absl::StatusOr<std::vector<DriverPlacements>> ResolveDevicePlacements(
    const DevicePlacementResolver& resolver,
    absl::Span<const DevicePlacement> placements,
    absl::Span<const Target> targets);

// Held by shared ownership. Drivers are never removed while it lives;
// everything holding their queues, allocators or executables must go first.
class DeviceManager {
 public:
  using RankFn = std::function<void(std::vector<const ExecutableDef*>*)>;

  DeviceManager();
  DeviceManager(const DeviceManager&) = delete;
  DeviceManager& operator=(const DeviceManager&) = delete;
  ~DeviceManager();

  const DevicePlacementResolver& resolver() const { return *resolver_; }

  // Creates a driver from the process-wide registry unless the type already
  // resolves.
  absl::Status RegisterDeviceType(absl::string_view device_type);
  absl::Status RegisterDevice(std::unique_ptr<DeviceDriver> driver);
  absl::StatusOr<DeviceQueue*> ResolvePlacement(
      const DevicePlacement& placement) const;

  absl::StatusOr<Allocator*> FindCompatibleAllocator(
      MemoryType memory_type, BufferUsage usage,
      absl::Span<const DevicePlacement> placements) const;
  absl::StatusOr<std::shared_ptr<Buffer>> AllocateDeviceVisibleBuffer(
      MemoryType memory_type, BufferUsage usage, uint64_t allocation_size,
      absl::Span<const DevicePlacement> placements);
  // Falls back to host memory when no allocator serves every placement.
  absl::StatusOr<std::shared_ptr<Buffer>> TryAllocateDeviceVisibleBuffer(
      MemoryType memory_type, BufferUsage usage, uint64_t allocation_size,
      absl::Span<const DevicePlacement> placements);
  absl::StatusOr<std::shared_ptr<Buffer>> AllocateDeviceLocalBuffer(
      MemoryType memory_type, BufferUsage usage, uint64_t allocation_size,
      absl::Span<const DevicePlacement> placements);

  // One executable per driver that the placements name, chosen after
  // `rank` (may be empty) has filtered and ordered the candidates. The
  // executables share the file's bytes; the file goes with the last one.
  absl::StatusOr<std::shared_ptr<DeviceExecutableSet>> LoadPipeline(
      std::unique_ptr<FlatBufferFile<PipelineDef>> file,
      absl::Span<const DevicePlacement> placements, const RankFn& rank);
  absl::StatusOr<std::shared_ptr<DeviceExecutableSet>> LoadExecutable(
      std::unique_ptr<FlatBufferFile<ExecutableDef>> file,
      absl::Span<const DevicePlacement> placements);

 private:
  absl::Mutex mutex_;
  std::vector<std::unique_ptr<DeviceDriver>> drivers_ ABSL_GUARDED_BY(mutex_);
  // Declared last so that it goes first.
  std::unique_ptr<DevicePlacementResolver> resolver_;
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_DEVICE_MANAGER_H_
