// A device queue that returns at once: operations are validated on the
// caller's thread, recorded into command lists and replayed in order on the
// wrapped queue by one worker thread. Notify, signal and wait hand the
// current list over; data and dispatch operations only record. The first
// command that fails puts the queue into a permanent error that later
// fences, events and Synchronize report.

#ifndef WORDFERRY_DEVICE_INFERENCE_ASYNC_DEVICE_QUEUE_H_
#define WORDFERRY_DEVICE_INFERENCE_ASYNC_DEVICE_QUEUE_H_

#include <cstddef>
#include <cstdint>
#include <memory>

#include "absl/base/thread_annotations.h"
#include "absl/status/status.h"
#include "absl/synchronization/mutex.h"
#include "absl/time/time.h"
#include "base/arena.h"
#include "thread/thread.h"
#include "wordferry/device/base/intrusive_list.h"
#include "wordferry/device/inference/device_queue.h"

namespace wordferry {
namespace device {
namespace inference {

class AsyncDeviceQueue : public DeviceQueue {
 public:
  enum CmdType : int32_t {
    kNotifyFence = 0,
    kSignalEvent = 1,
    kWaitEvent = 2,
    kFillBuffer = 3,
    kDiscardBuffer = 4,
    kReadBuffer = 5,
    kWriteBuffer = 6,
    kCopyBuffer = 7,
    kDispatch = 8,
  };

  // The head of every command record; the payload follows it.
  struct CmdHeader {
    CmdHeader* next;
    CmdType type;
  };

  // Pointers are not owned and hold no reference: what a command names
  // must stay alive (and host memory untouched) until it has run.
  struct NotifyFenceCmd {
    Fence* fence;
  };
  struct SignalEventCmd {
    Event* event;
  };
  struct WaitEventCmd {
    Event* event;
    absl::Time deadline;
  };
  struct FillBufferCmd {
    Buffer* buffer;
    uint64_t offset;
    uint64_t length;
    ScalarValue value;
  };
  struct DiscardBufferCmd {
    Buffer* buffer;
  };
  struct ReadBufferCmd {
    Buffer* source;
    uint64_t source_offset;
    void* target;
    uint64_t target_offset;
    uint64_t length;
  };
  struct WriteBufferCmd {
    const void* source;
    uint64_t source_offset;
    Buffer* target;
    uint64_t target_offset;
    uint64_t length;
  };
  struct CopyBufferCmd {
    Buffer* source;
    uint64_t source_offset;
    Buffer* target;
    uint64_t target_offset;
    uint64_t length;
  };
  // The bindings point at copies in the list's arena.
  struct DispatchCmd {
    DispatchRequest request;
  };

  // Recorded commands; the arena holds the records and binding copies and
  // is kept for reuse.
  struct CmdList {
    CmdList();

    IntrusiveListLink link;
    UnsafeArena arena;
    CmdHeader* first = nullptr;
    CmdHeader* last = nullptr;
  };

  // Starts the worker at once.
  explicit AsyncDeviceQueue(std::unique_ptr<DeviceQueue> queue);
  // Runs every handed-over list first; commands recorded but never handed
  // over are dropped (with a warning naming their count).
  ~AsyncDeviceQueue() override;

  bool CanUseBuffer(Buffer* buffer, BufferUsage usage) const override;
  bool CanWaitEvent(Event* event) const override;

  absl::Status permanent_error() const;

  absl::Status Synchronize(const char* reason) override;
  absl::Status NotifyFence(Fence* fence) override;
  // Marks the event live at once.
  absl::Status SignalEvent(Event* event) override;
  absl::Status WaitEvent(Event* event, absl::Time deadline) override;
  absl::Status FillBuffer(Buffer* buffer, uint64_t offset, uint64_t length,
                          ScalarValue value) override;
  absl::Status DiscardBuffer(Buffer* buffer) override;
  absl::Status ReadBuffer(Buffer* source, uint64_t source_offset,
                          void* target, uint64_t target_offset,
                          uint64_t length) override;
  absl::Status WriteBuffer(const void* source, uint64_t source_offset,
                           Buffer* target, uint64_t target_offset,
                           uint64_t length) override;
  absl::Status CopyBuffer(Buffer* source, uint64_t source_offset,
                          Buffer* target, uint64_t target_offset,
                          uint64_t length) override;
  absl::Status Dispatch(const DispatchRequest& request) override;

 private:
  using CmdListQueue = IntrusiveList<std::unique_ptr<CmdList>>;

  // Room for a header and a zeroed payload in the current list.
  CmdHeader* AppendCmdHeader(CmdType type, size_t payload_size);
  template <typename T>
  T* AppendCmd(CmdType type) {
    return reinterpret_cast<T*>(AppendCmdHeader(type, sizeof(T)) + 1);
  }
  absl::Span<const BufferBinding> AppendBufferBindings(
      absl::Span<const BufferBinding> bindings);
  absl::Status FlushCmdList();
  absl::Status EnqueueCmdList(std::unique_ptr<CmdList> list);

  void ThreadMain();
  void ProcessCmdList(std::unique_ptr<CmdList> list);
  absl::Status ProcessCmd(CmdHeader* header);

  std::unique_ptr<DeviceQueue> queue_;
  std::unique_ptr<CmdList> current_cmd_list_;
  std::unique_ptr<Thread> worker_;

  absl::Mutex free_mutex_;
  CmdListQueue free_cmd_lists_ ABSL_GUARDED_BY(free_mutex_);

  absl::Mutex queue_mutex_;
  // -1 once shutdown is requested.
  int64_t pending_count_ ABSL_GUARDED_BY(queue_mutex_) = 0;
  CmdListQueue pending_cmd_lists_ ABSL_GUARDED_BY(queue_mutex_);
  int64_t in_flight_count_ ABSL_GUARDED_BY(queue_mutex_) = 0;

  mutable absl::Mutex error_mutex_;
  absl::Status permanent_error_ ABSL_GUARDED_BY(error_mutex_);
};

}  // namespace inference
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_INFERENCE_ASYNC_DEVICE_QUEUE_H_
