// Device queues: the one interface through which commands move data, fill
// and discard buffers, run executables and order work with events and
// fences. Every implementation runs the matching Validate* first, so all
// queues refuse the same misuse with the same status.

#ifndef WORDFERRY_DEVICE_INFERENCE_DEVICE_QUEUE_H_
#define WORDFERRY_DEVICE_INFERENCE_DEVICE_QUEUE_H_

#include <cstdint>
#include <string>

#include "absl/status/status.h"
#include "absl/time/time.h"
#include "absl/types/span.h"
#include "wordferry/device/inference/buffer.h"
#include "wordferry/device/inference/device_placement.h"
#include "wordferry/device/inference/scalar_value.h"
#include "wordferry/device/inference/tensor_attr.h"

namespace wordferry {
namespace device {
namespace inference {

class DeviceDriver;
class DeviceExecutable;
class Event;
class Fence;

struct BufferBinding {
  // Not owned; null only in a dispatch's predication binding.
  Buffer* buffer = nullptr;
  TensorAttr attr;
};

class DeviceQueue {
 public:
  struct DispatchRequest {
    const DeviceExecutable* executable = nullptr;
    int32_t variant = 0;
    // No buffer: always run.
    BufferBinding predication;
    absl::Span<const BufferBinding> inputs;
    absl::Span<const BufferBinding> outputs;
  };

  DeviceQueue(DeviceDriver* driver, std::string name, DeviceQueueCaps caps);
  DeviceQueue(const DeviceQueue&) = delete;
  DeviceQueue& operator=(const DeviceQueue&) = delete;
  virtual ~DeviceQueue();

  DeviceDriver* driver() const { return driver_; }
  const std::string& name() const { return name_; }
  DeviceQueueCaps caps() const { return caps_; }

  virtual bool CanUseBuffer(Buffer* buffer, BufferUsage usage) const = 0;
  virtual bool CanWaitEvent(Event* event) const = 0;

  // Returns once everything issued so far has completed.
  virtual absl::Status Synchronize(const char* reason) = 0;
  virtual absl::Status NotifyFence(Fence* fence) = 0;
  virtual absl::Status SignalEvent(Event* event) = 0;
  // Later operations wait for the event.
  virtual absl::Status WaitEvent(Event* event, absl::Time deadline) = 0;
  virtual absl::Status FillBuffer(Buffer* buffer, uint64_t offset,
                                  uint64_t length, ScalarValue value) = 0;
  virtual absl::Status DiscardBuffer(Buffer* buffer) = 0;
  virtual absl::Status ReadBuffer(Buffer* source, uint64_t source_offset,
                                  void* target, uint64_t target_offset,
                                  uint64_t length) = 0;
  virtual absl::Status WriteBuffer(const void* source, uint64_t source_offset,
                                   Buffer* target, uint64_t target_offset,
                                   uint64_t length) = 0;
  virtual absl::Status CopyBuffer(Buffer* source, uint64_t source_offset,
                                  Buffer* target, uint64_t target_offset,
                                  uint64_t length) = 0;
  virtual absl::Status Dispatch(const DispatchRequest& request) = 0;

  absl::Status ValidateCaps(DeviceQueueCaps caps) const;
  absl::Status ValidateCompatibleMemoryType(Buffer* buffer,
                                            MemoryType required) const;
  absl::Status ValidateAccess(Buffer* buffer, MemoryAccess required) const;
  absl::Status ValidateUsage(Buffer* buffer, BufferUsage usage) const;
  absl::Status ValidateRange(Buffer* buffer, uint64_t offset,
                             uint64_t length) const;

  absl::Status ValidateSynchronize(const char* reason);
  absl::Status ValidateNotifyFence(Fence* fence);
  absl::Status ValidateSignalEvent(Event* event);
  absl::Status ValidateWaitEvent(Event* event, absl::Time deadline);
  absl::Status ValidateFillBuffer(Buffer* buffer, uint64_t offset,
                                  uint64_t length, ScalarValue value);
  absl::Status ValidateDiscardBuffer(Buffer* buffer);
  absl::Status ValidateReadBuffer(Buffer* source, uint64_t source_offset,
                                  void* target, uint64_t target_offset,
                                  uint64_t length);
  absl::Status ValidateWriteBuffer(const void* source, uint64_t source_offset,
                                   Buffer* target, uint64_t target_offset,
                                   uint64_t length);
  absl::Status ValidateCopyBuffer(Buffer* source, uint64_t source_offset,
                                  Buffer* target, uint64_t target_offset,
                                  uint64_t length);
  absl::Status ValidateDispatch(const DispatchRequest& request);

 private:
  // Memory type, access and usage of one dispatch binding; a memory-type
  // failure names the binding.
  absl::Status ValidateDispatchBinding(const BufferBinding& binding,
                                       const char* role,
                                       MemoryAccess access) const;

  DeviceDriver* const driver_;
  const std::string name_;
  const DeviceQueueCaps caps_;
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_DEVICE_QUEUE_H_
