#include "wordferry/device/inference/device_manager.h"

#include <algorithm>
#include <utility>

#include "absl/log/log.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"
#include "wordferry/device/inference/allocator.h"
#include "wordferry/device/inference/device_driver.h"
#include "wordferry/device/inference/device_executable.h"
#include "wordferry/device/inference/device_queue.h"
#include "wordferry/device/inference/pipeline_def_generated.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

absl::string_view NameOf(const flatbuffers::String* name) {
  return name == nullptr ? absl::string_view()
                         : absl::string_view(name->c_str(), name->size());
}

absl::Status NoDispatchQueues(const DeviceDriver& driver) {
  return util::FailedPreconditionErrorBuilder()
         << "Default driver " << driver.name() << " has no dispatch queues";
}

absl::StatusOr<DeviceQueue*> FirstDispatchQueue(const DeviceDriver& driver) {
  const std::vector<DeviceQueue*> queues = driver.dispatch_queues();
  if (queues.empty()) return NoDispatchQueues(driver);
  return queues[0];
}

std::string JoinPlacements(absl::Span<const DevicePlacement> placements,
                           absl::string_view separator) {
  return absl::StrJoin(placements, separator, DevicePlacementFormatter());
}

}  // namespace

void TargetFormatter::operator()(std::string* out,
                                 const Target& target) const {
  out->append(target.ToString());
}

void DevicePlacementFormatter::operator()(
    std::string* out, const DevicePlacement& placement) const {
  out->append(placement.ToString());
}

void ExecutableDefFormatter::operator()(std::string* out,
                                        const ExecutableDef* def) const {
  absl::StatusOr<Target> target = Target::FromDef(def->target());
  absl::StrAppend(out, NameOf(def->name()), " ",
                  target.ok() ? target->ToString() : std::string());
}

void DevicePlacementResolver::Register(DeviceDriver* driver) {
  absl::MutexLock lock(&mutex_);
  if (std::find(drivers_.begin(), drivers_.end(), driver) != drivers_.end()) {
    VLOG(1) << "Device driver " << driver->name() << " already registered";
    return;
  }
  drivers_.push_back(driver);
}

DeviceDriver* DevicePlacementResolver::MatchByName(
    const DevicePlacement& placement) const {
  for (DeviceDriver* driver : drivers_) {
    if (driver->name() == placement.driver || driver->name() == "nop") {
      return driver;
    }
  }
  return nullptr;
}

absl::StatusOr<DeviceQueue*> DevicePlacementResolver::ResolveNamed(
    const DevicePlacement& placement) const {
  DeviceDriver* driver = MatchByName(placement);
  if (driver == nullptr) {
    return util::NotFoundErrorBuilder()
           << "Unable to resolve placement as driver '" << placement.driver
           << "' was not found; " << placement.DebugString();
  }
  return driver->ResolvePlacement(placement);
}

absl::StatusOr<DeviceQueue*> DevicePlacementResolver::Resolve(
    const DevicePlacement& placement) const {
  absl::MutexLock lock(&mutex_);
  if (drivers_.empty()) {
    return util::FailedPreconditionErrorBuilder()
           << "No drivers have been registered; unable to resolve placement";
  }
  if (!placement.driver.empty()) return ResolveNamed(placement);
  return FirstDispatchQueue(*drivers_.front());
}

absl::StatusOr<DeviceQueue*> DevicePlacementResolver::ResolveForTargets(
    const DevicePlacement& placement, absl::Span<const Target> targets) const {
  absl::MutexLock lock(&mutex_);
  if (drivers_.empty()) {
    return util::FailedPreconditionErrorBuilder()
           << "No drivers have been registered; unable to resolve placement";
  }
  if (!placement.driver.empty()) return ResolveNamed(placement);
  for (DeviceDriver* driver : drivers_) {
    for (const Target& target : targets) {
      if (driver->CanLoadExecutableWithTarget(target)) {
        return FirstDispatchQueue(*driver);
      }
    }
  }
  return util::NotFoundErrorBuilder()
         << "Unable to resolve default placement as no driver was not found "
            "that can load the available targets ["
         << absl::StrJoin(targets, ", ", TargetFormatter()) << "]";
}

absl::StatusOr<DeviceDriver*> DevicePlacementResolver::ResolveForAllocator(
    Allocator* allocator) const {
  absl::MutexLock lock(&mutex_);
  for (DeviceDriver* driver : drivers_) {
    if (driver->allocator() == allocator) return driver;
  }
  return util::NotFoundErrorBuilder()
         << "Unable to find a device driver that provides the specified "
            "allocator";
}

absl::StatusOr<std::vector<DriverPlacements>> ResolveDevicePlacements(
    const DevicePlacementResolver& resolver,
    absl::Span<const DevicePlacement> placements,
    absl::Span<const Target> targets) {
  VLOG(1) << "Resolving placements [" << JoinPlacements(placements, ", ")
          << "] to drivers with available targets ["
          << absl::StrJoin(targets, ", ", TargetFormatter()) << "]...";
  std::vector<DriverPlacements> groups;
  for (const DevicePlacement& placement : placements) {
    ASSIGN_OR_RETURN(DeviceQueue * queue,
                     resolver.ResolveForTargets(placement, targets));
    DeviceDriver* driver = queue->driver();
    DevicePlacement rewritten = placement;
    rewritten.driver = driver->name();
    VLOG(1) << " - resolved placement '" << placement.ToString()
            << "' to driver " << driver->name() << " as '"
            << rewritten.ToString() << "'";
    auto group = std::find_if(
        groups.begin(), groups.end(),
        [driver](const DriverPlacements& g) { return g.driver == driver; });
    if (group == groups.end()) {
      groups.push_back(DriverPlacements{driver, {}});
      group = groups.end() - 1;
    }
    group->placements.push_back(std::move(rewritten));
  }
  return groups;
}

DeviceManager::DeviceManager()
    : resolver_(std::make_unique<DevicePlacementResolver>()) {}

DeviceManager::~DeviceManager() = default;

absl::Status DeviceManager::RegisterDeviceType(absl::string_view device_type) {
  absl::MutexLock lock(&mutex_);
  if (resolver_->Resolve(DevicePlacement::FromString(device_type)).ok()) {
    return absl::OkStatus();
  }
  VLOG(1) << "DeviceManager registering new driver for device type "
          << device_type;
  ASSIGN_OR_RETURN(std::unique_ptr<DeviceDriver> driver,
                   DeviceDriverRegistry::Get()->Create(device_type));
  resolver_->Register(driver.get());
  drivers_.push_back(std::move(driver));
  return absl::OkStatus();
}

absl::Status DeviceManager::RegisterDevice(
    std::unique_ptr<DeviceDriver> driver) {
  absl::MutexLock lock(&mutex_);
  resolver_->Register(driver.get());
  drivers_.push_back(std::move(driver));
  return absl::OkStatus();
}

absl::StatusOr<DeviceQueue*> DeviceManager::ResolvePlacement(
    const DevicePlacement& placement) const {
  return resolver_->Resolve(placement);
}

absl::StatusOr<Allocator*> DeviceManager::FindCompatibleAllocator(
    MemoryType memory_type, BufferUsage usage,
    absl::Span<const DevicePlacement> placements) const {
  if (placements.empty()) {
    return util::InvalidArgumentErrorBuilder() << "No placements provided";
  }
  std::vector<Allocator*> allocators;
  allocators.reserve(placements.size());
  for (const DevicePlacement& placement : placements) {
    ASSIGN_OR_RETURN(DeviceQueue * queue, resolver_->Resolve(placement));
    allocators.push_back(queue->driver()->allocator());
  }
  Allocator* candidate = allocators.front();
  for (size_t i = 1; i < allocators.size(); ++i) {
    Allocator* other = allocators[i];
    if (!candidate->CanUseBufferLike(other, memory_type, usage, usage) ||
        !other->CanUseBufferLike(candidate, memory_type, usage, usage)) {
      return util::NotFoundErrorBuilder()
             << "No single allocator found that is compatible with all "
                "placements";
    }
  }
  return candidate;
}

absl::StatusOr<std::shared_ptr<Buffer>>
DeviceManager::AllocateDeviceVisibleBuffer(
    MemoryType memory_type, BufferUsage usage, uint64_t allocation_size,
    absl::Span<const DevicePlacement> placements) {
  if (!AnyBitSet(memory_type, MemoryType::kHostLocal)) {
    return util::InvalidArgumentErrorBuilder()
           << "Host-local buffers require the kHostLocal bit: "
           << MemoryTypeString(memory_type);
  }
  const MemoryType device_visible = memory_type | MemoryType::kDeviceVisible;
  ASSIGN_OR_RETURN(Allocator * allocator,
                   FindCompatibleAllocator(device_visible, usage, placements));
  return allocator->Allocate(device_visible, usage, allocation_size);
}

absl::StatusOr<std::shared_ptr<Buffer>>
DeviceManager::TryAllocateDeviceVisibleBuffer(
    MemoryType memory_type, BufferUsage usage, uint64_t allocation_size,
    absl::Span<const DevicePlacement> placements) {
  if (!AnyBitSet(memory_type, MemoryType::kHostLocal)) {
    return util::InvalidArgumentErrorBuilder()
           << "Host-local buffers require the kHostLocal bit: "
           << MemoryTypeString(memory_type);
  }
  const MemoryType device_visible = memory_type | MemoryType::kDeviceVisible;
  absl::StatusOr<Allocator*> allocator =
      FindCompatibleAllocator(device_visible, usage, placements);
  if (!allocator.ok()) {
    return Allocator::host_local()->Allocate(
        memory_type & ~MemoryType::kDeviceVisible, usage, allocation_size);
  }
  return (*allocator)->Allocate(device_visible, usage, allocation_size);
}

absl::StatusOr<std::shared_ptr<Buffer>>
DeviceManager::AllocateDeviceLocalBuffer(
    MemoryType memory_type, BufferUsage usage, uint64_t allocation_size,
    absl::Span<const DevicePlacement> placements) {
  if (!AnyBitSet(memory_type, MemoryType::kDeviceLocal)) {
    return util::InvalidArgumentErrorBuilder()
           << "Device-local buffers require the kDeviceLocal bit: "
           << MemoryTypeString(memory_type);
  }
  ASSIGN_OR_RETURN(Allocator * allocator,
                   FindCompatibleAllocator(memory_type, usage, placements));
  return allocator->Allocate(memory_type, usage, allocation_size);
}

absl::StatusOr<std::shared_ptr<DeviceExecutableSet>>
DeviceManager::LoadPipeline(std::unique_ptr<FlatBufferFile<PipelineDef>> file,
                            absl::Span<const DevicePlacement> placements,
                            const RankFn& rank) {
  if (placements.empty()) {
    return util::InvalidArgumentErrorBuilder()
           << "At least one device placement is required to load a "
              "pipeline; even if it's {}";
  }
  if (file == nullptr || file->root() == nullptr) {
    return util::InvalidArgumentErrorBuilder() << "Pipeline file is empty";
  }
  const PipelineDef* pipeline = file->root();
  const absl::string_view name = NameOf(pipeline->name());
  VLOG(1) << "Loading pipeline '" << name << "' for placements ["
          << JoinPlacements(placements, ", ") << "]...";

  // Every executable is checked before anything is resolved or built, so a
  // damaged one refuses the whole file.
  std::vector<const ExecutableDef*> definitions;
  std::vector<Target> targets;
  if (pipeline->executables() != nullptr) {
    for (const ExecutableDef* def : *pipeline->executables()) {
      ASSIGN_OR_RETURN(Target target, Target::FromDef(def->target()));
      RETURN_IF_ERROR(ValidateExecutableDef(def));
      definitions.push_back(def);
      targets.push_back(std::move(target));
    }
  }
  ASSIGN_OR_RETURN(std::vector<DriverPlacements> groups,
                   ResolveDevicePlacements(*resolver_, placements, targets));

  auto has_group = [&groups](absl::string_view device_type) {
    for (const DriverPlacements& group : groups) {
      if (group.driver->name() == device_type) return true;
    }
    return false;
  };
  std::vector<const ExecutableDef*> candidates;
  for (size_t i = 0; i < definitions.size(); ++i) {
    if (has_group(targets[i].device_type)) candidates.push_back(definitions[i]);
  }
  if (rank && !candidates.empty()) rank(&candidates);
  if (candidates.empty()) {
    return util::NotFoundErrorBuilder()
           << "Pipeline '" << name
           << "' has no matching executable for the requested placements: ["
           << JoinPlacements(placements, ", ")
           << "]; available executables: "
           << absl::StrJoin(candidates, ", ", ExecutableDefFormatter());
  }
  VLOG(1) << "Available executables in pipeline '" << name
          << "' (post-rank/filter): "
          << absl::StrJoin(candidates, ", ", ExecutableDefFormatter());

  std::vector<const ExecutableDef*> chosen;
  for (const DriverPlacements& group : groups) {
    const ExecutableDef* choice = nullptr;
    for (const ExecutableDef* def : candidates) {
      if (NameOf(def->target()->device_type()) == group.driver->name()) {
        choice = def;
        break;
      }
    }
    if (choice == nullptr) {
      return util::NotFoundErrorBuilder()
             << "Pipeline " << name << " has no available executable for driver "
             << group.driver->name() << " handling placements "
             << JoinPlacements(group.placements, ",");
    }
    chosen.push_back(choice);
  }

  ASSIGN_OR_RETURN(auto shares, FlatBufferFile<PipelineDef>::CreateShareGroup(
                                    std::move(file), groups.size()));
  std::vector<std::unique_ptr<DeviceExecutable>> executables;
  for (size_t i = 0; i < groups.size(); ++i) {
    const DriverPlacements& group = groups[i];
    const ExecutableDef* def = chosen[i];
    VLOG(1) << " - loading executable '" << NameOf(def->name())
            << "' with target '" << Target::FromDef(def->target())->ToString()
            << "' for driver " << group.driver->name()
            << " using placements [" << JoinPlacements(group.placements, ",")
            << "]";
    std::shared_ptr<FlatBufferFile<PipelineDef>> share(std::move(shares[i]));
    ASSIGN_OR_RETURN(auto executable_file,
                     FlatBufferFile<ExecutableDef>::Create(
                         def, [share = std::move(share)] {}));
    ASSIGN_OR_RETURN(auto executable,
                     group.driver->LoadExecutable(std::move(executable_file),
                                                  group.placements));
    executables.push_back(std::move(executable));
  }
  VLOG(1) << "Pipeline '" << name << "' loaded as " << executables.size()
          << " executables";
  return DeviceExecutableSet::Create(std::move(executables));
}

absl::StatusOr<std::shared_ptr<DeviceExecutableSet>>
DeviceManager::LoadExecutable(
    std::unique_ptr<FlatBufferFile<ExecutableDef>> file,
    absl::Span<const DevicePlacement> placements) {
  if (file == nullptr || file->root() == nullptr) {
    return util::InvalidArgumentErrorBuilder() << "Executable file is empty";
  }
  const ExecutableDef* def = file->root();
  const absl::string_view name = NameOf(def->name());
  ASSIGN_OR_RETURN(Target target, Target::FromDef(def->target()));
  RETURN_IF_ERROR(ValidateExecutableDef(def));
  ASSIGN_OR_RETURN(std::vector<DriverPlacements> groups,
                   ResolveDevicePlacements(*resolver_, placements,
                                           absl::MakeConstSpan(&target, 1)));
  VLOG(1) << "Loading executable '" << name << "' for placements ["
          << JoinPlacements(placements, ", ") << "]...";
  ASSIGN_OR_RETURN(auto shares, FlatBufferFile<ExecutableDef>::CreateShareGroup(
                                    std::move(file), groups.size()));
  std::vector<std::unique_ptr<DeviceExecutable>> executables;
  for (size_t i = 0; i < groups.size(); ++i) {
    const DriverPlacements& group = groups[i];
    VLOG(1) << " - loading " << name << " for driver " << group.driver->name()
            << " using placements [" << JoinPlacements(group.placements, ",")
            << "]";
    ASSIGN_OR_RETURN(auto executable,
                     group.driver->LoadExecutable(std::move(shares[i]),
                                                  group.placements));
    executables.push_back(std::move(executable));
  }
  VLOG(1) << "Executable '" << name << "' loaded as " << executables.size()
          << " executables";
  return DeviceExecutableSet::Create(std::move(executables));
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
