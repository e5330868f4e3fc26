#include "wordferry/device/inference/device_queue.h"

#include <utility>

#include "absl/log/log.h"
#include "strings/ostringstream.h"
#include "util/task/status_builder.h"
#include "util/task/status_macros.h"
#include "wordferry/device/inference/data_type.h"
#include "wordferry/device/inference/device_executable.h"
#include "wordferry/device/inference/event.h"
#include "wordferry/device/inference/fence.h"

namespace wordferry {
namespace device {
namespace inference {

DeviceQueue::DeviceQueue(DeviceDriver* driver, std::string name,
                         DeviceQueueCaps caps)
    : driver_(driver), name_(std::move(name)), caps_(caps) {}

DeviceQueue::~DeviceQueue() = default;

absl::Status DeviceQueue::ValidateCaps(DeviceQueueCaps caps) const {
  if (!AllBitsSet(caps_, caps)) {
    std::string message;
    VANTRx_strings::OStringStream out(&message);
    out << "Operation requires caps ";
    FormatDeviceQueueCaps(&out, caps);
    out << " but queue only supports ";
    FormatDeviceQueueCaps(&out, caps_);
    return util::FailedPreconditionErrorBuilder() << message;
  }
  return absl::OkStatus();
}

absl::Status DeviceQueue::ValidateCompatibleMemoryType(
    Buffer* buffer, MemoryType required) const {
  if (!AllBitsSet(buffer->memory_type(), required)) {
    return util::PermissionDeniedErrorBuilder()
           << "Buffer memory type is not compatible with the requested "
              "operation; buffer has "
           << MemoryTypeString(buffer->memory_type())
           << ", operation requires " << MemoryTypeString(required);
  }
  return absl::OkStatus();
}

absl::Status DeviceQueue::ValidateAccess(Buffer* buffer,
                                         MemoryAccess required) const {
  if (!AllBitsSet(buffer->allowed_access(), required)) {
    return util::PermissionDeniedErrorBuilder()
           << "The buffer does not support the requested access type; "
              "buffer allows "
           << MemoryAccessString(buffer->allowed_access())
           << ", operation requires " << MemoryAccessString(required);
  }
  return absl::OkStatus();
}

absl::Status DeviceQueue::ValidateUsage(Buffer* buffer,
                                        BufferUsage usage) const {
  if (!CanUseBuffer(buffer, usage)) {
    return util::PermissionDeniedErrorBuilder()
           << "Requested usage of " << buffer->DebugString()
           << " is not supported for the buffer on this queue; buffer "
              "allows "
           << BufferUsageString(buffer->usage()) << ", queue requires "
           << BufferUsageString(usage);
  }
  if (!AllBitsSet(buffer->usage(), usage)) {
    return util::PermissionDeniedErrorBuilder()
           << "Requested usage was not specified when the buffer was "
              "allocated; buffer allows "
           << BufferUsageString(buffer->usage()) << ", operation requires "
           << BufferUsageString(usage);
  }
  return absl::OkStatus();
}

absl::Status DeviceQueue::ValidateRange(Buffer* buffer, uint64_t offset,
                                        uint64_t length) const {
  const uint64_t byte_length = buffer->byte_length();
  if (byte_length < offset) {
    return util::OutOfRangeErrorBuilder()
           << "Attempted to access an address off the end of the valid "
              "buffer range (offset="
           << offset << ", length=" << length
           << ", buffer byte_length=" << byte_length << ")";
  }
  // offset <= byte_length here, so the subtraction cannot wrap; this also
  // catches sums that overflow.
  if (length != 0 && length > byte_length - offset) {
    return util::OutOfRangeErrorBuilder()
           << "Attempted to access an address outside of the valid buffer "
              "range (offset="
           << offset << ", length=" << length
           << ", end(inc)=" << (offset + length - 1)
           << ", buffer byte_length=" << byte_length << ")";
  }
  return absl::OkStatus();
}

absl::Status DeviceQueue::ValidateSynchronize(const char* reason) {
  VLOG(3) << "DeviceQueue::Synchronize()";
  return absl::OkStatus();
}

absl::Status DeviceQueue::ValidateNotifyFence(Fence* fence) {
  VLOG(3) << "DeviceQueue::NotifyFence('" << fence->DebugString() << "')";
  if (fence->is_bound()) {
    return util::FailedPreconditionErrorBuilder()
           << "Attempting to notify a fence already issued for notification";
  }
  return absl::OkStatus();
}

absl::Status DeviceQueue::ValidateSignalEvent(Event* event) {
  VLOG(3) << "DeviceQueue::SignalEvent('" << event->DebugString() << "')";
  return absl::OkStatus();
}

absl::Status DeviceQueue::ValidateWaitEvent(Event* event,
                                            absl::Time deadline) {
  VLOG(3) << "DeviceQueue::WaitEvent('" << event->DebugString() << "')";
  if (!CanWaitEvent(event)) {
    return util::InvalidArgumentErrorBuilder()
           << "Attempting to wait on an event that the queue cannot wait on";
  }
  if (!event->is_live()) {
    return util::FailedPreconditionErrorBuilder()
           << "Attempting to wait on an event that has not been queued for "
              "signaling";
  }
  return absl::OkStatus();
}

absl::Status DeviceQueue::ValidateFillBuffer(Buffer* buffer, uint64_t offset,
                                             uint64_t length,
                                             ScalarValue value) {
  VLOG(3) << "DeviceQueue::FillBuffer(" << buffer->DebugString() << ", "
          << offset << ", " << length << ", ??, " << value.DebugString()
          << ")";
  RETURN_IF_ERROR(ValidateCaps(DeviceQueueCaps::kTransfer));
  RETURN_IF_ERROR(
      ValidateCompatibleMemoryType(buffer, MemoryType::kDeviceVisible));
  RETURN_IF_ERROR(ValidateAccess(buffer, MemoryAccess::kWrite));
  RETURN_IF_ERROR(ValidateUsage(buffer, BufferUsage::kTransfer));
  RETURN_IF_ERROR(ValidateRange(buffer, offset, length));
  RETURN_IF_ERROR(CheckSupportedDataType(value.type));
  const uint64_t value_length = DataTypeSize(value.type);
  if (offset % value_length != 0 || length % value_length != 0) {
    return util::InvalidArgumentErrorBuilder()
           << "Fill offset and/or length do not match the natural alignment "
              "of the fill value (target_offset="
           << offset << ", length=" << length
           << ", value_length=" << value_length << ")";
  }
  return absl::OkStatus();
}

absl::Status DeviceQueue::ValidateDiscardBuffer(Buffer* buffer) {
  VLOG(3) << "DeviceQueue::DiscardBuffer(" << buffer->DebugString() << ")";
  RETURN_IF_ERROR(ValidateCaps(DeviceQueueCaps::kTransfer));
  RETURN_IF_ERROR(
      ValidateCompatibleMemoryType(buffer, MemoryType::kDeviceVisible));
  return ValidateUsage(buffer, BufferUsage::kNone);
}

absl::Status DeviceQueue::ValidateReadBuffer(Buffer* source,
                                             uint64_t source_offset,
                                             void* target,
                                             uint64_t target_offset,
                                             uint64_t length) {
  VLOG(3) << "DeviceQueue::ReadBuffer(" << source->DebugString() << ", "
          << source_offset << ", " << target << ", " << target_offset << ", "
          << length << ")";
  RETURN_IF_ERROR(ValidateCaps(DeviceQueueCaps::kTransfer));
  RETURN_IF_ERROR(
      ValidateCompatibleMemoryType(source, MemoryType::kDeviceVisible));
  RETURN_IF_ERROR(ValidateAccess(source, MemoryAccess::kRead));
  RETURN_IF_ERROR(ValidateUsage(source, BufferUsage::kTransfer));
  return ValidateRange(source, source_offset, length);
}

absl::Status DeviceQueue::ValidateWriteBuffer(const void* source,
                                              uint64_t source_offset,
                                              Buffer* target,
                                              uint64_t target_offset,
                                              uint64_t length) {
  VLOG(3) << "DeviceQueue::WriteBuffer(" << source << ", " << source_offset
          << ", " << target->DebugString() << ", " << target_offset << ", "
          << length << ")";
  RETURN_IF_ERROR(ValidateCaps(DeviceQueueCaps::kTransfer));
  RETURN_IF_ERROR(
      ValidateCompatibleMemoryType(target, MemoryType::kDeviceVisible));
  RETURN_IF_ERROR(ValidateAccess(target, MemoryAccess::kWrite));
  RETURN_IF_ERROR(ValidateUsage(target, BufferUsage::kTransfer));
  return ValidateRange(target, target_offset, length);
}

absl::Status DeviceQueue::ValidateCopyBuffer(Buffer* source,
                                             uint64_t source_offset,
                                             Buffer* target,
                                             uint64_t target_offset,
                                             uint64_t length) {
  VLOG(3) << "DeviceQueue::CopyBuffer(" << source->DebugString() << ", "
          << source_offset << ", " << target->DebugString() << ", "
          << target_offset << ", " << length << ")";
  RETURN_IF_ERROR(ValidateCaps(DeviceQueueCaps::kTransfer));
  if (!AllBitsSet(source->memory_type(), MemoryType::kDeviceVisible) &&
      !AllBitsSet(target->memory_type(), MemoryType::kDeviceVisible)) {
    return util::PermissionDeniedErrorBuilder()
           << "At least one buffer must be device-visible for a copy; "
              "source_buffer="
           << MemoryTypeString(source->memory_type())
           << ", target_buffer=" << MemoryTypeString(target->memory_type());
  }
  RETURN_IF_ERROR(ValidateAccess(source, MemoryAccess::kRead));
  RETURN_IF_ERROR(ValidateAccess(target, MemoryAccess::kWrite));
  RETURN_IF_ERROR(ValidateUsage(source, BufferUsage::kTransfer));
  RETURN_IF_ERROR(ValidateUsage(target, BufferUsage::kTransfer));
  RETURN_IF_ERROR(ValidateRange(source, source_offset, length));
  RETURN_IF_ERROR(ValidateRange(target, target_offset, length));
  if (Buffer::TestOverlap(source, source_offset, length, target,
                          target_offset, length) !=
      BufferOverlap::kNoOverlap) {
    return util::InvalidArgumentErrorBuilder()
           << "Source and target ranges overlap within the same buffer";
  }
  return absl::OkStatus();
}

absl::Status DeviceQueue::ValidateDispatchBinding(const BufferBinding& binding,
                                                  const char* role,
                                                  MemoryAccess access) const {
  if (binding.buffer == nullptr) {
    return util::InvalidArgumentErrorBuilder()
           << "Dispatch " << role << " binding has no buffer";
  }
  absl::Status status =
      ValidateCompatibleMemoryType(binding.buffer, MemoryType::kDeviceVisible);
  if (!status.ok()) {
    return util::StatusBuilder(std::move(status))
           << role << " buffer: " << binding.attr.DebugStringShort() << " "
           << binding.buffer->DebugStringShort();
  }
  RETURN_IF_ERROR(ValidateAccess(binding.buffer, access));
  return ValidateUsage(binding.buffer, BufferUsage::kDispatch);
}

absl::Status DeviceQueue::ValidateDispatch(const DispatchRequest& request) {
  VLOG(3) << "DeviceQueue::Dispatch(?)";
  RETURN_IF_ERROR(ValidateCaps(DeviceQueueCaps::kDispatch));
  if (request.executable == nullptr || request.executable->driver() != driver_) {
    return util::InvalidArgumentErrorBuilder()
           << "Using a device executable on a driver different than the one "
              "it was registered on";
  }
  if (request.predication.buffer != nullptr) {
    RETURN_IF_ERROR(ValidateDispatchBinding(request.predication, "predication",
                                            MemoryAccess::kRead));
  }
  for (const BufferBinding& input : request.inputs) {
    RETURN_IF_ERROR(
        ValidateDispatchBinding(input, "input", MemoryAccess::kRead));
  }
  for (const BufferBinding& output : request.outputs) {
    RETURN_IF_ERROR(
        ValidateDispatchBinding(output, "output", MemoryAccess::kWrite));
  }
  for (const BufferBinding& output : request.outputs) {
    for (const BufferBinding& input : request.inputs) {
      if (Buffer::TestOverlap(input.buffer, 0, kWholeBuffer, output.buffer, 0,
                              kWholeBuffer) != BufferOverlap::kNoOverlap) {
        return util::InvalidArgumentErrorBuilder()
               << "Input and output buffer ranges overlap; I/O buffers must "
                  "not overlap";
      }
    }
  }
  return absl::OkStatus();
}

}  // namespace inference
}  // namespace device
}  // namespace wordferry
