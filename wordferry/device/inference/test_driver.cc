#include "wordferry/device/inference/test_driver.h"

#include <algorithm>

#include "absl/strings/str_cat.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"
#include "wordferry/device/inference/host_local_allocator.h"
#include "wordferry/device/inference/pipeline_def_generated.h"

namespace wordferry {
namespace device {
namespace inference {
namespace testing {
namespace {

class DeviceLocalAllocator : public HostLocalAllocator {
 public:
  explicit DeviceLocalAllocator(bool host_visible_device_memory)
      : host_visible_device_memory_(host_visible_device_memory) {}

  // Without host-visible device memory, only memory that is device-visible
  // but not wholly device-local can be host-visible.
  bool CanAllocate(MemoryType memory_type, BufferUsage buffer_usage,
                   size_t allocation_size) const override {
    if (!host_visible_device_memory_ &&
        AnyBitSet(memory_type, MemoryType::kHostVisible) &&
        AllBitsSet(memory_type, MemoryType::kDeviceLocal)) {
      return false;
    }
    return HostLocalAllocator::CanAllocate(memory_type, buffer_usage,
                                           allocation_size);
  }
  bool CanUseBufferLike(Allocator* source_allocator, MemoryType memory_type,
                        BufferUsage buffer_usage,
                        BufferUsage intended_usage) const override {
    return source_allocator == this &&
           HostLocalAllocator::CanUseBufferLike(source_allocator, memory_type,
                                                buffer_usage, intended_usage);
  }
  absl::StatusOr<std::shared_ptr<Buffer>> Allocate(
      MemoryType memory_type, BufferUsage buffer_usage,
      size_t allocation_size) override {
    if (!CanAllocate(memory_type, buffer_usage, allocation_size)) {
      return NotSupported(memory_type, buffer_usage, allocation_size);
    }
    RETURN_IF_ERROR(MakeCompatible(&memory_type, &buffer_usage));
    return AllocateHostBuffer(memory_type | MemoryType::kDeviceLocal,
                              buffer_usage, allocation_size);
  }

 private:
  const bool host_visible_device_memory_;
};

}  // namespace

TestKernel CopyKernel() {
  return [](absl::Span<const BufferBinding> inputs,
            absl::Span<const BufferBinding> outputs) -> absl::Status {
    for (size_t i = 0; i < std::min(inputs.size(), outputs.size()); ++i) {
      const uint64_t length = std::min(inputs[i].buffer->byte_length(),
                                       outputs[i].buffer->byte_length());
      RETURN_IF_ERROR(outputs[i].buffer->CopyData(0, inputs[i].buffer, 0,
                                                  length));
    }
    return absl::OkStatus();
  };
}

class TestDriver::Executable : public DeviceExecutable {
 public:
  Executable(TestDriver* driver,
             std::unique_ptr<FlatBufferFile<ExecutableDef>> file)
      : DeviceExecutable(driver, std::move(file)), driver_(driver) {}

  absl::Status Run(int variant, absl::Span<const BufferBinding> inputs,
                   absl::Span<const BufferBinding> outputs) const {
    TestKernel kernel;
    const std::string name =
        def()->name() == nullptr ? "" : def()->name()->str();
    {
      absl::MutexLock lock(&driver_->mutex_);
      auto it = driver_->kernels_.find({name, variant});
      if (it == driver_->kernels_.end()) {
        return util::UnimplementedErrorBuilder()
               << "No test kernel for executable '" << name << "' variant "
               << variant;
      }
      kernel = it->second;
      ++driver_->dispatch_count_;
    }
    return kernel(inputs, outputs);
  }

 private:
  TestDriver* const driver_;
};

class TestDriver::Queue : public HostLocalDeviceQueue {
 public:
  using HostLocalDeviceQueue::HostLocalDeviceQueue;

  absl::Status Dispatch(const DispatchRequest& request) override {
    RETURN_IF_ERROR(ValidateDispatch(request));
    ASSIGN_OR_RETURN(bool run, CheckPredicationResult(request.predication));
    if (!run) return absl::OkStatus();
    const auto* executable = static_cast<const Executable*>(request.executable);
    return executable->Run(request.variant, request.inputs, request.outputs);
  }
};

TestDriver::TestDriver(TestDriverOptions options)
    : DeviceDriver(options.name) {
  if (options.device_local) {
    allocator_ = std::make_unique<DeviceLocalAllocator>(
        options.host_visible_device_memory);
  } else {
    allocator_ = std::make_unique<HostLocalAllocator>();
  }
  transfer_queue_ = std::make_unique<Queue>(
      this, absl::StrCat(options.name, ":t"), DeviceQueueCaps::kTransfer);
  for (int i = 0; i < std::max(1, options.dispatch_queue_count); ++i) {
    dispatch_queues_.push_back(std::make_unique<Queue>(
        this, absl::StrCat(options.name, ":", i),
        options.dispatch_only_queues
            ? DeviceQueueCaps::kDispatch
            : DeviceQueueCaps::kTransfer | DeviceQueueCaps::kDispatch));
  }
}

TestDriver::~TestDriver() = default;

DeviceDriverRegistry::Factory TestDriver::Factory(TestDriverOptions options) {
  return [options]() -> absl::StatusOr<std::unique_ptr<DeviceDriver>> {
    return std::unique_ptr<DeviceDriver>(new TestDriver(options));
  };
}

std::vector<DeviceQueue*> TestDriver::dispatch_queues() const {
  std::vector<DeviceQueue*> queues;
  for (const auto& queue : dispatch_queues_) queues.push_back(queue.get());
  return queues;
}

DeviceQueue* TestDriver::transfer_queue() const {
  return transfer_queue_.get();
}

absl::StatusOr<std::unique_ptr<DeviceExecutable>> TestDriver::LoadExecutable(
    std::unique_ptr<FlatBufferFile<ExecutableDef>> file,
    absl::Span<const DevicePlacement> placements) {
  RETURN_IF_ERROR(ValidateExecutableDef(file->root()));
  return std::unique_ptr<DeviceExecutable>(
      new Executable(this, std::move(file)));
}

void TestDriver::RegisterKernel(std::string executable_name, int variant,
                                TestKernel kernel) {
  absl::MutexLock lock(&mutex_);
  kernels_[{std::move(executable_name), variant}] = std::move(kernel);
}

int TestDriver::dispatch_count() const {
  absl::MutexLock lock(&mutex_);
  return dispatch_count_;
}

absl::StatusOr<std::vector<std::unique_ptr<FlatBufferFile<ExecutableDef>>>>
ExecutableFiles(const PipelineSpec& pipeline) {
  std::unique_ptr<FlatBufferFile<PipelineDef>> file(
      new FlatBufferFile<PipelineDef>());
  RETURN_IF_ERROR(file->FromString("WFPE", WritePipelineToString(pipeline),
                                   &FlatBufferFile<PipelineDef>::VerifierFnT));
  std::shared_ptr<FlatBufferFile<PipelineDef>> shared(std::move(file));
  std::vector<std::unique_ptr<FlatBufferFile<ExecutableDef>>> files;
  const auto* executables = shared->root()->executables();
  for (uint32_t i = 0; executables != nullptr && i < executables->size();
       ++i) {
    ASSIGN_OR_RETURN(auto executable,
                     FlatBufferFile<ExecutableDef>::Create(
                         executables->Get(i), [shared] {}));
    files.push_back(std::move(executable));
  }
  return files;
}

absl::StatusOr<std::shared_ptr<DeviceExecutableSet>> LoadExecutableSet(
    DeviceDriver* driver, const PipelineSpec& pipeline) {
  ASSIGN_OR_RETURN(auto files, ExecutableFiles(pipeline));
  std::vector<std::unique_ptr<DeviceExecutable>> executables;
  const DevicePlacement placement{driver->name()};
  for (auto& file : files) {
    ASSIGN_OR_RETURN(auto executable,
                     driver->LoadExecutable(std::move(file), {&placement, 1}));
    executables.push_back(std::move(executable));
  }
  return DeviceExecutableSet::Create(std::move(executables));
}

}  // namespace testing
}  // namespace inference
}  // namespace device
}  // namespace wordferry
