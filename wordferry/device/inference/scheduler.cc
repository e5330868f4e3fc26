#include "wordferry/device/inference/scheduler.h"

#include <utility>
#include <vector>

#include "absl/log/check.h"
#include "util/task/status_macros.h"
#include "wordferry/device/inference/command_buffer.h"
#include "wordferry/device/inference/command_encoder.h"
#include "wordferry/device/inference/device_driver.h"
#include "wordferry/device/inference/device_manager.h"
#include "wordferry/device/inference/fence.h"
#include "wordferry/device/inference/ir/block.h"

namespace wordferry {
namespace device {
namespace inference {

Scheduler::Scheduler() : Scheduler(std::make_shared<DeviceManager>()) {}

Scheduler::Scheduler(std::shared_ptr<DeviceManager> device_manager)
    : device_manager_(std::move(device_manager)) {}

Scheduler::~Scheduler() {
  CHECK_OK(WaitIdle(absl::InfiniteFuture()))
      << "Scheduler failed to shut down with in-flight submissions";
  absl::MutexLock lock(&mutex_);
  pending_fence_.reset();
  pending_command_buffer_.reset();
}

absl::StatusOr<std::shared_ptr<Scheduler>> Scheduler::CreateForDeviceTypes(
    absl::Span<const std::string> device_types) {
  auto scheduler = std::make_shared<Scheduler>();
  for (const std::string& type : device_types) {
    ASSIGN_OR_RETURN(std::unique_ptr<DeviceDriver> driver,
                     DeviceDriverRegistry::Get()->Create(type));
    RETURN_IF_ERROR(scheduler->device_manager_->RegisterDevice(
        std::move(driver)));
  }
  return scheduler;
}

absl::StatusOr<std::shared_ptr<Scheduler>> Scheduler::CreateForTargets(
    absl::Span<const Target> targets) {
  std::vector<std::string> device_types;
  device_types.reserve(targets.size());
  for (const Target& target : targets) {
    device_types.push_back(target.device_type);
  }
  return CreateForDeviceTypes(device_types);
}

absl::Status Scheduler::Execute(std::unique_ptr<CommandEncoder> encoder) {
  ASSIGN_OR_RETURN(WaitHandle handle, Submit(kImmediate, std::move(encoder)));
  WaitHandle* handles[] = {&handle};
  return WaitHandle::WaitAll(handles, absl::InfiniteFuture());
}

absl::StatusOr<WaitHandle> Scheduler::Submit(
    ScheduleMode mode, std::unique_ptr<CommandEncoder> encoder) {
  if (encoder->block()->commands().empty()) {
    return WaitHandle::AlwaysSignaling();
  }
  ref_ptr<Fence> fence;
  {
    absl::MutexLock lock(&mutex_);
    if (pending_command_buffer_ == nullptr) {
      // The command buffer only resolves placements through it.
      pending_command_buffer_ = std::make_unique<CommandBuffer>(
          const_cast<DevicePlacementResolver*>(&device_manager_->resolver()));
    }
    RETURN_IF_ERROR(pending_command_buffer_->Merge(std::move(encoder)));
    RETURN_IF_ERROR(EnsureFenceReady());
    fence = pending_fence_;
  }
  WaitHandle handle = fence->OnNotify();
  if (mode == kImmediate) {
    RETURN_IF_ERROR(Flush());
  }
  return handle;
}

absl::Status Scheduler::EnsureFenceReady() {
  if (pending_fence_ != nullptr) return absl::OkStatus();
  ref_ptr<Fence> fence = make_ref<Fence>("");
  RETURN_IF_ERROR(fence->AddPreWaitCallback(
      [this](const absl::Status&) { return Flush(); }));
  RETURN_IF_ERROR(
      fence->AddPostNotifyCallback([this](const absl::Status& status) {
        absl::MutexLock lock(&mutex_);
        --in_flight_count_;
        return status;
      }));
  pending_fence_ = std::move(fence);
  return absl::OkStatus();
}

absl::Status Scheduler::Flush() {
  std::unique_ptr<CommandBuffer> command_buffer;
  ref_ptr<Fence> pending_fence;
  {
    absl::MutexLock lock(&mutex_);
    if (pending_command_buffer_ == nullptr) return absl::OkStatus();
    command_buffer = std::move(pending_command_buffer_);
    pending_fence = std::move(pending_fence_);
    ++in_flight_count_;
  }
  absl::Status status = command_buffer->Evaluate(pending_fence.get());
  if (!status.ok()) {
    CHECK_OK(pending_fence->Fail(status));
    // Resolving the failed fence runs its post-notify callback, which
    // restores the in-flight count.
    WaitHandle handle = pending_fence->OnNotify();
    handle.TryWait().IgnoreError();
  }
  pending_fence.reset();
  command_buffer.reset();
  return status;
}

absl::Status Scheduler::WaitIdle(absl::Time deadline) {
  absl::MutexLock lock(&mutex_);
  if (!mutex_.AwaitWithDeadline(absl::Condition(this, &Scheduler::IsIdle),
                                deadline)) {
    return absl::DeadlineExceededError("Deadline expired waiting for idle");
  }
  return absl::OkStatus();
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
