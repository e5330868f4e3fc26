// Stand-in for the device queue interface until the device layer's own
// header exists; the build uses it only while that header is missing. It
// declares the interface as the device layer specifies it, without the
// validation helpers.

#ifndef WORDFERRY_DEVICE_INFERENCE_DEVICE_QUEUE_H_
#define WORDFERRY_DEVICE_INFERENCE_DEVICE_QUEUE_H_

#include <cstdint>
#include <string>
#include <utility>

#include "absl/status/status.h"
#include "absl/time/time.h"
#include "absl/types/span.h"
#include "wordferry/device/inference/buffer.h"
#include "wordferry/device/inference/scalar_value.h"
#include "wordferry/device/inference/tensor_attr.h"

namespace wordferry {
namespace device {
namespace inference {

class DeviceDriver;
class DeviceExecutable;
class Event;
class Fence;

enum class DeviceQueueCaps : uint32_t {
  kNone = 0,
  kTransfer = 1,
  kDispatch = 2,
};

struct BufferBinding {
  Buffer* buffer = nullptr;
  TensorAttr attr;
};

class DeviceQueue {
 public:
  struct DispatchRequest {
    const DeviceExecutable* executable = nullptr;
    int32_t variant = 0;
    BufferBinding predication;
    absl::Span<const BufferBinding> inputs;
    absl::Span<const BufferBinding> outputs;
  };

  DeviceQueue(DeviceDriver* driver, std::string name, DeviceQueueCaps caps)
      : driver_(driver), name_(std::move(name)), caps_(caps) {}
  DeviceQueue(const DeviceQueue&) = delete;
  DeviceQueue& operator=(const DeviceQueue&) = delete;
  virtual ~DeviceQueue() = default;

  DeviceDriver* driver() const { return driver_; }
  const std::string& name() const { return name_; }
  DeviceQueueCaps caps() const { return caps_; }

  virtual bool CanUseBuffer(Buffer* buffer, BufferUsage usage) const = 0;
  virtual bool CanWaitEvent(Event* event) const = 0;
  virtual absl::Status Synchronize(const char* reason) = 0;
  virtual absl::Status NotifyFence(Fence* fence) = 0;
  virtual absl::Status SignalEvent(Event* event) = 0;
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

 private:
  DeviceDriver* driver_;
  std::string name_;
  DeviceQueueCaps caps_;
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_DEVICE_QUEUE_H_
