#include "wordferry/device/inference/host_local_device_queue.h"

#include <utility>

#include "util/task/status_macros.h"
#include "wordferry/device/base/wait_handle.h"
#include "wordferry/device/inference/event.h"
#include "wordferry/device/inference/fence.h"

namespace wordferry {
namespace device {
namespace inference {

HostLocalDeviceQueue::HostLocalDeviceQueue(DeviceDriver* driver,
                                           std::string name,
                                           DeviceQueueCaps caps)
    : DeviceQueue(driver, std::move(name), caps) {}

bool HostLocalDeviceQueue::CanUseBuffer(Buffer* buffer,
                                        BufferUsage usage) const {
  return AllBitsSet(buffer->memory_type(), MemoryType::kDeviceVisible) ||
         AnyBitSet(usage, BufferUsage::kTransfer);
}

absl::Status HostLocalDeviceQueue::Synchronize(const char* reason) {
  return ValidateSynchronize(reason);
}

absl::Status HostLocalDeviceQueue::NotifyFence(Fence* fence) {
  RETURN_IF_ERROR(ValidateNotifyFence(fence));
  return fence->Notify();
}

absl::Status HostLocalDeviceQueue::SignalEvent(Event* event) {
  RETURN_IF_ERROR(ValidateSignalEvent(event));
  return event->Signal();
}

absl::Status HostLocalDeviceQueue::WaitEvent(Event* event,
                                             absl::Time deadline) {
  RETURN_IF_ERROR(ValidateWaitEvent(event, deadline));
  WaitHandle handle = event->OnSignal();
  WaitHandle* handles[] = {&handle};
  return WaitHandle::WaitAll(handles, deadline);
}

absl::Status HostLocalDeviceQueue::FillBuffer(Buffer* buffer, uint64_t offset,
                                              uint64_t length,
                                              ScalarValue value) {
  RETURN_IF_ERROR(ValidateFillBuffer(buffer, offset, length, value));
  return buffer->Fill(offset, length, value);
}

absl::Status HostLocalDeviceQueue::DiscardBuffer(Buffer* buffer) {
  return ValidateDiscardBuffer(buffer);
}

absl::Status HostLocalDeviceQueue::ReadBuffer(Buffer* source,
                                              uint64_t source_offset,
                                              void* target,
                                              uint64_t target_offset,
                                              uint64_t length) {
  RETURN_IF_ERROR(ValidateReadBuffer(source, source_offset, target,
                                     target_offset, length));
  return source->ReadData(source_offset,
                          static_cast<uint8_t*>(target) + target_offset,
                          length);
}

absl::Status HostLocalDeviceQueue::WriteBuffer(const void* source,
                                               uint64_t source_offset,
                                               Buffer* target,
                                               uint64_t target_offset,
                                               uint64_t length) {
  RETURN_IF_ERROR(ValidateWriteBuffer(source, source_offset, target,
                                      target_offset, length));
  return target->WriteData(
      target_offset, static_cast<const uint8_t*>(source) + source_offset,
      length);
}

absl::Status HostLocalDeviceQueue::CopyBuffer(Buffer* source,
                                              uint64_t source_offset,
                                              Buffer* target,
                                              uint64_t target_offset,
                                              uint64_t length) {
  RETURN_IF_ERROR(ValidateCopyBuffer(source, source_offset, target,
                                     target_offset, length));
  return target->CopyData(target_offset, source, source_offset, length);
}

absl::StatusOr<bool> HostLocalDeviceQueue::CheckPredicationResult(
    const BufferBinding& binding) const {
  if (binding.buffer == nullptr) return true;
  uint8_t value = 0;
  RETURN_IF_ERROR(binding.buffer->ReadData(0, &value, 1));
  return value != 0;
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
